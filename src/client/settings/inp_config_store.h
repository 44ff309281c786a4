#pragma once
// What the settings screen reads and writes, apart from its widgets: one day
// type's start and bands of a site with their titles, the member's contract
// text, and the generation of a year's holiday calendar.
#include <QString>
#include <array>

#include "remote/connection.h"

namespace pomini::settings {

inline constexpr int kBands = 15;
inline constexpr int kContractLineCount = 44;
// Day types by page: 0 weekday, 1 Saturday, 2 Sunday or holiday.
inline constexpr int kDayTypes = 3;

struct BandSetting {
    QString title;
    bool nextDay = false;
    int outHour = 0;
    int outMin = 0;
    QString units = QStringLiteral("0");    // decimal text
    QString minutes = QStringLiteral("0");  // decimal text
};

struct DayTypeSetting {
    bool hasRow = false;  // the site has a settings row for the day type
    int inHour = 0;
    int inMin = 0;
    std::array<BandSetting, kBands> bands;
};

// `plsitetime`, `plsitetime2`, `plsitetime3`, and the title row's `gubun` "0", "2", "3".
QString settingsTable(int dayType);
QString titleGubun(int dayType);

// The day type's row of a site (zeros without one) and its titles.  A settings
// row without its title row gets one, with empty titles, saved by `userId`.
DayTypeSetting loadDayType(remote::Connection& connection, const QString& mid, const QString& scode,
                           int dayType, const QString& userId);
// Writes the titles and the 15 bands in one transaction (bands 16 to 30 stay
// as they are).  Throws the remote errors.
void saveDayType(remote::Connection& connection, const QString& mid, const QString& scode,
                 int dayType, const QString& userId, const DayTypeSetting& setting);

// The contract text a member starts with.
const std::array<QString, kContractLineCount>& defaultContractLines();
// The stored 44 lines, or the default ones when nothing is stored.
// The member's stored contract text as it is (empty when none).
QString loadContractText(remote::Connection& connection, const QString& mid);
std::array<QString, kContractLineCount> loadContractLines(remote::Connection& connection,
                                                          const QString& mid);
// Stores the lines as one text (line breaks "\r\n").  Throws the remote errors.
void saveContractLines(remote::Connection& connection, const QString& mid,
                       const std::array<QString, kContractLineCount>& lines);

// Stores the twelve months of the year's holidays together; months already
// there are kept.  Throws std::out_of_range for a year outside the lunar
// table, the remote errors otherwise.
void makeHolidayYear(remote::Connection& connection, const QString& mid, int year);

}  // namespace pomini::settings

#pragma once
// Display rules of the monthly attendance sheet: the day header of a month
// (caption and tint of each of the 31 day columns), the headcount line, and
// the captions and times as the workbook and the printed page show them.
#include <QColor>
#include <QString>
#include <array>

namespace pomini::monthly {

enum class DayKind { None, Ordinary, Saturday, Holiday };

struct DayHead {
    DayKind kind = DayKind::None;  // None: past the month's last day
    QString caption;               // "3 화"; empty past the month's end
    QColor fill;                   // the column's background
    QColor font;                   // the caption's colour
};

inline const QColor kHolidayFill(252, 245, 245);
inline const QColor kSaturdayFill(244, 247, 251);

using DayHeads = std::array<DayHead, 31>;

// The 31 day columns of yyyymm.  `flags` are the month's holiday flags (one
// character per day, "1" a holiday) when the calendar has a row for the
// month; without one (`hasCalendarRow` false) Sundays are the holidays.
// Saturdays not flagged are tinted blue either way.
DayHeads fsDayHeads(const QString& yyyymm, bool hasCalendarRow, const QString& flags);

// " 현장 출근인원 :" + the count right-aligned in 5 + "명".
QString fsHeadcountText(int rows);

// "3 화" → "3(화)"; empty stays empty.
QString fsExcelDayCaption(const QString& caption);

// A shown time as the page prints it: "HH:NN", empty when there is none.
QString fsPrintTime(const QString& hhmm);

// The workbook's file name (before ".xlsx" and before it is made safe).
QString fsMonthSheetFileBase(const QString& yyyymm, const QString& siteName);

}  // namespace pomini::monthly

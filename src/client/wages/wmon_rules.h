#pragma once
// Display rules of "근로자 일용노무비명세서": the day titles of a month, the
// headcount line, the workbook's name, and the texts of the start question
// and the replacement notice.
#include <QColor>
#include <QString>
#include <QStringList>
#include <array>

#include "wages/wmon_store.h"

namespace pomini::wages {

struct WmonDayHead {
    bool inMonth = false;
    QColor font = Qt::black;
    QColor fill = Qt::white;
};
using WmonDayHeads = std::array<WmonDayHead, 31>;

inline const QColor kWmonHolidayFill(255, 221, 221);
inline const QColor kWmonSaturdayFill(234, 244, 255);

// The day titles of yyyymm: a legal holiday (the special-day table) or a day
// the calendar row flags "1" (`flags`, may be empty) is red, and so is every
// Sunday, calendar row or not; a Saturday is blue; other days black on white.
WmonDayHeads fsWmonDayHeads(const QString& yyyymm, const QString& flags);

// lblIInwon's text.
QString fsHeadcountLine(const Headcount& h);

// The workbook's file name before it is made safe: "근로자일용노무비_" + yyyymm + "_" + site.
QString fsWmonFileBase(const QString& yyyymm, const QString& siteName);

// The start question of "집계작업" for yyyymm.
QString fsRunQuestion(const QString& yyyymm);

// The message after a save: "저장이 완료되었습니다." alone, or the replaced rows,
// the replacement notice and then it.
QString fsSavedMessage(const QStringList& replaced);

// A typed number as the calculation reads it: separators dropped, blank "0".
QString fsTypedNumber(const QString& text);

}  // namespace pomini::wages

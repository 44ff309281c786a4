#pragma once
// The clock boxes of a hand correction ("HH:MM" in a 24-hour mask): when a
// box counts as empty, which texts are a time, and the moment a date and a
// clock time stand for.
#include <QDate>
#include <QDateTime>
#include <QString>

namespace pomini::daily {

// Empty: nothing but blanks (or the mask's "_") once ":" is removed.
bool fbClockEmpty(const QString& clock);

// A time of the 24-hour clock: hour 0-24, minute 0-59, and "24:" only with
// "00".  An arrival is never "00:00" or "24:00" (no shift starts at midnight
// by hand); a departure may end at either.
bool fbClockValid(const QString& clock, bool arrival);

// The corrected moment of a valid, non-empty clock text on `date`: seconds
// ":00", or ":01" for "00:00" (so that the moment is never a bare date);
// "24:00" is 00:00 of the next day.
QDateTime fdCorrected(const QDate& date, const QString& clock);

}  // namespace pomini::daily

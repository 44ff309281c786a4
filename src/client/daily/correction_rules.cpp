#include "daily/correction_rules.h"

#include <QRegularExpression>

namespace pomini::daily {
namespace {

// Hour and minute of "H:MM"/"HH:MM" (blanks of the mask allowed around the
// digits); false when the text is not two numbers around ":".
bool split(const QString& clock, int& hour, int& minute) {
    static const QRegularExpression re(QStringLiteral("^[ _]*(\\d{1,2})[ _]*:[ _]*(\\d{2})[ _]*$"));
    const QRegularExpressionMatch m = re.match(clock);
    if (!m.hasMatch()) return false;
    hour = m.captured(1).toInt();
    minute = m.captured(2).toInt();
    return true;
}

}  // namespace

bool fbClockEmpty(const QString& clock) {
    QString rest = clock;
    rest.remove(QLatin1Char(':')).remove(QLatin1Char('_'));
    return rest.trimmed().isEmpty();
}

bool fbClockValid(const QString& clock, bool arrival) {
    int hour = 0, minute = 0;
    if (!split(clock, hour, minute)) return false;
    if (hour > 24 || minute > 59 || (hour == 24 && minute != 0)) return false;
    if (arrival && minute == 0 && (hour == 0 || hour == 24)) return false;
    return true;
}

QDateTime fdCorrected(const QDate& date, const QString& clock) {
    int hour = 0, minute = 0;
    if (!split(clock, hour, minute)) return {};
    if (hour == 24) return QDateTime(date.addDays(1), QTime(0, 0, 0));
    return QDateTime(date, QTime(hour, minute, hour == 0 && minute == 0 ? 1 : 0));
}

}  // namespace pomini::daily

/*
 * Computes the display texts and day colours of the daily wage statement screen. Each function
 * works only from its arguments, and the day titles also use the special-day table; they share no
 * state.
 */
#include "wages/wmon_rules.h"

#include <QDate>

#include "core/holidays.h"
#include "remote/display_format.h"

namespace pomini::wages {

WmonDayHeads fsWmonDayHeads(const QString& yyyymm, const QString& flags) {
    WmonDayHeads heads;
    // An unreadable yyyymm makes an invalid date, and all 31 heads are returned with inMonth
    // false.
    const QDate first(yyyymm.left(4).toInt(), yyyymm.mid(4, 2).toInt(), 1);
    if (!first.isValid()) return heads;
    // Days past the month's length, e.g. 30 and 31 of February, keep the defaults with inMonth
    // false.
    for (int d = 1; d <= first.daysInMonth(); ++d) {
        const QDate date(first.year(), first.month(), d);
        WmonDayHead& h = heads[d - 1];
        h.inMonth = true;
        const auto special = core::specialDay(date.year(), date.month(), d);
        // A flags text shorter than the day gives an empty mid, so only an explicit "1" marks a
        // day. A holiday that falls on a Saturday is red, not blue.
        const bool holiday = (special && special->holiday) ||
                             flags.mid(d - 1, 1) == QLatin1String("1") ||
                             date.dayOfWeek() == Qt::Sunday;
        if (holiday) {
            h.font = Qt::red;
            h.fill = kWmonHolidayFill;
        } else if (date.dayOfWeek() == Qt::Saturday) {
            h.font = Qt::blue;
            h.fill = kWmonSaturdayFill;
        }
    }
    return heads;
}

QString fsHeadcountLine(const Headcount& h) {
    const auto n = [](int v) {
        // Each count is written with the pattern "#,##0".
        return remote::formatNumber(QString::number(v), QStringLiteral("#,##0"));
    };
    return QStringLiteral(" [전체인원(현장내 이동 중복 제외) : ") + n(h.all) +
           QStringLiteral(" 명] ") + QStringLiteral(" [남자 : ") + n(h.men) +
           QStringLiteral(" 명] ") + QStringLiteral(" [여자 : ") + n(h.women) +
           QStringLiteral(" 명] ") + QStringLiteral(" [장애인 : ") + n(h.disabled) +
           QStringLiteral(" 명] ") + QStringLiteral(" [외국인 : ") + n(h.foreigners) +
           QStringLiteral(" 명] ");
}

QString fsWmonFileBase(const QString& yyyymm, const QString& siteName) {
    return QStringLiteral("근로자일용노무비_") + yyyymm + QLatin1Char('_') + siteName;
}

QString fsRunQuestion(const QString& yyyymm) {
    // The month is shown as "yyyy-mm", e.g. "202403" as "2024-03", and the lines are separated by
    // "\r".
    return yyyymm.left(4) + QLatin1Char('-') + yyyymm.mid(4, 2) +
           QStringLiteral("\r 출/퇴근 시간 및 수기(정정)시간 기준으로"
                          "\r공수 및 근무시간을 집계합니다."
                          "\r작업된 내용이 있으면 기존 자료 삭제후 집계 작업을 진행합니다."
                          "\r"
                          "\r   출/퇴근시간                     기준 계산....... 예(Y)"
                          "\r   출/퇴근시간+수기(정정)시간 기준 계산....... 아니오(N)"
                          "\r"
                          "\r   작업을 취소하려면 취소를 누르세요.");
}

QString fsSavedMessage(const QStringList& replaced) {
    const QString done = QStringLiteral("저장이 완료되었습니다.");
    if (replaced.isEmpty()) return done;
    // The replaced rows, one per line, come before the notice and the done text.
    return replaced.join(QLatin1Char('\r')) +
           QStringLiteral("\r중복된 해당 날짜 내용을 삭제 후 추가작업하였습니다. \r\r") + done;
}

QString fsTypedNumber(const QString& text) {
    QString t = text;
    // Only commas and spaces are dropped and nothing else is checked, e.g. "1, 234" gives "1234",
    // and "" or " , " gives "0".
    t.remove(QLatin1Char(',')).remove(QLatin1Char(' '));
    return t.isEmpty() ? QStringLiteral("0") : t;
}

}  // namespace pomini::wages

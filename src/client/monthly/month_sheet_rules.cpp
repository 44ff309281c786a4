/*
 * Turns a yyyymm and the holiday calendar's flags into the caption, tint and caption colour of
 * each of the 31 day columns. It also formats the headcount line, the workbook's day captions,
 * printed times and the workbook's file name. Every function here is pure and shares no state.
 */
#include "monthly/month_sheet_rules.h"

#include <QDate>

namespace pomini::monthly {
namespace {

// Sunday first, as the calendar's weekday numbers (1 Sunday … 7 Saturday).
const char16_t* const kWeekdayNames[] = {u"일", u"월", u"화", u"수", u"목", u"금", u"토"};

}  // namespace

DayHeads fsDayHeads(const QString& yyyymm, bool hasCalendarRow, const QString& flags) {
    DayHeads heads;
    // Every head starts black, including the days past the month's end.
    for (DayHead& h : heads) h.font = QColor(Qt::black);
    // A yyyymm that does not parse gives an invalid date. All 31 heads then stay None, black and
    // without a fill.
    const QDate first(yyyymm.left(4).toInt(), yyyymm.mid(4, 2).toInt(), 1);
    if (!first.isValid()) return heads;
    for (int d = 1; d <= first.daysInMonth(); ++d) {
        const QDate date(first.year(), first.month(), d);
        // Maps Qt's weekday onto the table's order. Sunday gives 7 % 7 + 1 = 1, Monday 1 % 7 + 1 =
        // 2, and Saturday 6 % 7 + 1 = 7.
        const int weekday = date.dayOfWeek() % 7 + 1;  // Qt: Monday 1 … Sunday 7
        DayHead& h = heads[d - 1];
        h.caption =
            QString::number(d) + QLatin1Char(' ') + QString::fromUtf16(kWeekdayNames[weekday - 1]);
        // With a calendar row, day d is a holiday when the d-th flag is "1". A flags text shorter
        // than d gives an empty mid, so that day is no holiday.
        const bool holiday =
            hasCalendarRow ? flags.mid(d - 1, 1) == QLatin1String("1") : weekday == 1;
        // Holidays are tested first, so a flagged Saturday is red, not blue.
        if (holiday) {
            h.kind = DayKind::Holiday;
            h.fill = kHolidayFill;
            h.font = QColor(Qt::red);
        } else if (weekday == 7) {
            h.kind = DayKind::Saturday;
            h.fill = kSaturdayFill;
            h.font = QColor(Qt::blue);
        } else {
            h.kind = DayKind::Ordinary;
            h.fill = QColor(Qt::white);
        }
    }
    // Days past the month's end keep kind None and an empty caption, but are filled white.
    for (int d = first.daysInMonth() + 1; d <= 31; ++d) heads[d - 1].fill = QColor(Qt::white);
    return heads;
}

QString fsHeadcountText(int rows) {
    // The count is padded on the left to five places: 12 becomes "   12".
    return QStringLiteral(" 현장 출근인원 :") + QStringLiteral("%1").arg(rows, 5) +
           QStringLiteral("명");
}

QString fsExcelDayCaption(const QString& caption) {
    if (caption.isEmpty()) return {};
    QString c = caption;
    c.replace(QLatin1Char(' '), QLatin1Char('('));
    return c + QLatin1Char(')');
}

QString fsPrintTime(const QString& hhmm) {
    const QString t = hhmm.trimmed();
    if (t.isEmpty()) return {};
    // The sheet's times come as "HH24:MI"; anything longer is cut to hours and minutes.
    return t.left(5);
}

QString fsMonthSheetFileBase(const QString& yyyymm, const QString& siteName) {
    return QStringLiteral("월별출퇴근관리_") + yyyymm + QLatin1Char('_') + siteName;
}

}  // namespace pomini::monthly

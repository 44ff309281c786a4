// The monthly sheet's display rules without a server: the day header of
// months of every shape, and the texts the headcount and the workbook show.
#include <QtTest>

#include "monthly/month_sheet_rules.h"

using namespace pomini::monthly;

// Checks the pure display rules of the monthly sheet, with no server or screen.
class MonthSheetRulesTest : public QObject {
    Q_OBJECT

private slots:
    // flags has 31 characters, one per day, where '1' marks a holiday. When calendarRow is false
    // no holiday row exists, and the expected holidays are the Sundays.
    void dayHeadsOfAMonth_data() {
        QTest::addColumn<QString>("yyyymm");
        QTest::addColumn<bool>("calendarRow");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<int>("days");
        QTest::addColumn<QList<int>>("holidays");
        QTest::addColumn<QList<int>>("saturdays");
        // All 31 days unflagged; the cases below copy it and flag single days.
        const QString none(31, QLatin1Char('0'));
        QString newYear = none;
        newYear[0] = QLatin1Char('1');
        // February 2015: the 1st a Sunday, 28 days; 2024 a leap year.
        QTest::newRow("no row, Feb 2015") << "201502" << false << QString() << 28
                                          << QList<int>{1, 8, 15, 22} << QList<int>{7, 14, 21, 28};
        QTest::newRow("no row, Feb 2024") << "202402" << false << QString() << 29
                                          << QList<int>{4, 11, 18, 25} << QList<int>{3, 10, 17, 24};
        // A row that flags nothing: no holiday at all, Saturdays still blue.
        QTest::newRow("row without flags")
            << "202603" << true << none << 31 << QList<int>{} << QList<int>{7, 14, 21, 28};
        // A flagged Saturday is a holiday, not a Saturday.
        QString saturday = none;
        // Index 6 is the 7th, a Saturday in March 2026, whose 1st is a Sunday.
        saturday[6] = QLatin1Char('1');
        QTest::newRow("flagged Saturday")
            << "202603" << true << saturday << 31 << QList<int>{7} << QList<int>{14, 21, 28};
        // January 2026 with only the 1st flagged: since a row exists its Sundays are plain, and
        // the Saturdays run 3 to 31.
        QTest::newRow("new year") << "202601" << true << newYear << 31 << QList<int>{1}
                                  << QList<int>{3, 10, 17, 24, 31};
    }
    void dayHeadsOfAMonth() {
        QFETCH(QString, yyyymm);
        QFETCH(bool, calendarRow);
        QFETCH(QString, flags);
        QFETCH(int, days);
        QFETCH(QList<int>, holidays);
        QFETCH(QList<int>, saturdays);
        const DayHeads heads = fsDayHeads(yyyymm, calendarRow, flags);
        // All 31 slots are checked: a slot past the month's end has kind None and an empty
        // caption, and the workbook caption of an empty caption is empty too.
        for (int d = 1; d <= 31; ++d) {
            const DayHead& h = heads[d - 1];
            if (d > days) {
                QCOMPARE(h.kind, DayKind::None);
                QVERIFY(h.caption.isEmpty());
                QCOMPARE(fsExcelDayCaption(h.caption), QString());
                continue;
            }
            QVERIFY(h.caption.startsWith(QString::number(d) + QLatin1Char(' ')));
            // A holiday wins over a Saturday, so the flagged 7th counts only as a holiday.
            const DayKind expected = holidays.contains(d)    ? DayKind::Holiday
                                     : saturdays.contains(d) ? DayKind::Saturday
                                                             : DayKind::Ordinary;
            QCOMPARE(h.kind, expected);
            // The font colour follows the kind: red for holidays, blue for Saturdays, black
            // otherwise.
            const QColor font = expected == DayKind::Holiday    ? QColor(Qt::red)
                                : expected == DayKind::Saturday ? QColor(Qt::blue)
                                                                : QColor(Qt::black);
            QCOMPARE(h.font, font);
        }
    }

    void textsOfTheSheet() {
        // The count is right-aligned in five places: 3 is preceded by four spaces, and 12345 fills
        // the width exactly.
        QCOMPARE(fsHeadcountText(3), QStringLiteral(" 현장 출근인원 :    3명"));
        QCOMPARE(fsHeadcountText(12345), QStringLiteral(" 현장 출근인원 :12345명"));
        // The weekday after the space moves into parentheses, for one- and two-digit days alike.
        QCOMPARE(fsExcelDayCaption(QStringLiteral("3 화")), QStringLiteral("3(화)"));
        QCOMPARE(fsExcelDayCaption(QStringLiteral("31 화")), QStringLiteral("31(화)"));
        QCOMPARE(fsPrintTime(QStringLiteral("07:55")), QStringLiteral("07:55"));
        QCOMPARE(fsPrintTime(QString()), QString());
        // The file base keeps the slash; on the screen the workbook path shows it as an
        // underscore.
        QCOMPARE(fsMonthSheetFileBase(QStringLiteral("202603"), QStringLiteral("A/B현장")),
                 QStringLiteral("월별출퇴근관리_202603_A/B현장"));
    }
};

QTEST_MAIN(MonthSheetRulesTest)
#include "test_month_sheet_rules.moc"

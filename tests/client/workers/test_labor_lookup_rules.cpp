// Rules of the worker inquiry, the choosers and the ID cards that need no server.
#include <QtTest>

#include "common/globals.h"
#include "common/juno_mask.h"

#include "remote/display_format.h"
#include "common/labor_chooser.h"
#include "workers/labor_lookup_rules.h"

using namespace pomini;
using namespace pomini::workers;

// Checks the worker inquiry's pure rules one by one: the birth year read from a number, the age
// limit, typed work units, stay-status text, the shown count and masked numbers, and where each
// printed ID card lands.
class LaborLookupRulesTest : public QObject {
    Q_OBJECT
private slots:
    // The century comes from the 8th character; the " 나이" filter's year.
    void birthYear_data() {
        QTest::addColumn<QString>("juno");
        QTest::addColumn<int>("year");
        // The 8th character sets the century: 1 and 6 give the 1900s, 4 and 7 the 2000s, 9 and 0
        // the 1800s. So "950101-9…" reads as 1895.
        QTest::newRow("1965 man") << "650101-1234567" << 1965;
        QTest::newRow("1965 foreign woman") << "650101-6234567" << 1965;
        QTest::newRow("2005 woman") << "050101-4234567" << 2005;
        QTest::newRow("2005 foreign man") << "050101-7234567" << 2005;
        QTest::newRow("1890s") << "950101-9234567" << 1895;
        QTest::newRow("1800s with 0") << "950101-0234567" << 1895;
        // Input shorter than a full date, or with letters in the date part, gives 0 instead of a
        // year.
        QTest::newRow("too short") << "6501" << 0;
        QTest::newRow("letters") << "AB0101-1234567" << 0;
    }
    void birthYear() {
        QFETCH(QString, juno);
        QFETCH(int, year);
        QCOMPARE(birthYearOf(juno), year);
    }
    void ageLimit() {
        // Sixty or older in 2026: born in 1967 or earlier.
        QCOMPARE(ageLimitBirthYear(QStringLiteral("20261214"), 60), 1967);
        // 1965 passes. "050101-3…" must come out above 1967, so gender digit 3 is not read as
        // 1905.
        QVERIFY(birthYearOf(QStringLiteral("650101-1234567")) <= 1967);
        QVERIFY(birthYearOf(QStringLiteral("050101-3234567")) > 1967);
    }

    void workUnits_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("value");
        // A blank entry is accepted as "0". Other accepted text comes back exactly as typed, so
        // "2." stays "2." and ".5" stays ".5".
        QTest::newRow("blank") << " " << true << "0";
        QTest::newRow("whole") << "1" << true << "1";
        QTest::newRow("decimal") << "1.5" << true << "1.5";
        QTest::newRow("trailing point") << "2." << true << "2.";
        QTest::newRow("leading point") << ".5" << true << ".5";
        // These are refused: more than one point, a bare point, letters and a sign.
        QTest::newRow("two points") << "1.2.3" << false << "";
        QTest::newRow("point alone") << "." << false << "";
        QTest::newRow("letters") << "1a" << false << "";
        QTest::newRow("sign") << "-1" << false << "";
    }
    void workUnits() {
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        QFETCH(QString, value);
        QString out;
        QCOMPARE(readWorkUnits(typed, &out), ok);
        // The output is compared only when the text was accepted, because nothing is expected of
        // it on refusal.
        if (ok) QCOMPARE(out, value);
    }

    void stayStatus_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("text");
        // The two leading digits pick the item. The text comes without the trailing space that the
        // register's item list keeps for item 5.
        QTest::newRow("kept exception") << "05D9" << "C9. 유학(재외국민)";
        QTest::newRow("first") << "01C1" << "C1. 일시취재";
        QTest::newRow("marriage") << "29F6" << "F6. 결혼이민";
        QTest::newRow("last") << "32H2" << "H2. 방문취업";
        // Both "00" and an unknown code give empty text, not an error.
        QTest::newRow("blank item") << "00" << "";
        QTest::newRow("unknown") << "99Z9" << "";
    }
    void stayStatus() {
        QFETCH(QString, stored);
        QFETCH(QString, text);
        QCOMPARE(stayStatusText(stored), text);
    }

    void shownTexts() {
        // The whole padded string is compared, spaces included.
        QCOMPARE(viewCountText(12), QStringLiteral("     12명  "));
        // The grid's mask and the plain text agree, and gbJunoView shows all.
        ui::globals().gbJunoView = false;
        QCOMPARE(remote::applyDisplayMask(QStringLiteral("800101-1234567"), ui::junoDisplayMask()),
                 QStringLiteral("800101-1******"));
        QCOMPARE(ui::fsJunoShown(QStringLiteral("800101-1234567")), QStringLiteral("800101-1******"));
        // With the flag on, the mask is empty and the number is shown whole.
        ui::globals().gbJunoView = true;
        QVERIFY(ui::junoDisplayMask().isEmpty());
        QCOMPARE(ui::fsJunoShown(QStringLiteral("800101-1234567")), QStringLiteral("800101-1234567"));
        // The flag is put back to off so any later slot starts in the masked state.
        ui::globals().gbJunoView = false;
        // Either argument being "1" makes the row green. Blank together with "0" does not.
        QVERIFY(ui::LaborChooser::greenRow(QStringLiteral("1"), QString()));
        QVERIFY(ui::LaborChooser::greenRow(QString(), QStringLiteral("1")));
        QVERIFY(!ui::LaborChooser::greenRow(QString(), QStringLiteral("0")));
    }

    // Columns fill top to bottom, nine to a page.
    void cardSpots_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("page");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        // Each step down adds 90.2 mm and each step across adds 63.2 mm. Index 2 therefore lands
        // at y 10 + 2·90.2 = 190.4, index 3 at x 73.2, and index 9 starts page 1 at the origin
        // again.
        QTest::newRow("first") << 0 << 0 << 10.0 << 10.0;
        QTest::newRow("third, bottom of column 1") << 2 << 0 << 10.0 << 190.4;
        QTest::newRow("fourth, top of column 2") << 3 << 0 << 73.2 << 10.0;
        QTest::newRow("ninth") << 8 << 0 << 136.4 << 190.4;
        QTest::newRow("tenth, next page") << 9 << 1 << 10.0 << 10.0;
    }
    void cardSpots() {
        QFETCH(int, index);
        QFETCH(int, page);
        QFETCH(double, x);
        QFETCH(double, y);
        const CardSpot s = cardSpot(index);
        QCOMPARE(s.page, page);
        // Positions are doubles in millimetres, so they are compared within a tolerance.
        QVERIFY(qAbs(s.originMm.x() - x) < 1e-9);
        QVERIFY(qAbs(s.originMm.y() - y) < 1e-9);
        // The last card ends inside the bottom margin of A4.
        QVERIFY(cardSpot(8).originMm.y() + kCardHeightMm <= 297.0 - 10.0 + 1e-9);
        // Page counts round up: 9 cards fit on one page, and a 10th opens a second.
        QCOMPARE(cardPageCount(9), 1);
        QCOMPARE(cardPageCount(10), 2);
    }
};

QTEST_MAIN(LaborLookupRulesTest)
#include "test_labor_lookup_rules.moc"

// Rules of the site register and the base codes that need no server: the next
// code, the mobile number's composition and split, and the amounts.
#include <QtTest>

#include "settings/inp_base.h"
#include "workers/site_rules.h"

using namespace pomini;

// Pure functions only, which is why the test runs with QTEST_GUILESS_MAIN and needs no server.
class SiteRulesTest : public QObject {
    Q_OBJECT

private slots:
    // Site codes count up zero-padded to six digits; an empty maximum starts at "000001", and past
    // "999999" the code grows to seven digits instead of wrapping.
    void siteCode_data() {
        QTest::addColumn<QString>("max");
        QTest::addColumn<QString>("next");
        QTest::newRow("first site") << ""
                                    << "000001";
        QTest::newRow("next") << "000041"
                              << "000042";
        QTest::newRow("carry") << "000099"
                               << "000100";
        QTest::newRow("seventh digit kept") << "999999"
                                            << "1000000";
    }
    void siteCode() {
        QFETCH(QString, max);
        QFETCH(QString, next);
        QCOMPARE(workers::nextSiteCode(max), next);
    }

    // Base codes pad to the given width; once the maximum is all nines for that width the result
    // is empty, as for "9999" at width 4.
    void baseCode_data() {
        QTest::addColumn<QString>("max");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("next");
        QTest::newRow("first subcontractor") << "" << 4 << "0001";
        QTest::newRow("first trade") << "" << 3 << "001";
        QTest::newRow("first bank") << "" << 2 << "01";
        QTest::newRow("after 0003") << "0003" << 4 << "0004";
        QTest::newRow("carry") << "099" << 3 << "100";
        QTest::newRow("last subcontractor") << "9998" << 4 << "9999";
        QTest::newRow("subcontractors used up") << "9999" << 4 << "";
        QTest::newRow("trades used up") << "999" << 3 << "";
        QTest::newRow("banks used up") << "99" << 2 << "";
    }
    void baseCode() {
        QFETCH(QString, max);
        QFETCH(int, width);
        QFETCH(QString, next);
        QCOMPARE(settings::nextBaseCode(max, width), next);
    }

    // The three boxes → stored text → accepted? → the boxes again.
    void mobile_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("middle");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("prefixIndex");
        // Three empty boxes store an empty text, which is accepted, and split back with prefix
        // index -1.
        QTest::newRow("none") << ""
                              << ""
                              << ""
                              << "" << true << -1;
        // A prefix alone still composes to "010--" but is rejected, so no split is checked.
        QTest::newRow("prefix alone") << "010"
                                      << ""
                                      << ""
                                      << "010--" << false << 5;
        QTest::newRow("3+4 digits") << "010"
                                    << "123"
                                    << "4567"
                                    << "010-123-4567" << true << 5;
        // The prefix index is a position in the prefix choice, not numeric order: "011" is 0,
        // "019" is 4, "010" is 5.
        QTest::newRow("4+4 digits") << "011"
                                    << "1234"
                                    << "5678"
                                    << "011-1234-5678" << true << 0;
        // A two-digit middle composes but is rejected.
        QTest::newRow("2+4 digits") << "019"
                                    << "12"
                                    << "3456"
                                    << "019-12-3456" << false << 4;
    }
    void mobile() {
        QFETCH(QString, prefix);
        QFETCH(QString, middle);
        QFETCH(QString, last);
        QFETCH(QString, stored);
        QFETCH(bool, accepted);
        QFETCH(int, prefixIndex);
        const QString composed = workers::composeMobile(prefix, middle, last);
        QCOMPARE(composed, stored);
        QCOMPARE(workers::validMobile(composed), accepted);
        // Only accepted numbers must survive the split back into the three boxes.
        if (!accepted) return;
        const workers::MobileParts parts = workers::splitMobile(composed);
        QCOMPARE(parts.prefixIndex, prefixIndex);
        QCOMPARE(parts.middle, middle);
        QCOMPARE(parts.last, last);
    }

    // An unknown prefix gives index -1 while the middle and last parts are still split.
    void splitUnknownPrefix() {
        const workers::MobileParts parts = workers::splitMobile(QStringLiteral("070-1234-5678"));
        QCOMPARE(parts.prefixIndex, -1);
        QCOMPARE(parts.middle, QStringLiteral("1234"));
        QCOMPARE(parts.last, QStringLiteral("5678"));
    }

    void amounts_data() {
        QTest::addColumn<QString>("supply");
        QTest::addColumn<QString>("vat");
        QTest::addColumn<QString>("contract");
        QTest::addColumn<QString>("shown");
        // VAT is a tenth of supply, and the contract amount is supply plus VAT: 1000000 + 100000 =
        // 1100000.
        QTest::newRow("million") << "1000000"
                                 << "100000"
                                 << "1100000"
                                 << "1,000,000";
        QTest::newRow("blank") << ""
                               << "0"
                               << "0"
                               << "";
        // The tenth is kept exact, so 15 gives 1.5 and 16.5 without rounding.
        QTest::newRow("no rounding") << "15"
                                     << "1.5"
                                     << "16.5"
                                     << "15";
        // Twelve digits exceed a 32-bit int but stay exact, with grouping every three digits.
        QTest::newRow("large") << "123456789012"
                               << "12345678901.2"
                               << "135802467913.2"
                               << "123,456,789,012";
    }
    void amounts() {
        QFETCH(QString, supply);
        QFETCH(QString, vat);
        QFETCH(QString, contract);
        QFETCH(QString, shown);
        QCOMPARE(workers::vatOfSupply(supply), vat);
        QCOMPARE(workers::contractOfSupply(supply), contract);
        QCOMPARE(workers::contractOf(supply, vat), contract);
        QCOMPARE(workers::amountDisplay(supply), shown);
        // amountValue undoes the grouping of amountDisplay; a blank supply comes back as "0".
        QCOMPARE(workers::amountValue(workers::amountDisplay(supply)),
                 supply.isEmpty() ? QStringLiteral("0") : supply);
    }
};

QTEST_GUILESS_MAIN(SiteRulesTest)
#include "test_site_rules.moc"

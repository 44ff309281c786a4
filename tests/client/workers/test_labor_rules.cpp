// Rules of the worker register that need no server: the resident number as
// typed and its check, the stay-status and disability code tables both ways,
// and the order of the required fields.
#include <QtTest>

#include "workers/labor_rules.h"

using namespace pomini;
using workers::JunoEntry;

// Checks the register's pure rules: how complete a typed resident number is, its check, both stay
// and disability code tables in both directions, and the order in which required fields are asked.
class LaborRulesTest : public QObject {
    Q_OBJECT

private slots:
    void junoEntry_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("entry");
        // Spaces and underscores both count as unfilled positions. A number with all positions
        // unfilled is Empty.
        QTest::newRow("nothing typed") << "      -       " << int(JunoEntry::Empty);
        QTest::newRow("mask blanks") << "______-_______" << int(JunoEntry::Empty);
        // Any single unfilled position, or text shorter than 14 characters, makes the entry
        // Incomplete.
        QTest::newRow("one blank inside") << "800101-12 4560" << int(JunoEntry::Incomplete);
        QTest::newRow("last position open") << "800101-123456_" << int(JunoEntry::Incomplete);
        QTest::newRow("short") << "800101-123456" << int(JunoEntry::Incomplete);
        QTest::newRow("complete") << "800101-1234560" << int(JunoEntry::Complete);
    }
    void junoEntry() {
        QFETCH(QString, typed);
        QFETCH(int, entry);
        QCOMPARE(int(workers::junoEntry(typed)), entry);
    }

    void junoCheck_data() {
        QTest::addColumn<QString>("juno");
        QTest::addColumn<bool>("valid");
        // Rows marked +2 expect a different check for gender digits 5 and 8. Gender 4 follows the
        // plain rule, so its number fails with that check digit.
        QTest::newRow("resident") << "800101-1234560" << true;
        QTest::newRow("resident, wrong digit") << "800101-1234563" << false;
        QTest::newRow("foreigner (+2)") << "800101-5234563" << true;
        QTest::newRow("foreigner without +2") << "800101-5234560" << false;
        QTest::newRow("gender 8 (+2)") << "800101-8234561" << true;
        QTest::newRow("gender 4 takes no +2") << "800101-4234560" << false;
        // Besides the check, the format matters: every other character must be a digit, and the
        // dash must be the 7th character.
        QTest::newRow("letter") << "80010A-1234560" << false;
        QTest::newRow("no dash") << "8001011234560" << false;
        QTest::newRow("dash elsewhere") << "80010-11234560" << false;
    }
    void junoCheck() {
        QFETCH(QString, juno);
        QFETCH(bool, valid);
        QCOMPARE(workers::junoValid(juno), valid);
    }

    // Every item maps to its code and back; item 5 keeps its stored "05D9".
    void stayCodes() {
        const QStringList& items = workers::stayItems();
        // There are 33 items, and index 0 is the blank item.
        QCOMPARE(items.size(), 33);
        // -1, meaning nothing chosen, gives an empty code. Item 0 gives just "00". Every other
        // item gives its two-digit index followed by a letter-digit code.
        QCOMPARE(workers::stayCode(-1), QString());
        QCOMPARE(workers::stayCode(0), QStringLiteral("00"));
        QCOMPARE(workers::stayCode(5), QStringLiteral("05D9"));
        QCOMPARE(items[5], QStringLiteral("C9. 유학(재외국민) "));
        const QList<std::pair<int, const char*>> table{
            {1, "01C1"},  {4, "04C4"},  {6, "06D1"},  {14, "14D9"}, {15, "15E1"},
            {23, "23E9"}, {24, "24F1"}, {29, "29F6"}, {30, "30G1"}, {32, "32H2"}};
        for (const auto& [index, code] : table) {
            QCOMPARE(workers::stayCode(index), QLatin1String(code));
        }
        // The round trip from index to code and back to index must hold for all 33 items.
        for (int i = 0; i < items.size(); ++i) QCOMPARE(workers::stayIndex(workers::stayCode(i)), i);
        // The letter code alone never decides: "05C9" is no stored form.
        QCOMPARE(workers::stayIndex(QStringLiteral("05C9")), -1);
        // An empty code maps to -1, like any unknown code.
        QCOMPARE(workers::stayIndex(QString()), -1);
    }

    void disabilityCodes_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("code");
        // Up to 15 the code is the index itself. Item 16 stores "19", and -1 stores nothing.
        QTest::newRow("none chosen") << -1 << "";
        QTest::newRow("blank") << 0 << "0";
        QTest::newRow("first") << 1 << "1";
        QTest::newRow("fifteenth") << 15 << "15";
        QTest::newRow("national merit") << 16 << "19";
    }
    void disabilityCodes() {
        QFETCH(int, index);
        QFETCH(QString, code);
        QCOMPARE(workers::disabilityCode(index), code);
        // The reverse lookup is skipped for -1, because the empty code belongs to no item.
        if (index >= 0) QCOMPARE(workers::disabilityIndex(code), index);
    }
    void disabilityLoadOfOtherCodes() {
        // Codes between "15" and "19", along with anything else outside the table, load as -1.
        for (const char* code : {"16", "18", "20", "x", ""}) {
            QCOMPARE(workers::disabilityIndex(QLatin1String(code)), -1);
        }
        // The cases shown: "19" in the first value, "3" in the second or "2" in the third each
        // count as disabled. "0" and blank values do not.
        QVERIFY(!workers::disabled("0", "", ""));
        QVERIFY(!workers::disabled("", " ", ""));
        QVERIFY(workers::disabled("19", "", ""));
        QVERIFY(workers::disabled("0", "3", ""));
        QVERIFY(workers::disabled("", "", "2"));
    }

    // Asked in this order; the mobile number counts only when not blank.
    void requiredOrder() {
        // Each round asks firstMissing which field comes next and records its column, then fills
        // the expected column. The recorded list must end up equal to columns.
        QMap<QString, QString> v;
        QStringList asked;
        const QStringList columns{"lname", "lctel", "lscode", "lccode", "locode", "linal"};
        for (const QString& c : columns) {
            const int i = workers::firstMissing(v);
            QVERIFY(i >= 0);
            asked << workers::requiredFields()[i].column;
            // The mobile number is first filled with spaces only, and must still be reported as
            // missing.
            v.insert(c, c == QLatin1String("lctel") ? QStringLiteral("   ") : QStringLiteral("x"));
            if (c == QLatin1String("lctel")) {
                QCOMPARE(workers::requiredFields()[workers::firstMissing(v)].column, c);
                v.insert(c, QStringLiteral("010-1234-5678"));
            }
        }
        QCOMPARE(asked, columns);
        // With every required field filled, firstMissing gives -1.
        QCOMPARE(workers::firstMissing(v), -1);
        // Entry 1 of the required list carries the mobile number prompt.
        QCOMPARE(workers::requiredFields()[1].message,
                 QStringLiteral("휴대폰번호를(ex 010-0000-0000) 넣어주세요!"));
    }
};

QTEST_GUILESS_MAIN(LaborRulesTest)
#include "test_labor_rules.moc"

// "근로자조회" as a user works it: real widgets against the real servers and
// the test database, workers seeded as rows.
#include <QProcess>
#include <QRegularExpression>

#include "lookup_member_test.h"
#include "common/globals.h"
#include "remote/remote_sql.h"
#include "workers/nm_labor_view.h"

using namespace pomini;
using namespace pomini::lookuptest;
using workers::TfrmNMLaborView;

namespace {

// The texts a workbook holds (its shared strings and inline cells).
QString workbookText(const QString& path) {
    // `unzip -p` writes every entry of the workbook to stdout in turn, so the text holds all of
    // its XML parts. If it does not finish within 20 seconds, the result is empty.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path});
    if (!unzip.waitForFinished(20000)) return {};
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

// Collects one field's values across every record of the screen's data set, in record order.
QStringList column(TfrmNMLaborView* s, const QString& field) {
    QStringList values;
    remote::DataSet& set = s->workers();
    for (int i = 0; i < set.recordCount(); ++i) {
        values << set.valueAt(i, set.fieldIndex(field)).toString();
    }
    return values;
}

}  // namespace

// Works the inquiry screen against the servers that LookupMemberTest starts. Every slot logs in
// afresh, opens the screen, and reads the messages shown through m_msg.
class NmLaborViewTest : public LookupMemberTest {
    Q_OBJECT

    TfrmNMLaborView* open(app::TfrmMain& main) {
        // Gives null if the main window does not open the screen, or if the form it finds is not
        // this screen.
        if (!main.openScreen(QStringLiteral("TfrmNMLaborView"))) return nullptr;
        return qobject_cast<TfrmNMLaborView*>(ui::foFormByName(QStringLiteral("frmNMLaborView")));
    }
    // Checks the first box and clears the second, so exactly one of the pair is on.
    void only(TfrmNMLaborView* s, const char* on, const char* off) {
        s->check(QLatin1String(on))->setChecked(true);
        s->check(QLatin1String(off))->setChecked(false);
    }

private slots:
    // The servers start once for the whole run, not once per slot.
    void initTestCase() { startLookupTests(); }
    void cleanupTestCase() { stopLookupTests(); }
    void init() {
        // Each slot starts from the same four workers: 김내국 at kHome, and three at kOther.
        resetMember();
        addWorker({"800101-1234567", "김내국", kHome});
        addWorker({"850505-5234567", "응우옌", kOther, "1", "A0000001"});
        addWorker({"650101-1111111", "박육오", kOther});
        addWorker({"050101-3111111", "이영오", kOther});
        // The extra laborisrnc row gives the 850505 worker a passport, stay code "05D9" and a
        // country. The foreigner columns are checked against these values later.
        sql("insert into laborisrnc (member_mid, licomcode, lijuno, lipassport, listay, "
              "liforeign, liyi5) values ($1, '00', '850505-5234567', 'M1234567', '05D9', 'VNM', "
              "'3')",
              {kMid});
    }

    // Each check stops the query with its message, in order; the last only warns.
    void checksInOrder_data() {
        // A row lists the boxes to clear and to tick, and every message expected from one query,
        // in order.
        QTest::addColumn<QStringList>("unchecked");
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("number check")
            << QStringList{"chkJunoOk", "chkJunoErr", "chkUse", "chkEnd"} << QStringList{}
            << QStringList{workers::kMsgNeedJunoCheck};
        QTest::newRow("state") << QStringList{"chkUse", "chkEnd", "chkNative", "chkForeign"}
                               << QStringList{} << QStringList{workers::kMsgNeedStateCheck};
        QTest::newRow("nationality") << QStringList{"chkNative", "chkForeign"} << QStringList{}
                                     << QStringList{workers::kMsgNeedNationCheck};
        QTest::newRow("leave and employed") << QStringList{}
                                            << QStringList{"chkLeave", "chkEmployed"}
                                            << QStringList{workers::kMsgLeaveAndEmployed};
        // Leave dates of this month and ten months' service exclude everyone.
        QTest::newRow("leave and months warns")
            << QStringList{} << QStringList{"chkLeave", "chkMonths"}
            << QStringList{workers::kMsgLeaveAndMonths, workers::kMsgNothingFound};
    }
    void checksInOrder() {
        QFETCH(QStringList, unchecked);
        QFETCH(QStringList, checked);
        QFETCH(QStringList, messages);
        auto main = login(kHeadUser);
        QVERIFY(main);
        auto* s = open(*main);
        QVERIFY(s);
        for (const QString& c : unchecked) s->check(c)->setChecked(false);
        for (const QString& c : checked) s->check(c)->setChecked(true);
        s->query();
        // The whole list is compared, so an extra message or a missing one fails the row.
        QCOMPARE(m_msg.texts, messages);
        main->close();
    }

    // Only foreigners: the marked worker with the foreigner columns, listed once
    // although both sites have the same sub-construction code.
    void foreignersAndNatives() {
        auto main = login(kHeadUser);
        QVERIFY(main);
        auto* s = open(*main);
        QVERIFY(s);
        only(s, "chkForeign", "chkNative");
        s->query();
        // On a failure, the last 300 characters of the diagnostic log are printed.
        QVERIFY2(m_msg.texts == QStringList{workers::kMsgQueried},
                 qPrintable(remote::DiagnosticLog::lines().join('\n').right(300)));
        QCOMPARE(column(s, "lname"), QStringList{"응우옌"});
        for (const char* t : {"외국인", "여권번호", "국적", "체류자격", "장애인"}) {
            QVERIFY2(s->shownTitles().contains(QString::fromUtf8(t)), t);
        }
        QCOMPARE(column(s, "foregubn"), QStringList{"외국인"});
        QCOMPARE(column(s, "stayname"), QStringList{"C9. 유학(재외국민)"});
        QCOMPARE(column(s, "nname"), QStringList{"베트남"});
        QCOMPARE(column(s, "jgubn"), QStringList{"장애인"});
        // The count label shows the same padded form as viewCountText.
        QCOMPARE(s->statusCount()->text(), QStringLiteral("      1명  "));
        shot(main.get(), QStringLiteral("nm_labor_view_foreign"));

        // Natives with disability option 2 give the three other workers by name, and the foreigner
        // columns are hidden.
        only(s, "chkNative", "chkForeign");
        s->disability(2)->setChecked(true);
        s->query();
        QCOMPARE(column(s, "lname"), (QStringList{"김내국", "박육오", "이영오"}));
        for (const char* t : {"외국인", "여권번호", "국적", "체류자격", "장애인"}) {
            QVERIFY2(!s->shownTitles().contains(QString::fromUtf8(t)), t);
        }
        main->close();
    }

    // The conditions, each alone: name, months of service (with its target
    // date), employment, hire and leave ranges, disability.
    void filters_data() {
        QTest::addColumn<QStringList>("checks");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("months");
        QTest::addColumn<int>("disability");
        QTest::addColumn<QStringList>("names");
        const QStringList all{"김내국", "박육오", "응우옌", "이영오"};
        // Months default to 10 and the disability option to 0. "오" is found anywhere in two names.
        // With chkStart, "이" must begin the name.
        QTest::newRow("name contains") << QStringList{"chkName"} << "오" << 10 << 0
                                       << QStringList{"박육오", "이영오"};
        QTest::newRow("name starts") << QStringList{"chkName", "chkStart"} << "이" << 10 << 0
                                     << QStringList{"이영오"};
        // Ten months keeps all four workers, and 99 keeps none. No seeded worker was hired in the
        // current month.
        QTest::newRow("ten months") << QStringList{"chkMonths"} << "" << 10 << 0 << all;
        QTest::newRow("99 months") << QStringList{"chkMonths"} << "" << 99 << 0 << QStringList{};
        QTest::newRow("employed") << QStringList{"chkEmployed"} << "" << 10 << 0 << all;
        QTest::newRow("hired this month") << QStringList{"chkHire"} << "" << 10 << 0
                                          << QStringList{};
        // Option 1 keeps only 응우옌, and option 2 keeps the other three.
        QTest::newRow("disabled") << QStringList{} << "" << 10 << 1 << QStringList{"응우옌"};
        QTest::newRow("not disabled") << QStringList{} << "" << 10 << 2
                                      << QStringList{"김내국", "박육오", "이영오"};
    }
    void filters() {
        QFETCH(QStringList, checks);
        QFETCH(QString, name);
        QFETCH(int, months);
        QFETCH(int, disability);
        QFETCH(QStringList, names);
        auto main = login(kHeadUser);
        QVERIFY(main);
        auto* s = open(*main);
        QVERIFY(s);
        for (const QString& c : checks) s->check(c)->setChecked(true);
        s->edtName()->setText(name);
        s->spnMonths()->setValue(months);
        s->disability(disability)->setChecked(true);
        s->query();
        QCOMPARE(column(s, "lname"), names);
        // The target date is checked only when the months filter ran and returned rows. Grid
        // column 8 shows the same date with dashes.
        if (checks.contains(QStringLiteral("chkMonths")) && !names.isEmpty()) {
            // Hired 2025-03-01: the target date is a year later less a day.
            QCOMPARE(column(s, "dnal").first(), QStringLiteral("20260228"));
            QCOMPARE(s->grid()->model()->index(0, 8).data().toString(),
                     QStringLiteral("2026-02-28"));
        }
        main->close();
    }

    // Sixty or older: the century comes from the number, so 2005 is not 1905.
    void ageCountsTheCentury() {
        // With age 60, only 박육오 (1965) is kept. 이영오's number must be read as 2005.
        auto main = login(kHeadUser);
        QVERIFY(main);
        auto* s = open(*main);
        QVERIFY(s);
        s->check(QStringLiteral("chkAge"))->setChecked(true);
        s->spnAge()->setValue(60);
        s->query();
        QCOMPARE(column(s, "lname"), QStringList{"박육오"});
        main->close();
    }

    // Without gbJunoView the numbers show masked, in the grid and in the workbook.
    void maskedNumbersAndExport() {
        auto main = login(kHeadUser);
        QVERIFY(main);
        // Masking depends on this flag being off by default.
        QVERIFY(!ui::globals().gbJunoView);
        auto* s = open(*main);
        QVERIFY(s);
        // Exporting before any query shows only kMsgNothingToDo. It is then cleared so the later
        // export's messages stand alone.
        s->exportExcel();
        QCOMPARE(m_msg.texts, QStringList{workers::kMsgNothingToDo});
        m_msg.clear();
        s->query();
        // Order 1 puts 주민등록번호 first. Its grid column matches the data set's ljuno in the first
        // eight characters.
        s->setOrder(1);
        QCOMPARE(s->shownTitles().first(), QStringLiteral("주민등록번호"));
        QCOMPARE(s->grid()->model()->index(s->workers().recNo(), 1).data().toString().left(8),
                 s->workers().asString(QStringLiteral("ljuno")).left(8));
        // Moves the current record to the 800101 worker and takes its row, so the masked cell is
        // read from the right line.
        const int row = [&] {
            s->workers().locate(QStringLiteral("ljuno"), {QStringLiteral("800101-1234567")});
            return s->workers().recNo();
        }();
        QCOMPARE(s->grid()->model()->index(row, 1).data().toString(),
                 QStringLiteral("800101-1******"));
        // Order 2 puts 현장 first. Order 0 is restored before the export.
        s->setOrder(2);
        QCOMPARE(s->shownTitles().first(), QStringLiteral("현장"));
        s->setOrder(0);
        m_msg.clear();
        // The export first asks a question starting with two CRs after its title. It finishes with
        // kMsgExcelDone and gives back the saved path.
        const QString path = s->exportExcel();
        QVERIFY(!path.isEmpty());
        QVERIFY(path.endsWith(QStringLiteral("근로자조회.xlsx")));
        QVERIFY(m_msg.texts.first().startsWith(
            QStringLiteral("근로자조회를 EXCEL 로 저장하시겠습니까?\r\r")));
        QCOMPARE(m_msg.last(), workers::kMsgExcelDone);
        // The workbook must hold the heading and the masked number, but not the full one.
        const QString book = workbookText(path);
        QVERIFY(book.contains(QStringLiteral("800101-1******")));
        QVERIFY(book.contains(QStringLiteral("주민등록번호")));
        QVERIFY(!book.contains(QStringLiteral("800101-1234567")));
        // No full number of any worker.
        QVERIFY(!book.contains(QRegularExpression(QStringLiteral("[0-9]{6}-[0-9]{7}"))));
        main->close();
    }

    // A site-bound user sees only his site's workers.
    void siteBoundUser() {
        auto main = login(kSiteUser);
        QVERIFY(main);
        auto* s = open(*main);
        QVERIFY(s);
        s->query();
        // The result is the single worker seeded with kHome.
        QCOMPARE(column(s, "lname"), QStringList{"김내국"});
        main->close();
    }
};

QTEST_MAIN(NmLaborViewTest)
#include "test_nm_labor_view.moc"

// "일일 출/퇴근 현황" as a user works it: real widgets against the real
// servers, the member database and the terminal database behind its link.
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include "common/excel_export.h"
#include "common/globals.h"
#include "daily/nmib_wday_state.h"
#include "day_scene.h"
#include "screen_kit.h"

using namespace pomini;
using daily::TfrmNMIBWDayState;

namespace {

// Member whose scene, login and rows this test uses.
constexpr const char* kStMid = "DSTA";
constexpr const char* kStPw = "Dsta-Mem1";
constexpr const char* kStAdminPw = "Dsta-Adm1";

// Runs unzip -p to print one entry of the archive, waits up to 10 seconds and returns the output
// as UTF-8; an .xlsx file is a zip, so this reads its XML, and the result is empty when unzip
// fails.
QString unzipEntry(const QString& file, const QString& entry) {
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, entry});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

class NmibWDayStateTest : public clienttest::ScreenTest {
    Q_OBJECT

private:
    // The scene writes the sites, workers and reads; m_screen is opened in init() and closed in
    // cleanup() for every slot.
    std::unique_ptr<clienttest::DayScene> m_scene;
    std::unique_ptr<app::TfrmMain> m_main;
    TfrmNMIBWDayState* m_screen = nullptr;

    // Queries the day of the reads that init() wrote; an inactive list fails the calling slot.
    void query() {
        m_screen->dtpDate()->setDate(QDate(2026, 3, 10));
        m_screen->queryDay();
        QVERIFY(m_screen->list().active());
    }
    // "name/shown text" of each grid row for the grid column.
    QStringList column(int gridColumn) {
        QAbstractItemModel* model = m_screen->grid()->model();
        QStringList out;
        // Column 0 holds the name, so an empty cell shows up as "name/", e.g. "박영희/".
        for (int r = 0; r < model->rowCount(); ++r) {
            out << model->index(r, 0).data().toString() + QLatin1Char('/') +
                       model->index(r, gridColumn).data().toString();
        }
        return out;
    }

private slots:
    void initTestCase() {
        startScreenTests();
        m_stack->provisionMember({kStMid, kStPw, kStAdminPw, "출퇴근현황시험건설"});
        m_scene = std::make_unique<clienttest::DayScene>(*m_stack, kStMid);
        clienttest::LoginSteps steps;
        steps.size = QSize(1300, 800);
        m_main = clienttest::loginMain(m_stack->config(), m_msg,
                                       {QString::fromLatin1(kStMid), QString::fromLatin1(kStPw),
                                        QStringLiteral("ADMIN"), QString::fromLatin1(kStAdminPw)},
                                       steps);
        QVERIFY(m_main);
    }
    void cleanupTestCase() {
        m_main.reset();
        stopScreenTests();
    }

    void init() {
        // Each slot rebuilds the same day: three workers at 000001 arrive at 07:55, and two of
        // them depart, at 18:02 and 17:30.
        m_scene->clear();
        m_scene->site("000001", "마포/1공구");
        const char* workers[][3] = {{"850505-1000003", "박영희", "C0000003"},
                                    {"700101-1000001", "홍길동", "C0000001"},
                                    {"900909-2000002", "김민지", "C0000002"}};
        for (const auto& w : workers) {
            m_scene->worker(w[0], w[1], w[2], "000001");
            m_scene->read('I', "000001", w[2], "07:55");
        }
        m_scene->read('O', "000001", "C0000001", "18:02");
        m_scene->read('O', "000001", "C0000002", "17:30");
        // An arrival row of a number the company has no worker for.
        sql("insert into pliworkday (member_mid, pliwdcomcode, pliwdnal, pliwdjuno, pliwdscode, "
            "pliwdsucode, pliwdintime) values ($1, '00', '20260310', '660606-1000009', '000001', "
            "'##########', '2026-03-10 07:00')",
            {kStMid});
        m_msg.clear();
        m_screen = clienttest::openScreen<TfrmNMIBWDayState>(*m_main,
                                                             QStringLiteral("TfrmNMIBWDayState"));
        QVERIFY(m_screen);
    }
    // qWait lets the events from closing run before the next init() opens the screen again.
    void cleanup() {
        if (m_screen) m_screen->closeScreen();
        QTest::qWait(20);
        m_screen = nullptr;
    }

    // Registered workers only, counted in the status bar; the order box and
    // a second query that computes nothing again.
    void listsAndCountsArrivedWorkers() {
        query();
        // Only the three registered workers are counted; the 660606-1000009 row is left out.
        QCOMPARE(m_screen->list().recordCount(), 3);
        QCOMPARE(m_screen->statusLabel()->text(), QStringLiteral(" 현장 출근인원:    3명  "));
        // The departure column in the default name order, where 박영희 has no departure.
        QCOMPARE(column(5),
                 (QStringList{QStringLiteral("김민지/2026-03-10 17:30:00"),
                              QStringLiteral("박영희/"),
                              QStringLiteral("홍길동/2026-03-10 18:02:00")}));
        // Order 1 sorts the rows by number.
        m_screen->cbOrder()->setCurrentIndex(1);
        QCOMPARE(column(1),
                 (QStringList{QStringLiteral("홍길동/700101-1******"),
                              QStringLiteral("박영희/850505-1******"),
                              QStringLiteral("김민지/900909-2******")}));
        // The search "85" narrows the list to 박영희, the only number that contains it.
        m_screen->edtSearch()->setText(QStringLiteral("85"));
        QCOMPARE(m_screen->list().asString(QStringLiteral("lname")), QStringLiteral("박영희"));

        // Joins each row's number, calculation stamp and minutes. Identical text after a second
        // query means nothing was computed again, because the one-second wait would show in a new
        // stamp.
        const std::string stamps =
            "select string_agg(pliwdjuno || coalesce(pliwdregcalc::text, '-') || "
            "pliwdworkmin::text, ',' order by pliwdjuno) from pliworkday where member_mid = $1";
        const QString first = value(stamps, {kStMid});
        QCOMPARE(value("select count(*) from pliworkday where member_mid = $1 and pliwdregcalc "
                       "is null",
                       {kStMid}),
                 QStringLiteral("0"));
        QTest::qWait(1100);  // a later stamp would show in the text
        query();
        QCOMPARE(value(stamps, {kStMid}), first);
        shot(m_screen, QStringLiteral("nmib_wday_state"));

        // Another date closes the list and clears the count.
        m_screen->dtpDate()->setDate(QDate(2026, 3, 11));
        QVERIFY(!m_screen->list().active());
        QCOMPARE(m_screen->statusLabel()->text(), QString());
    }

    // Exporting before a query, and then for an empty day, must each give its own message; only
    // after a query of the filled day is the file saved.
    void exportReadsBack() {
        m_screen->exportExcel();
        QCOMPARE(m_msg.last(), daily::kMsgExportAfterQuery);
        m_screen->dtpDate()->setDate(QDate(2026, 3, 11));
        m_screen->queryDay();
        m_screen->exportExcel();
        QCOMPARE(m_msg.last(), daily::kMsgNothingToSave);
        query();
        m_msg.clear();
        m_screen->exportExcel();
        QCOMPARE(m_msg.last(), QStringLiteral("저장이 완료 되었습니다"));
        // The slash in the site name becomes an underscore in the file name.
        const QString file = ui::fsExcelPath(QStringLiteral("일일출퇴근현황_20260310_마포/1공구"));
        QCOMPARE(QFileInfo(file).fileName(),
                 QStringLiteral("일일출퇴근현황_20260310_마포_1공구.xlsx"));
        // The sheet's shared strings must include a header, a worker's name and two values that
        // the scene's worker data supplies.
        const QString strings = unzipEntry(file, QStringLiteral("xl/sharedStrings.xml"));
        for (const QString& s : {QStringLiteral("퇴근시간"), QStringLiteral("박영희"),
                                 QStringLiteral("한빛외주"), QStringLiteral("형틀목공")}) {
            QVERIFY2(strings.contains(s), qPrintable(s));
        }
    }
};

QTEST_MAIN(NmibWDayStateTest)
#include "test_nmib_wday_state.moc"

// "개인 월별 출/퇴근 시간" against the real servers: the worker panel, a
// site-bound user's local site filter, the corrected times and the credited
// time, the period check and the workbook.
#include <QProcess>
#include <QtTest>

#include "common/excel_export.h"
#include "common/forms.h"
#include "common/globals.h"
#include <QMdiSubWindow>
#include "monthly/nmib_mon_time.h"
#include "personal_member_test.h"

using namespace pomini;

namespace {

// Returns one entry of a zip archive (here an .xlsx) as UTF-8, read from the standard output of
// unzip -p. It waits up to ten seconds and gives back whatever was read, which is empty if unzip
// failed.
QString unzipEntry(const QString& file, const QString& entry) {
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, entry});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Finds a column by its horizontal header text, scanning left to right so the first match wins;
// returns -1 when no header matches.
int columnOf(QTableView* grid, const QString& title) {
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        if (grid->model()->headerData(c, Qt::Horizontal).toString() == title) return c;
    }
    return -1;
}

// Reads a cell by row and column title. A missing title yields the marker "<no column>" instead of
// indexing column -1, so a failed comparison names the cause.
QString cellText(QTableView* grid, int row, const QString& title) {
    const int c = columnOf(grid, title);
    return c < 0 ? QStringLiteral("<no column>") : grid->model()->index(row, c).data().toString();
}

}  // namespace

class MonTimeTest : public clienttest::PersonalMemberTest {
    Q_OBJECT

private slots:
    void initTestCase() { startPersonalTests(); }
    void cleanupTestCase() { stopPersonalTests(); }
    // Before every test the rows are reset and the log cleared. 홍길동 then gets a 2 March arrival at
    // 07:30 with 125 and a 07:00 timestamp, which later show as the credited 2:05 and the
    // corrected 07:00, and a departure at 17:05.
    void init() {
        resetRows();
        m_msg.clear();
        addArrival(kHong, "20260302", "000001", 7, 30, 125, {}, "2026-03-02 07:00:00");
        addDeparture(kHong, "20260302", 17, 5);
        // The same worker at another site, without a departure.
        addArrival(kHong, "20260310", "000002", 8, 0, 480);
        // The April row lies outside the March period used by every test, so it never shows in the
        // day list.
        addArrival(kHong, "20260401", "000001", 8, 0, 480);
        // A worker of another site is not listed for the site-bound user.
        sql("insert into labor (member_mid, lcomcode, ljuno, lname, lscode, lsucode) values "
            "($1, '00', '700101-1000000', '부산사람', '000002', '##########')",
            {kMid});
    }

    void siteBoundUserSeesOtherSitesOnRequest() {
        auto main = mainAs(QStringLiteral("SITEU"));
        QVERIFY(main);
        auto* screen = clienttest::openScreen<monthly::TfrmNMIBMonTime>(
            *main, QStringLiteral("TfrmNMIBMonTime"));
        QVERIFY(screen);
        QCOMPARE(screen->windowTitle(), QStringLiteral("개인 월별 출/퇴근 시간"));
        // At 100, 50, moved left and up as far as the work area needs.
        const QMdiSubWindow* sub = ui::subWindowOf(screen);
        const QSize room = main->mdiArea()->viewport()->size();
        QVERIFY(QRect(QPoint(0, 0), room).contains(sub->geometry()));
        QCOMPARE(sub->pos(), QPoint(qMin(100, room.width() - sub->width()),
                                    qMin(50, room.height() - sub->height())));
        QVERIFY(screen->cbHyun()->isVisible());
        QCOMPARE(screen->statusLabel()->text(),
                 QStringLiteral("타현장에서 출근을 찍은 경우 전체현장 내용보기를 체크하세요.     "));
        // Before the worker list there is nobody to look at.
        screen->load();
        QCOMPARE(m_msg.texts, QStringList{monthly::kMsgQueryWorkersFirst});

        monthly::WorkerPanel* panel = screen->workerPanel();
        QTest::mouseClick(panel->btnQuery(), Qt::LeftButton);
        QCOMPARE(panel->workers().recordCount(), 2);
        // Typing the start of a name moves the current record to the match; name() reads that
        // worker, and without gbJunoView the number is masked after its seventh character.
        panel->edtSearch()->setText(QStringLiteral("홍"));
        QCOMPARE(panel->name(), QStringLiteral("홍길동"));
        QCOMPARE(panel->grid()->model()->index(panel->workers().recNo(), 1).data().toString(),
                 QStringLiteral("801231-1******"));

        screen->timDate1()->setDate(QDate(2026, 3, 1));
        screen->timDate2()->setDate(QDate(2026, 3, 31));
        screen->load();
        // Only the user's own site until the box is ticked; no new query needed.
        QCOMPARE(screen->days().recordCount(), 1);
        // Ticking adds the 10th at the other site and unticking removes it again, in both cases
        // without another load.
        screen->cbHyun()->setChecked(true);
        QCOMPARE(screen->days().recordCount(), 2);
        QTableView* g = screen->dayGrid();
        QCOMPARE(cellText(g, 1, QStringLiteral("현장")), QStringLiteral("부산현장"));
        // Row 1 is the other site's day, and it has no departure time because none was added.
        QCOMPARE(cellText(g, 1, QStringLiteral("퇴근시간")), QString());
        screen->cbHyun()->setChecked(false);
        QCOMPARE(screen->days().recordCount(), 1);
        main->close();
    }

    void workerFiltersAndFullNumbers() {
        // laboruse '1' on 김영희 and ' ' on 홍길동 decide the radio filters below: in-progress gives
        // 부산사람 and 홍길동, the other filter gives only 김영희, and all gives the three.
        sql("update labor set laboruse = '1' where member_mid = $1 and ljuno = $2", {kMid, kKim});
        sql("update labor set laboruse = ' ' where member_mid = $1 and ljuno = $2", {kMid, kHong});
        auto main = mainAs(QStringLiteral("HEADU"));
        QVERIFY(main);
        // With the right to see numbers they show whole.
        ui::globals().gbJunoView = true;
        monthly::TfrmNMIBMonTime screen(main->servers().sckiTotal());
        monthly::WorkerPanel* panel = screen.workerPanel();
        // Each radio button is paired with the names expected in the first column, in their listed
        // order.
        const struct {
            QRadioButton* radio;
            QStringList names;
        } cases[] = {
            {panel->rbIng(), {QStringLiteral("부산사람"), QStringLiteral("홍길동")}},
            {panel->rbMagam(), {QStringLiteral("김영희")}},
            {panel->rbAll(),
             {QStringLiteral("김영희"), QStringLiteral("부산사람"), QStringLiteral("홍길동")}},
        };
        for (const auto& c : cases) {
            c.radio->setChecked(true);
            // query() must succeed for each filter before its names are read.
            QVERIFY(panel->query());
            QStringList names;
            for (int r = 0; r < panel->workers().recordCount(); ++r) {
                names << panel->grid()->model()->index(r, 0).data().toString();
            }
            QCOMPARE(names, c.names);
        }
        // The order by number, and the search by its leading digits.
        panel->cbSearch()->setCurrentIndex(1);
        QCOMPARE(panel->grid()->model()->index(0, 1).data().toString(),
                 QStringLiteral("700101-1000000"));
        panel->edtSearch()->setText(QStringLiteral("8012"));
        QCOMPARE(panel->name(), QStringLiteral("홍길동"));
        QCOMPARE(panel->grid()->model()->index(panel->workers().recNo(), 1).data().toString(),
                 QStringLiteral("801231-1234567"));
        ui::globals().gbJunoView = false;
        main->close();
    }

    void correctedTimesPeriodAndExport() {
        auto main = mainAs(QStringLiteral("HEADU"));
        QVERIFY(main);
        // The screen is built directly on the total server connection rather than opened in the
        // main window's work area.
        monthly::TfrmNMIBMonTime screen(main->servers().sckiTotal());
        screen.show();
        // A head-office user gets no box for other sites.
        QVERIFY(!screen.cbHyun()->isVisible());
        screen.workerPanel()->query();
        QVERIFY(screen.workerPanel()->workers().locate(QStringLiteral("lname"),
                                                      {QStringLiteral("홍길동")}));
        screen.timDate1()->setDate(QDate(2026, 3, 1));
        screen.timDate2()->setDate(QDate(2026, 3, 31));
        screen.load();
        // A head-office user sees every site at once.
        QCOMPARE(screen.days().recordCount(), 2);
        QTableView* g = screen.dayGrid();
        QCOMPARE(cellText(g, 0, QStringLiteral("날짜")), QStringLiteral("2026-03-02"));
        QCOMPARE(cellText(g, 0, QStringLiteral("직종")), QStringLiteral("철근공"));

        // The corrected times and the credited time show on request, at their widths.
        const struct {
            const char* title;
            int width;
        } corrected[] = {{"출근시간(정정)", 150}, {"퇴근시간(정정)", 150}, {"근무시간", 56}};
        for (const auto& c : corrected) {
            QVERIFY(g->isColumnHidden(columnOf(g, QString::fromUtf8(c.title))));
        }
        screen.cbTime()->setChecked(true);
        for (const auto& c : corrected) {
            const int column = columnOf(g, QString::fromUtf8(c.title));
            QVERIFY(!g->isColumnHidden(column));
            QCOMPARE(g->columnWidth(column), c.width);
        }
        QVERIFY(cellText(g, 0, QStringLiteral("출근시간(정정)")).contains(QStringLiteral("07:00")));
        // The 125 minutes given in init show as hours and minutes: 125 = 2 × 60 + 5, so 2:05.
        QCOMPARE(cellText(g, 0, QStringLiteral("근무시간")), QStringLiteral("2:05"));
        shot(&screen, QStringLiteral("nmib_mon_time"));

        m_msg.clear();
        screen.exportExcel();
        QCOMPARE(m_msg.last(), QStringLiteral(" 저장작업이 완료되었습니다. "));
        // The workbook name is built from the worker and the period. Its shared strings must hold
        // the credited time and the date.
        const QString file = ui::fsExcelPath(QStringLiteral("근로자출퇴근시간_홍길동_20260301_20260331"));
        QVERIFY2(QFile::exists(file), qPrintable(file));
        const QString strings = unzipEntry(file, QStringLiteral("xl/sharedStrings.xml"));
        QVERIFY2(strings.contains(QStringLiteral("2:05")) &&
                     strings.contains(QStringLiteral("2026-03-02")),
                 qPrintable(strings));

        // A start after the end is refused; the list stays closed after the change.
        screen.timDate1()->setDate(QDate(2026, 4, 2));
        QVERIFY(!screen.days().active());
        m_msg.clear();
        screen.load();
        QCOMPARE(m_msg.texts, QStringList{monthly::kMsgCheckPeriod});
        QVERIFY(!screen.days().active());
        main->close();
    }

    // With the server gone the worker list and the day list say what failed
    // and why, and keep the worker and the days they showed.
    void readsThroughAnOutage() {
        auto main = mainAs(QStringLiteral("HEADU"));
        QVERIFY(main);
        monthly::TfrmNMIBMonTime screen(main->servers().sckiTotal());
        screen.show();
        screen.workerPanel()->query();
        QVERIFY(screen.workerPanel()->workers().locate(QStringLiteral("lname"),
                                                      {QStringLiteral("홍길동")}));
        screen.timDate1()->setDate(QDate(2026, 3, 1));
        screen.timDate2()->setDate(QDate(2026, 3, 31));
        screen.load();
        QCOMPARE(screen.days().recordCount(), 2);
        const QString kept = QStringLiteral("\n") + ui::kMsgOutageUnreachable + "\n" +
                             ui::kMsgOutageKept;

        m_msg.clear();
        m_stack->stopApp();
        // Both reads fail while the app server is down, the day load first and then the worker
        // query, so the messages arrive in that order.
        screen.load();
        screen.workerPanel()->query();
        m_stack->startApp();
        QCOMPARE(m_msg.texts, (QStringList{QStringLiteral("출/퇴근 시간 조회 실패") + kept,
                                           QStringLiteral("근로자 조회 실패") + kept}));
        // Both lists keep what they showed before the outage.
        QCOMPARE(screen.days().recordCount(), 2);
        QCOMPARE(cellText(screen.dayGrid(), 0, QStringLiteral("날짜")),
                 QStringLiteral("2026-03-02"));
        QCOMPARE(screen.workerPanel()->name(), QStringLiteral("홍길동"));
        main->close();
    }
};

QTEST_MAIN(MonTimeTest)
#include "test_nmib_mon_time.moc"

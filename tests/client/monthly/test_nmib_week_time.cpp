// "월별 주간 근무시간" against the real servers: the weeks of March 2026 (the
// 1st a Sunday: six weeks from 02.23), sums over days of the neighbouring
// months that fall in the first and last week, hours of 100 and more shown
// whole, the day list, and the workbook as the screen masks numbers.
#include <QHeaderView>
#include <QProcess>
#include <QtTest>

#include "common/excel_export.h"
#include "common/globals.h"
#include "monthly/nmib_week_time.h"
#include "personal_member_test.h"

using namespace pomini;

namespace {

QString unzipEntry(const QString& file, const QString& entry) {
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, entry});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList shownTitles(QTableView* grid) {
    QStringList titles;
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        if (!grid->isColumnHidden(c)) {
            titles << grid->model()->headerData(c, Qt::Horizontal).toString();
        }
    }
    return titles;
}

QString cellText(QTableView* grid, int row, const QString& title) {
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        if (grid->model()->headerData(c, Qt::Horizontal).toString() == title) {
            return grid->model()->index(row, c).data().toString();
        }
    }
    return QStringLiteral("<no column %1>").arg(title);
}

}  // namespace

class WeekTimeTest : public clienttest::PersonalMemberTest {
    Q_OBJECT

private slots:
    void initTestCase() { startPersonalTests(); }
    void cleanupTestCase() { stopPersonalTests(); }
    void init() {
        resetRows();
        m_msg.clear();
    }

    void weeksSumsAndExport() {
        // Week 1 reaches back into February, week 6 forward into April.
        addArrival(kHong, "20260225", "000001", 8, 0, 480);
        addArrival(kHong, "20260302", "000001", 7, 0, 1500);
        addArrival(kHong, "20260303", "000001", 7, 0, 1500);
        for (const char* nal : {"20260309", "20260310", "20260311", "20260312"}) {
            addArrival(kHong, nal, "000001", 7, 0, 1500);
        }
        addArrival(kHong, "20260405", "000001", 7, 0, 65);
        addDeparture(kHong, "20260225", 17, 0);
        // Another site's hours and days outside the weeks are not counted.
        addArrival(kHong, "20260313", "000002", 7, 0, 999);
        addArrival(kHong, "20260222", "000001", 7, 0, 999);
        addArrival(kKim, "20260304", "000001", 7, 0, -1);

        auto main = mainAs(QStringLiteral("HEADU"));
        QVERIFY(main);
        QVERIFY(!ui::globals().gbJunoView);
        auto* screen = clienttest::openScreen<monthly::TfrmNMIBWeekTime>(
            *main, QStringLiteral("TfrmNMIBWeekTime"));
        QVERIFY(screen);
        QCOMPARE(screen->windowTitle(), QStringLiteral("월별 주간 근무시간"));
        QVERIFY(screen->picker()->sites().locate(QStringLiteral("scode"), {QStringLiteral("000001")}));
        screen->yearMonth()->setYyyymm(QStringLiteral("202603"));
        screen->queryWeeks();
        QCOMPARE(m_msg.texts, QStringList());

        QCOMPARE(shownTitles(screen->dgWday()),
                 (QStringList{QStringLiteral("이름"), QStringLiteral("주민등록번호"),
                              QStringLiteral("02.23~03.01"), QStringLiteral("03.02~03.08"),
                              QStringLiteral("03.09~03.15"), QStringLiteral("03.16~03.22"),
                              QStringLiteral("03.23~03.29"), QStringLiteral("03.30~04.05")}));
        QCOMPARE(screen->weeks().recordCount(), 2);
        QTableView* g = screen->dgWday();
        // Ordered by name: 김영희 before 홍길동.
        const struct {
            int row;
            const char* title;
            const char* shown;
        } cases[] = {
            {0, "이름", "김영희"},         {0, "03.02~03.08", "0:00"},
            {1, "이름", "홍길동"},         {1, "주민등록번호", "801231-1******"},
            {1, "02.23~03.01", "8:00"},    {1, "03.02~03.08", "50:00"},
            {1, "03.09~03.15", "100:00"},  {1, "03.16~03.22", "0:00"},
            {1, "03.30~04.05", "1:05"},
        };
        for (const auto& c : cases) {
            QCOMPARE(cellText(g, c.row, QString::fromUtf8(c.title)), QString::fromUtf8(c.shown));
        }

        // The order by number puts 750505-… first as well; the search moves.
        screen->cbSearch()->setCurrentIndex(1);
        screen->edtSearch()->setText(QStringLiteral("8012"));
        QCOMPARE(screen->weeks().asString(QStringLiteral("lname")), QStringLiteral("홍길동"));

        // The day list of the current worker.
        screen->showDetail();
        QVERIFY(screen->panel4()->isVisible());
        QVERIFY(!screen->btnView()->isVisible());
        QCOMPARE(screen->days().recordCount(), 8);
        QTableView* d = screen->dayGrid();
        QCOMPARE(cellText(d, 0, QStringLiteral("날짜")), QStringLiteral("2026-02-25(수)"));
        QCOMPARE(cellText(d, 0, QStringLiteral("출근시간")), QStringLiteral("02-25 08:00"));
        QCOMPARE(cellText(d, 0, QStringLiteral("퇴근시간")), QStringLiteral("02-25 17:00"));
        QCOMPARE(cellText(d, 0, QStringLiteral("시간")), QStringLiteral("8:00"));
        QCOMPARE(cellText(d, 1, QStringLiteral("퇴근시간")), QString());
        shot(screen, QStringLiteral("nmib_week_time"));

        // The workbook holds what the screen shows.
        m_msg.clear();
        screen->exportExcel();
        QCOMPARE(m_msg.captions.value(0), QStringLiteral("EXCEL 저장"));
        QCOMPARE(m_msg.last(), monthly::kMsgSaveDone);
        const QString file = ui::fsExcelPath(QStringLiteral("월별주간근무시간_202603_강남현장"));
        QVERIFY2(QFile::exists(file), qPrintable(file));
        const QString strings = unzipEntry(file, QStringLiteral("xl/sharedStrings.xml"));
        QVERIFY2(strings.contains(QStringLiteral("801231-1******")) &&
                     !strings.contains(QStringLiteral("1234567")) &&
                     strings.contains(QStringLiteral("100:00")) &&
                     strings.contains(QStringLiteral("03.30~04.05")),
                 qPrintable(strings));

        // A new month closes the table; the export then has nothing to do.
        screen->yearMonth()->month()->setValue(4);
        QVERIFY(!screen->weeks().active());
        m_msg.clear();
        screen->exportExcel();
        QCOMPARE(m_msg.texts, QStringList{monthly::kMsgNothingToDo});
        main->close();
    }

    void fourWeeksAndSiteBoundUser() {
        auto main = mainAs(QStringLiteral("SITEU"));
        QVERIFY(main);
        QVERIFY(ui::globals().gHyunchk);
        monthly::TfrmNMIBWeekTime screen(main->servers().sckiTotal());
        screen.show();
        // The site panel is hidden; its list holds the user's site alone.
        QVERIFY(!screen.picker()->isVisible());
        QCOMPARE(screen.picker()->sites().recordCount(), 1);
        QCOMPARE(screen.width(), 1000);
        // February 2021 starts on a Monday and ends on a Sunday: four weeks.
        screen.yearMonth()->setYyyymm(QStringLiteral("202102"));
        screen.queryWeeks();
        QCOMPARE(shownTitles(screen.dgWday()).mid(2),
                 (QStringList{QStringLiteral("02.01~02.07"), QStringLiteral("02.08~02.14"),
                              QStringLiteral("02.15~02.21"), QStringLiteral("02.22~02.28")}));
        QCOMPARE(screen.weeks().recordCount(), 0);
        main->close();
    }

    void noSiteNoQuery() {
        sql("delete from site where member_mid = $1", {kMid});
        auto main = mainAs(QStringLiteral("HEADU"));
        QVERIFY(main);
        monthly::TfrmNMIBWeekTime screen(main->servers().sckiTotal());
        screen.queryWeeks();
        QCOMPARE(m_msg.texts, QStringList{monthly::kMsgAddSiteFirst});
        main->close();
    }

    // With the server gone the weekly list and the day list say what failed
    // and why, and keep the month's weeks, rows and the worker they showed.
    void readsThroughAnOutage() {
        addArrival(kHong, "20260302", "000001", 7, 0, 480);
        auto main = mainAs(QStringLiteral("HEADU"));
        QVERIFY(main);
        monthly::TfrmNMIBWeekTime screen(main->servers().sckiTotal());
        screen.show();
        QVERIFY(screen.picker()->sites().locate(QStringLiteral("scode"), {QStringLiteral("000001")}));
        screen.yearMonth()->setYyyymm(QStringLiteral("202603"));
        screen.queryWeeks();
        screen.showDetail();
        QCOMPARE(screen.weeks().recordCount(), 1);
        QCOMPARE(screen.days().recordCount(), 1);
        const QStringList titles = shownTitles(screen.dgWday());
        const QString worker = screen.lblWorker()->text();
        QVERIFY(worker.startsWith(QStringLiteral("홍길동")));
        const QString failed = QStringLiteral("주간 근무시간 조회 실패\n") +
                               ui::kMsgOutageUnreachable + "\n" + ui::kMsgOutageKept;

        m_msg.clear();
        m_stack->stopApp();
        screen.queryWeeks();
        screen.showDetail();
        m_stack->startApp();
        QCOMPARE(m_msg.texts, (QStringList{failed, failed}));
        QCOMPARE(screen.weeks().recordCount(), 1);
        QCOMPARE(shownTitles(screen.dgWday()), titles);
        QCOMPARE(screen.days().recordCount(), 1);
        QCOMPARE(screen.lblWorker()->text(), worker);
        main->close();
    }
};

QTEST_MAIN(WeekTimeTest)
#include "test_nmib_week_time.moc"

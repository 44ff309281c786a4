// "월별 일일 출/퇴근인원" against the real servers: the wall calendar of
// March 2026 (the 1st a Sunday) and the day counts of one site.
#include <QtTest>

#include "common/globals.h"
#include "month_sheet_member.h"
#include "monthly/nmi_b_mon.h"
#include "monthly/nmi_b_moncnt.h"

using namespace pomini;
using monthly::TfrmNMIBMoncnt;

class NmiBMoncntTest : public clienttest::MonthSheetMemberTest {
    Q_OBJECT

    std::unique_ptr<app::TfrmMain> m_main;

    // Opens the screen through the main window and sets it to March 2026: the year-month is first
    // set to 202602, then the month control is set to 3, leaving the year at 2026. Returns nullptr
    // when the screen could not be opened, and every caller checks that with QVERIFY.
    TfrmNMIBMoncnt* openMarch() {
        auto* screen =
            clienttest::openScreen<TfrmNMIBMoncnt>(*m_main, QStringLiteral("TfrmNMIBMoncnt"));
        if (!screen) return nullptr;
        screen->yearMonth()->setYyyymm(QStringLiteral("202602"));
        screen->yearMonth()->month()->setValue(3);
        return screen;
    }

private slots:
    // The order matters: the test environment starts, the March rows are seeded, and only then
    // does the login create the main window that every test opens its screen from.
    void initTestCase() {
        startMonthTests();
        seedMarch();
        m_main = login();
        QVERIFY(m_main);
    }
    // The main window is released before the test environment it talks to is stopped.
    void cleanupTestCase() {
        m_main.reset();
        stopMonthTests();
    }

    void marchCalendarAndDayCounts() {
        TfrmNMIBMoncnt* screen = openMarch();
        QVERIFY(screen);
        // The message log is cleared so the next comparison sees only the message from this click.
        m_msg.clear();
        // Without a site there is nothing to count.
        screen->picker()->setFilter(ui::SiteFilter::Closed);
        QTest::mouseClick(screen->btnQuery(), Qt::LeftButton);
        QCOMPARE(m_msg.texts, QStringList{monthly::kMsgAddSiteFirst});
        screen->picker()->setFilter(ui::SiteFilter::InProgress);
        // After switching back to in-progress sites, load refills the picker so the seeded site
        // can be located and made current before the query.
        screen->load();
        QVERIFY(screen->picker()->sites().locate(QStringLiteral("scode"),
                                                 {QString::fromLatin1(kSite)}));
        QTest::mouseClick(screen->btnQuery(), Qt::LeftButton);

        // Five week rows: the 1st opens the first row, the 31st (a Tuesday) ends the fifth.
        QCOMPARE(screen->weekRows(), 5);
        // cell takes (weekday, week) with weekday 1 as Sunday, so the 1st sits at (1, 1) and the
        // 31st, a Tuesday, at (3, 5).
        QCOMPARE(screen->cell(1, 1)->caption(), QStringLiteral("03/01"));
        QCOMPARE(screen->cell(3, 5)->caption(), QStringLiteral("03/31"));
        // In every weekday column the first week is shown, the fifth week only for Sunday to
        // Tuesday (the 29th to the 31st), and the sixth week is hidden.
        for (int h = 1; h <= 7; ++h) {
            QVERIFY(screen->cell(h, 1)->isVisible());
            QCOMPARE(screen->cell(h, 5)->isVisible(), h <= 3);
            QVERIFY(!screen->cell(h, 6)->isVisible());
        }

        // weekday and week locate the cell as cell() does; in and out are the exact UTF-8 label
        // texts, where an empty string means a blank label.
        struct Expect {
            int weekday, week;
            const char* in;
            const char* out;
        };
        const Expect expects[] = {
            {3, 1, "출근 : 3", "퇴근 : 2"},  // the 3rd: three arrivals, two departures
            {2, 1, "출근 : 1", "퇴근 : 1"},  // the 2nd
            {3, 5, "출근 : 1", "퇴근 : 1"},  // the 31st
            {4, 1, "", ""},                  // the 4th: nobody
        };
        // Every checked cell must also have blank late and absence labels.
        for (const Expect& e : expects) {
            const monthly::CalendarDayCell* c = screen->cell(e.weekday, e.week);
            QCOMPARE(c->lblIn()->text(), QString::fromUtf8(e.in));
            QCOMPARE(c->lblOut()->text(), QString::fromUtf8(e.out));
            QVERIFY(c->lblLate()->text().isEmpty() && c->lblAbs()->text().isEmpty());
        }
        shot(screen, QStringLiteral("nmi_b_moncnt"));

        // Another month empties the counts until the next query.
        screen->yearMonth()->month()->setValue(4);
        // The 3rd's cell had three arrivals before the change, so an empty label shows that the
        // change cleared it.
        QVERIFY(screen->cell(3, 1)->lblIn()->text().isEmpty());
        screen->closeScreen();
        // QTRY_VERIFY polls until no form of that name is found.
        QTRY_VERIFY(!ui::foFormByName(QStringLiteral("frmNMIBMoncnt")));
    }

    void siteBoundUserHasNoSitePanel() {
        // A site-bound user (gHyunchk set, gsScode the test site) gets no site panel, a 600-wide
        // screen, and counts for that site without picking it.
        ui::globals().gHyunchk = true;
        ui::globals().gsScode = QString::fromLatin1(kSite);
        TfrmNMIBMoncnt* screen = openMarch();
        QVERIFY(screen);
        QVERIFY(!screen->pnlLeft()->isVisible());
        QCOMPARE(screen->width(), 600);
        QTest::mouseClick(screen->btnQuery(), Qt::LeftButton);
        QCOMPARE(screen->cell(3, 1)->lblIn()->text(), QStringLiteral("출근 : 3"));
        shot(screen, QStringLiteral("nmi_b_moncnt_site_bound"));
        // The globals are reset before closing so the next test does not start as a site-bound
        // user.
        ui::globals().gHyunchk = false;
        ui::globals().gsScode.clear();
        screen->closeScreen();
        QTRY_VERIFY(!ui::foFormByName(QStringLiteral("frmNMIBMoncnt")));
    }

    // With the server gone "조회" says what failed and why, and the calendar
    // keeps the counts it showed.
    void queryThroughAnOutage() {
        // A good query first, so the cells hold counts that the outage must leave untouched.
        TfrmNMIBMoncnt* screen = openMarch();
        QVERIFY(screen);
        QVERIFY(screen->picker()->sites().locate(QStringLiteral("scode"),
                                                 {QString::fromLatin1(kSite)}));
        QTest::mouseClick(screen->btnQuery(), Qt::LeftButton);
        QCOMPARE(screen->cell(3, 1)->lblIn()->text(), QStringLiteral("출근 : 3"));

        m_msg.clear();
        // The app server is stopped only around the one click and restarted before the checks, so
        // it is running again for the later tests and teardown.
        m_stack->stopApp();
        QTest::mouseClick(screen->btnQuery(), Qt::LeftButton);
        m_stack->startApp();
        // The message has three lines: the screen's failure text, the unreachable reason, and the
        // note that the shown data is kept; its caption is the screen's title.
        QCOMPARE(m_msg.texts, QStringList{monthly::kMsgDayCountsFailed + "\n" +
                                          ui::kMsgOutageUnreachable + "\n" + ui::kMsgOutageKept});
        QCOMPARE(m_msg.captions, QStringList{screen->windowTitle()});
        QCOMPARE(screen->cell(3, 1)->lblIn()->text(), QStringLiteral("출근 : 3"));
        QCOMPARE(screen->cell(3, 1)->lblOut()->text(), QStringLiteral("퇴근 : 2"));
        QCOMPARE(screen->cell(3, 5)->caption(), QStringLiteral("03/31"));
        screen->closeScreen();
        QTRY_VERIFY(!ui::foFormByName(QStringLiteral("frmNMIBMoncnt")));
    }
};

QTEST_MAIN(NmiBMoncntTest)
#include "test_nmi_b_moncnt.moc"

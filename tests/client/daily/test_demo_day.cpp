// The daily screens on the demo company's data, as `./run demo` shows them:
// the demo seed of pomini-tool, then one recent day of the first site through
// the five daily screens, each listing the day's workers without a message.
#include <QRegularExpression>
#include <QtTest>

#include "daily/nmib_wday.h"
#include "daily/nmib_wday_state.h"
#include "daily/nmib_wmemo.h"
#include "daily/nmib_write.h"
#include "db/connection.h"
#include "db/roles.h"
#include "fixtures/pg_env.h"
#include "screen_kit.h"
#include "workers/nmi_mi_card.h"

using namespace pomini;

namespace {

// Site code used twice: each screen's site picker locates it, and the terminal-read query below
// filters on it.
constexpr const char* kSite = "000001";

// Path of the admin tool, fixed at build time by a macro. Both tool runs in this file, the seed
// and the fallback simulation, go through it.
const QString kTool = QStringLiteral(POMINI_TOOL_PATH);

}  // namespace

// Logs in once and keeps that main window for every test. Each test opens one screen on the chosen
// site, queries m_day, requires at least five rows and no message box, then saves a screenshot and
// closes the screen.
class DemoDayTest : public clienttest::ScreenTest {
    Q_OBJECT

private:
    // Owns the logged-in main window. cleanupTestCase resets it before calling stopScreenTests.
    std::unique_ptr<app::TfrmMain> m_main;
    // The one day every screen queries, chosen in initTestCase.
    QDate m_day;

    // Messages are cleared before the screen opens, so a test's later empty-message check sees
    // only what this screen raised. A screen that fails to open and a site that cannot be located
    // both give nullptr, so the caller's QVERIFY(s) covers both failures.
    template <typename Screen>
    Screen* open(const char* className) {
        m_msg.clear();
        auto* s = clienttest::openScreen<Screen>(*m_main, QString::fromLatin1(className));
        if (s &&
            !s->picker()->sites().locate(QStringLiteral("scode"), {QString::fromLatin1(kSite)}))
            return nullptr;
        return s;
    }

private slots:
    // Seeding runs with --reset and seven days. After that the day is picked from the terminal
    // database, and only then does the login happen.
    void initTestCase() {
        startScreenTests();
        const clienttest::ToolRun seeded = clienttest::runAdminTool(
            kTool, {QStringLiteral("demo"), QStringLiteral("seed"), QStringLiteral("--reset"),
                    QStringLiteral("--days"), QStringLiteral("7")});
        // A nonzero exit fails the test and shows the tool's whole output as the failure text.
        QVERIFY2(seeded.code == 0, qPrintable(seeded.output));
        // The busiest recent day before today of the site's reads; else one
        // made three days ago.
        testing::PgEnv env;
        // Connects as admin straight to the terminal database rather than through the client.
        db::Connection term(env.adminDsn(), {{"dbname", db::kTermDb}});
        // YYYYMMDD strings have a fixed width, so comparing them as strings orders them like
        // dates. The query keeps days before today that have at least five reads, then takes the
        // day with the most reads. Ties go to the later day: if two days both have 12 reads, the
        // more recent one wins.
        const db::Result latest = term.exec(
            "select plinal from plrfin where member_mid = 'DEMO' and pliscode = $1 "
            "and plinal < to_char(localtimestamp, 'YYYYMMDD') group by plinal "
            "having count(*) >= 5 order by count(*) desc, plinal desc limit 1",
            {kSite});
        // With no row the text is empty, so the QDate is invalid and the fallback below runs.
        m_day = QDate::fromString(
            QString::fromStdString(latest.rows() ? latest.text(0, 0) : std::string()),
            QStringLiteral("yyyyMMdd"));
        if (!m_day.isValid()) {
            // The fallback simulates reads for exactly one day, because --from and --to are the
            // same. Each screen's test still checks that this day yields five rows.
            m_day = QDate::currentDate().addDays(-3);
            const QString d = m_day.toString(QStringLiteral("yyyyMMdd"));
            const clienttest::ToolRun reads = clienttest::runAdminTool(
                kTool,
                {QStringLiteral("terminal"), QStringLiteral("simulate"), QStringLiteral("--member"),
                 QStringLiteral("DEMO"), QStringLiteral("--site"), QString::fromLatin1(kSite),
                 QStringLiteral("--from"), d, QStringLiteral("--to"), d});
            QVERIFY2(reads.code == 0, qPrintable(reads.output));
        }
        clienttest::LoginSteps steps;
        // At this window size the photo-card screen is expected to show six cards.
        // photosAndUnregisteredCards checks that count.
        steps.size = QSize(1700, 900);
        // Any message box raised during login is collected in m_msg.
        m_main = clienttest::loginMain(m_stack->config(), m_msg,
                                       {QStringLiteral("DEMO"), QStringLiteral("demo1234"),
                                        QStringLiteral("ADMIN"), QStringLiteral("admin1234")},
                                       steps);
        QVERIFY(m_main);
    }
    void cleanupTestCase() {
        m_main.reset();
        stopScreenTests();
    }

    void workingTimes() {
        auto* s = open<daily::TfrmNMIBWrite>("TfrmNMIBWrite");
        QVERIFY(s);
        s->dtpDate()->setDate(m_day);
        s->queryDay();
        // On failure the collected messages are printed, so a query error reported in a message
        // box appears in the test log.
        QVERIFY2(s->list().recordCount() >= 5, qPrintable(m_msg.texts.join(QLatin1Char('\n'))));
        QVERIFY2(m_msg.texts.isEmpty(), qPrintable(m_msg.texts.join(QLatin1Char('\n'))));
        shot(s, QStringLiteral("demo_nmib_write"));
        s->closeScreen();
    }

    void dayState() {
        auto* s = open<daily::TfrmNMIBWDayState>("TfrmNMIBWDayState");
        QVERIFY(s);
        s->dtpDate()->setDate(m_day);
        s->queryDay();
        QVERIFY(s->list().recordCount() >= 5);
        QVERIFY2(m_msg.texts.isEmpty(), qPrintable(m_msg.texts.join(QLatin1Char('\n'))));
        shot(s, QStringLiteral("demo_nmib_wday_state"));
        s->closeScreen();
    }

    // The photo cards show the terminal's photos; the unregistered-card
    // screen opens beside them.
    void photosAndUnregisteredCards() {
        // The date goes in through setWorkDate and the query through query(), not through dtpDate
        // and queryDay as on the other screens.
        auto* s = open<daily::TfrmNmIBWDay>("TfrmNmIBWDay");
        QVERIFY(s);
        s->setWorkDate(m_day);
        s->query();
        QVERIFY(s->list().recordCount() >= 5);
        // The first card's in-read must carry a photo from the seeded or simulated terminal data.
        QVERIFY(s->card(0).in->hasPhoto());
        QVERIFY2(m_msg.texts.isEmpty(), qPrintable(m_msg.texts.join(QLatin1Char('\n'))));
        shot(s, QStringLiteral("demo_nmib_wday"));
        // A narrower window shows fewer cards side by side, never overlapping.
        QCOMPARE(s->cardsShown(), 6);
        // The frame, not the screen itself, is resized, because the frame is what the main window
        // lays out.
        QWidget* frame = s->parentWidget();  // the screen's window in the main window
        frame->resize(1100, frame->height());
        // Relayout happens through events, so QTRY_VERIFY polls until the card count drops.
        QTRY_VERIFY(s->cardsShown() < 6);
        QVERIFY(s->cardsShown() >= 1);
        QTest::qWait(50);  // the strip's layout places the cards left
        // Checks each adjacent pair. A right edge strictly left of the next card's left edge means
        // the cards are ordered left to right with no overlap.
        for (int i = 0; i + 1 < s->cardsShown(); ++i) {
            QVERIFY(s->card(i).panel->isVisible());
            QVERIFY(s->card(i).panel->geometry().right() < s->card(i + 1).panel->geometry().left());
        }
        // The count has dropped below six, so index cardsShown stays within the six card widgets,
        // and the first card past the visible ones must be hidden.
        QVERIFY(!s->card(s->cardsShown()).panel->isVisible());
        // The position label reads "1/N", with N the record count, because the list stays on its
        // first record.
        QCOMPARE(s->position()->text(), QStringLiteral("1/%1").arg(s->list().recordCount()));
        workers::TfrmNMIMiCard* mi = s->openUnregistered();
        QVERIFY(mi);
        mi->load();
        // Its list has reads exactly when the button counts unregistered cards.
        const bool counted = !s->unregisteredButton()->text().contains(
            QRegularExpression(QStringLiteral("\\s0 개$")));
        QCOMPARE(mi->reads().recordCount() > 0, counted);
        QVERIFY2(m_msg.texts.isEmpty(), qPrintable(m_msg.texts.join(QLatin1Char('\n'))));
        shot(mi, QStringLiteral("demo_nmi_mi_card"));
        mi->closeScreen();
        s->closeScreen();
    }

    void workReport() {
        auto* s = open<daily::TfrmNMIBWMemo>("TfrmNMIBWMemo");
        QVERIFY(s);
        s->setWorkDate(m_day);
        s->query();
        // The heads list must have at least one row for the day.
        QVERIFY(s->heads().recordCount() >= 1);
        QVERIFY(s->workers().recordCount() >= 1);  // of the chosen trade
        QVERIFY2(m_msg.texts.isEmpty(), qPrintable(m_msg.texts.join(QLatin1Char('\n'))));
        shot(s, QStringLiteral("demo_nmib_wmemo"));
        s->closeScreen();
    }
};

QTEST_MAIN(DemoDayTest)
#include "test_demo_day.moc"

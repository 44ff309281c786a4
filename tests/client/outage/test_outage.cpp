// Saves through an outage, on the site register and on a base code list, with
// real widgets, servers and database: the application server stopped, the
// database stopped under the running servers, and a save stored by the
// database whose answer never reached the client.  Each time the message
// names the save and the cause, the typed values and the row's insert state
// stay, and saving again once the server is back leaves exactly one row.
#include <QDir>
#include <QPainter>
#include <QtTest>

#include "common/base_screen.h"
#include "db/roles.h"
#include "monthly/nmi_b_mon.h"
#include "screen_kit.h"
#include "settings/inp_base.h"
#include "workers/inp_site.h"

using namespace pomini;

using clienttest::openScreen;

namespace {

// Each value names one way a save can fail. `begin()` starts the fault, `end()` undoes it, and
// `cause()` gives the middle line of the failure message the screen must show. `faults()` runs
// each save test once per value.
enum class Fault { AppStopped, DatabaseStopped, AnswerLost };

// Korean text arrives through the input method, as a committed string.
void typeKorean(QLineEdit* edit, const QString& text) {
    // Focus comes first, as it would for a user. The text then arrives as a single committed
    // input-method event rather than as key presses, which is how Korean reaches the edit from an
    // input method.
    edit->setFocus();
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(edit, &commit);
}

}  // namespace

// Registers Fault with the meta-type system so `QTest::addColumn<Fault>` and `QFETCH(Fault, ...)`
// accept it as a data column.
Q_DECLARE_METATYPE(Fault)

class OutageTest : public clienttest::ScreenTest {
    Q_OBJECT

    static constexpr const char* kOutMid = "OUTG";
    // Member and admin passwords of the member that `initTestCase` provisions. `login()` uses the
    // same values, so they must stay in step.
    static constexpr const char* kOutPw = "Outg-Mem1";
    static constexpr const char* kOutAdminPw = "Outg-Adm1";
    // Applies only to the lost-answer fault. It is short enough that the client gives up while the
    // table lock still holds its statement. `end()` restores the configured limit.
    static constexpr int kShortTimeoutMs = 1500;

    // Logs in as ADMIN of the member these tests provisioned, with the main window at 1280×800, so
    // the screenshots have a fixed size.
    std::unique_ptr<app::TfrmMain> login() {
        clienttest::LoginSteps steps;
        steps.size = QSize(1280, 800);
        return clienttest::loginMain(
            m_stack->config(), m_msg,
            {kOutMid, kOutPw, QStringLiteral("ADMIN"), QString::fromLatin1(kOutAdminPw)}, steps);
    }

    // The fault begins.  A lost answer: `table` is locked against writes, so
    // the statement waits past the client's limit and is stored only after the
    // client gave up.
    void begin(Fault fault, app::TfrmMain& main, const char* table) {
        // Each fault is started after the values are typed and before the save, so only the save
        // meets it.
        switch (fault) {
            case Fault::AppStopped:
                // The application server is stopped; the client cannot reach it at all.
                m_stack->stopApp();
                break;
            case Fault::DatabaseStopped:
                // The database stops while the application server keeps running, so the request
                // arrives but cannot be served.
                m_stack->stopDatabase();
                break;
            case Fault::AnswerLost:
                // A separate admin connection to the member database. It opens a transaction and
                // takes a share lock on `table`. In PostgreSQL this blocks inserts, updates and
                // deletes (row exclusive) until the commit in `end()`, while reads still pass.
                m_lock = std::make_unique<db::Connection>(
                    m_stack->env().adminDsn(), db::ConnOverrides{{"dbname", db::kMemberDb}});
                m_lock->exec("begin");
                m_lock->exec(std::string("lock table ") + table + " in share mode");
                // With the short limit, the client stops waiting while the write is blocked. The
                // server keeps the statement and stores it once the lock is released.
                main.servers().sckiTotal().setTimeoutMs(kShortTimeoutMs);
                break;
        }
    }

    // Must be called with the same fault given to `begin()`. For a lost answer it relies on the
    // `m_lock` connection that `begin()` opened.
    void end(Fault fault, app::TfrmMain& main) {
        switch (fault) {
            case Fault::AppStopped:
                m_stack->startApp();
                break;
            case Fault::DatabaseStopped:
                m_stack->startDatabase();
                break;
            case Fault::AnswerLost:
                // The commit releases the lock, and the blocked save then completes on the server.
                // This is why the tests poll for its row with `QTRY_COMPARE` afterwards.
                m_lock->exec("commit");
                m_lock.reset();
                // Puts back the configured timeout so the retry save waits as long as a normal
                // save.
                main.servers().sckiTotal().setTimeoutMs(m_stack->config().timeoutMs);
                break;
        }
    }

    // For a lost answer the client only sees its own limit pass, so the cause it reports is a
    // timeout even though the row was stored.
    static QString cause(Fault fault) {
        switch (fault) {
            case Fault::AppStopped:
                return ui::kMsgOutageUnreachable;
            case Fault::DatabaseStopped:
                return ui::kMsgOutageDbDown;
            case Fault::AnswerLost:
                return ui::kMsgOutageTimedOut;
        }
        // Reached only for a value outside the enum. It gives the function a return on every path.
        return {};
    }

    // Shared data table: three rows, one per fault, used by both save tests through their `_data`
    // slots.
    static void faults() {
        QTest::addColumn<Fault>("fault");
        QTest::newRow("application server stopped") << Fault::AppStopped;
        QTest::newRow("database stopped") << Fault::DatabaseStopped;
        QTest::newRow("answer lost after the commit") << Fault::AnswerLost;
    }

    // The window as the user sees it with the last message box over it.
    void shotWithMessage(QWidget* form, const QString& name) {
        // The message recorded in `m_msg` is built again as a real warning box with the same
        // caption and text, parented to the form, so the screenshot shows it over the window.
        QMessageBox box(QMessageBox::Warning, m_msg.captions.last(), ui::msgDisplayText(m_msg.last()),
                        QMessageBox::Ok, form);
        box.show();
        // Lets the box lay itself out and paint before it is grabbed.
        QApplication::processEvents();
        QPixmap picture = form->window()->grab();
        const QPixmap message = box.grab();
        QPainter painter(&picture);
        // Centres the box on the window grab. For example, a 1280×800 window and a 400×150 box put
        // the box at (440, 325).
        painter.drawPixmap((picture.width() - message.width()) / 2,
                           (picture.height() - message.height()) / 2, message);
        painter.end();
        box.close();
        // Screenshots go to `POMINI_SCREENSHOT_DIR` when it is set. Otherwise they go to
        // `screenshots` under the working directory, which `mkpath` creates if needed.
        QString dir = qEnvironmentVariable("POMINI_SCREENSHOT_DIR");
        if (dir.isEmpty()) dir = QStringLiteral("screenshots");
        QDir().mkpath(dir);
        QVERIFY(picture.save(QDir(dir).filePath(name + QStringLiteral(".png"))));
    }

    // Holds the lock connection only between `begin()` and `end()` of a lost-answer fault.
    // `reset()` closes it.
    std::unique_ptr<db::Connection> m_lock;

private slots:
    void initTestCase() {
        startScreenTests();
        // A member of its own, so the counts these tests make over `member_mid` never include
        // other tests' rows.
        m_stack->provisionMember({kOutMid, kOutPw, kOutAdminPw, "정전시험건설"});
    }
    void cleanupTestCase() { stopScreenTests(); }
    void init() {
        // Empties this member's site register, its time tables, sub-construction rows and code
        // list before every test row. The site test relies on this: the first new code is 000001
        // and the member ends with exactly one site.
        for (const char* t : {"site", "plsitetime", "plsitetime2", "plsitetime3", "pltimetitle"})
            sql(std::string("delete from ") + t + " where member_mid = $1", {kOutMid});
        sql("delete from subconst where site_member_mid = $1", {kOutMid});
        // The customer row with ccode `####` is kept. The count in `codeListRenameAnswerLost`
        // excludes it in the same way.
        sql("delete from customer where member_mid = $1 and ccode <> '####'", {kOutMid});
    }

    void siteSaveThroughOutage_data() { faults(); }
    // One run per fault: type a new site, save into the fault, check that nothing typed was lost,
    // then save again once the fault ends and check for exactly one stored site.
    void siteSaveThroughOutage() {
        QFETCH(Fault, fault);
        const QString name = QStringLiteral("정전현장");
        const QString remark = QStringLiteral("야간 타설");
        auto main = login();
        QVERIFY(main);
        auto* s = openScreen<workers::TfrmInpSite>(*main, "TfrmInpSite");
        QVERIFY(s);
        s->query();
        s->addSite();
        const QString code = s->edit(QStringLiteral("scode"))->text();
        // Holds only because `init()` left this member with no sites.
        QCOMPARE(code, QStringLiteral("000001"));
        typeKorean(s->edit(QStringLiteral("sname")), name);
        typeKorean(s->edit(QStringLiteral("sremark")), remark);

        begin(fault, *main, "site");
        s->saveSite();
        // The failure message has three lines: what failed, the cause for this fault, and the line
        // saying the values were kept.
        QCOMPARE(m_msg.texts, QStringList{workers::kMsgSiteSaveFailed + "\n" + cause(fault) + "\n" +
                                          ui::kMsgOutageKept});
        QCOMPARE(m_msg.captions.last(), s->windowTitle());
        // The screen stays in Insert mode, so the retry inserts again. For a lost answer that
        // insert meets a row already stored, and the retry must still leave one row.
        QCOMPARE(s->mode(), ui::TfrmBaseScreen::Mode::Insert);
        QCOMPARE(s->edit(QStringLiteral("scode"))->text(), code);
        QCOMPARE(s->edit(QStringLiteral("sname"))->text(), name);
        QCOMPARE(s->edit(QStringLiteral("sremark"))->text(), remark);
        // Screenshots are taken only for the two faults that fail at once. The lost-answer run
        // waits out the timeout and takes none.
        if (fault == Fault::AppStopped) shotWithMessage(s, QStringLiteral("site_save_no_server"));
        if (fault == Fault::DatabaseStopped) shotWithMessage(s, QStringLiteral("site_save_db_down"));
        end(fault, *main);

        const db::Params key{kOutMid, code.toStdString()};
        // Only for a lost answer: before the retry, the row must already be in the database,
        // stored after the client gave up. `QTRY_COMPARE` polls because that statement finishes
        // after the lock is released, not at once.
        if (fault == Fault::AnswerLost) {
            // The database stored the row once the lock went; the client never heard.
            QTRY_COMPARE(value("select count(*) from site where member_mid = $1 and scode = $2", key),
                         QStringLiteral("1"));
        }
        m_msg.clear();
        // A successful retry shows no message and leaves the screen in Browse mode on the saved
        // code.
        s->saveSite();
        QCOMPARE(m_msg.texts, QStringList{});
        QCOMPARE(s->mode(), ui::TfrmBaseScreen::Mode::Browse);
        QCOMPARE(s->sites().asString(QStringLiteral("scode")), code);
        // The count is over all of the member's sites, so a second row from the retry would fail
        // it.
        QCOMPARE(value("select count(*) from site where member_mid = $1", {kOutMid}),
                 QStringLiteral("1"));
        QCOMPARE(value("select sname || '/' || sremark from site where member_mid = $1 and "
                       "scode = $2",
                       key),
                 name + "/" + remark);
        // The whole batch, once: the site's sub-construction row came with it.
        QCOMPARE(value("select count(*) from subconst where site_member_mid = $1 and "
                       "site_scode = $2",
                       key),
                 QStringLiteral("1"));
        main->close();
    }

    void codeListSaveThroughOutage_data() { faults(); }
    // Same steps as the site test, on the customer list of the base code screen. Here the lock is
    // on `customer`, and a successful save reports a message.
    void codeListSaveThroughOutage() {
        QFETCH(Fault, fault);
        const QString name = QStringLiteral("정전건설");
        auto main = login();
        QVERIFY(main);
        auto* b = openScreen<settings::TfrmInpBase>(*main, "TfrmInpBase");
        QVERIFY(b);
        settings::CodePanel* c = b->customers();
        c->query();
        c->add();
        // The code of the row that `add()` created, read before the fault so it can be compared
        // after the failure and after the retry.
        const QString code = c->rows().asString(QStringLiteral("ccode"));
        typeKorean(c->nameBox(), name);

        // For a lost answer, the write lock is on the customer table.
        begin(fault, *main, "customer");
        c->save();
        QCOMPARE(m_msg.texts, QStringList{settings::kMsgBaseSaveFailed + "\n" + cause(fault) +
                                          "\n" + ui::kMsgOutageKept});
        // The unsaved new row is still pending after the failure, and the screen stays in Insert
        // mode.
        QVERIFY(c->hasNewRow());
        QCOMPARE(b->mode(), ui::TfrmBaseScreen::Mode::Insert);
        QCOMPARE(c->rows().asString(QStringLiteral("ccode")), code);
        QCOMPARE(c->nameBox()->text(), name);
        if (fault == Fault::AppStopped) shotWithMessage(b, QStringLiteral("code_list_no_server"));
        end(fault, *main);

        // The key is the typed name, because the row stored after a lost answer is looked up by
        // name.
        const db::Params key{kOutMid, name.toStdString()};
        if (fault == Fault::AnswerLost) {
            QTRY_COMPARE(value("select count(*) from customer where member_mid = $1 and cname = $2",
                               key),
                         QStringLiteral("1"));
        }
        m_msg.clear();
        c->save();
        // Unlike the site register, a successful save of the code list is reported with its own
        // message.
        QCOMPARE(m_msg.texts, QStringList{settings::kMsgBaseSaved});
        QVERIFY(!c->hasNewRow());
        QCOMPARE(c->rows().asString(QStringLiteral("cname")), name);
        // All codes stored under the name are joined with commas. One row gives exactly `code`; a
        // duplicate would list two codes and differ.
        QCOMPARE(value("select string_agg(ccode, ',') from customer where member_mid = $1 and "
                       "cname = $2",
                       key),
                 code);
        main->close();
    }

    // The monthly sheet with the database stopped under the running servers:
    // "조회" and the day header's calendar say what failed and why; the sheet
    // stays open (the export asks, it does not send the user to "조회") and
    // no Sunday is claimed as a holiday.
    void monthlySheetWithTheDatabaseStopped() {
        // A site is inserted directly so the site picker has 000001 to select when the screen
        // opens.
        sql("insert into site (member_mid, scode, sname, snuse) values ($1, '000001', '정전현장', "
            "'0')",
            {kOutMid});
        auto main = login();
        QVERIFY(main);
        auto* s = openScreen<monthly::TfrmNMIBMon>(*main, "TfrmNMIBMon");
        QVERIFY(s);
        // Setting 202602 and then moving the month to 3 goes through the month-change path while
        // the database is still up. That path marks 2026-03-01, a Sunday, in red.
        s->yearMonth()->setYyyymm(QStringLiteral("202602"));
        s->yearMonth()->month()->setValue(3);
        QCOMPARE(s->dayHead(1).font, QColor(Qt::red));  // March 1st, a Sunday
        QCOMPARE(s->picker()->scode(), QStringLiteral("000001"));
        QTest::mouseClick(s->btnQuery(), Qt::LeftButton);
        QVERIFY(s->sheet().active());
        // Captured while the database is up, so it can be compared after the failed query.
        const QString status = s->statusText()->text();
        // The shared ending of both failures: the cause for a stopped database, then the line
        // saying what was kept.
        const QString kept = QStringLiteral("\n") + ui::kMsgOutageDbDown + "\n" + ui::kMsgOutageKept;

        m_msg.clear();
        m_stack->stopDatabase();
        QTest::mouseClick(s->btnQuery(), Qt::LeftButton);
        QCOMPARE(m_msg.texts, QStringList{monthly::kMsgSheetFailed + kept});
        // After the failed query the sheet is still open, and its status text is unchanged.
        QVERIFY(s->sheet().active());
        QCOMPARE(s->statusText()->text(), status);
        shotWithMessage(s, QStringLiteral("month_sheet_db_down"));
        m_msg.clear();
        // Moving to April needs the calendar from the database. With the database stopped, this
        // fails with its own message.
        s->yearMonth()->month()->setValue(4);
        QCOMPARE(m_msg.texts, QStringList{monthly::kMsgCalendarFailed + kept});
        // 2026-04-05 is a Sunday. With no calendar read, its header stays black instead of being
        // marked like the Sunday before.
        QCOMPARE(s->dayHead(5).font, QColor(Qt::black));
        // The database is restarted before the window closes, so later tests find it running.
        m_stack->startDatabase();
        main->close();
    }

    // A renamed row whose answer was lost: the retry finds its own code
    // holding the new name and reports the save; the list keeps one row.
    void codeListRenameAnswerLost() {
        // Seeds one customer, code 0001, with the old name, so the test edits a stored row instead
        // of adding one.
        sql("insert into customer (member_mid, ccode, cgubn, cno, cname, cchk) "
            "values ($1, '0001', '0', '0001', '옛이름', '1')",
            {kOutMid});
        auto main = login();
        QVERIFY(main);
        auto* b = openScreen<settings::TfrmInpBase>(*main, "TfrmInpBase");
        QVERIFY(b);
        settings::CodePanel* c = b->customers();
        c->query();
        // Selecting the row, clearing the name and typing a new one puts the screen in Edit mode.
        // The save is then an update, not an insert.
        QVERIFY(c->rows().locate(QStringLiteral("ccode"), {QStringLiteral("0001")}));
        c->nameBox()->clear();
        typeKorean(c->nameBox(), QStringLiteral("새이름"));
        QCOMPARE(b->mode(), ui::TfrmBaseScreen::Mode::Edit);

        begin(Fault::AnswerLost, *main, "customer");
        c->save();
        // Only the number of messages is checked here; their text is checked by the save tests
        // above.
        QCOMPARE(m_msg.texts.size(), 1);
        QCOMPARE(b->mode(), ui::TfrmBaseScreen::Mode::Edit);
        QCOMPARE(c->nameBox()->text(), QStringLiteral("새이름"));
        end(Fault::AnswerLost, *main);
        // Polls until the blocked update has been applied after the lock is released. By then the
        // database already holds the new name.
        QTRY_COMPARE(value("select cname from customer where member_mid = $1 and ccode = '0001'",
                           {kOutMid}),
                     QStringLiteral("새이름"));
        m_msg.clear();
        // The retry sends the same update again. It must report the save, and the member must
        // still have one customer besides the `####` row.
        c->save();
        QCOMPARE(m_msg.texts, QStringList{settings::kMsgBaseSaved});
        QCOMPARE(value("select count(*) from customer where member_mid = $1 and ccode <> '####'",
                       {kOutMid}),
                 QStringLiteral("1"));
        main->close();
    }
};

QTEST_MAIN(OutageTest)
#include "test_outage.moc"

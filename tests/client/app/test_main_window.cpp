// The main window: the menu by user, opening screens, the holiday guard, the
// operator notices and usage log, the version check, the logout and the end
// of a session, run against real servers and the test database.
#include <QLabel>
#include <QMdiSubWindow>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include "client_member_test.h"
#include "common/forms.h"
#include "common/globals.h"
#include "common/msgbox.h"
#include "remote/remote_sql.h"
#include "session/auth_file.h"
#include "session/usage_log.h"

using namespace pomini;

using clienttest::kMid;
using clienttest::ProbeScreen;

// Each slot runs against real servers and the test database. m_msg collects the texts and captions
// of message boxes and answers them from its answers list.
class FrmMainTest : public clienttest::ClientMemberTest {
    Q_OBJECT

private slots:
    // Starts the shared servers before the first slot; cleanupTestCase stops them after the last.
    void initTestCase() { startScreenTests(); }
    void cleanupTestCase() { stopScreenTests(); }

    // Closing the window logs out: the server row loses its auth key and gets pustate 1, and the
    // local auth file keeps no USER keys.
    void logoutClearsTheKeys() {
        auto main = mainAs(QStringLiteral("HEADU"), QString::fromLatin1(clienttest::kUserPw));
        QVERIFY(main);
        main->close();
        QCOMPARE(value("select coalesce(puauthkey, '') || '/' || pustate from puser "
                       "where member_mid = $1 and puid = 'HEADU'",
                       {kMid}),
                 QStringLiteral("/1"));
        session::AuthFile file(session::AuthFile::defaultPath());
        QVERIFY(file.keys(QStringLiteral("USER")).isEmpty());
    }

    // Columns: user id, password, the expected items of section 2, and whether the site name label
    // shows.
    void menuByUser_data() {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("pw");
        QTest::addColumn<QStringList>("totals");
        QTest::addColumn<bool>("siteShown");
        // The two items every user gets under section 2. Head-office users and the administrator
        // get three per-site totals more.
        const QStringList two{"일용노무비명세서", "현장 기간별 조회"};
        QTest::newRow("site-bound user")
            << "SITEU" << QString::fromLatin1(clienttest::kUserPw) << two << true;
        QTest::newRow("head-office user")
            << "HEADU" << QString::fromLatin1(clienttest::kUserPw)
            << two + QStringList{"현장별 일집계 조회", "현장별 월집계 조회", "현장별 연집계 조회"}
            << false;
        QTest::newRow("administrator")
            << "ADMIN" << QString::fromLatin1(clienttest::kAdminPw)
            << two + QStringList{"현장별 일집계 조회", "현장별 월집계 조회", "현장별 연집계 조회"}
            << false;
    }

    // The six sections are the same for every user. Only section 2 and the site label change by
    // user.
    void menuByUser() {
        QFETCH(QString, uid);
        QFETCH(QString, pw);
        QFETCH(QStringList, totals);
        QFETCH(bool, siteShown);
        auto main = mainAs(uid, pw);
        QVERIFY(main);
        QTreeWidget* menu = main->sectionListBox();
        QStringList sections;
        for (int i = 0; i < menu->topLevelItemCount(); ++i)
            sections << menu->topLevelItem(i)->text(0);
        QCOMPARE(sections, (QStringList{" 근로자관리", " 출/퇴근 사진", " 집계/조회", " 얼굴인식",
                                        " 기초/설정", " 프로그램 종료"}));
        QCOMPARE(main->subItems(2), totals);
        // Section 1 has nine items for each of the three users.
        QCOMPARE(main->subItems(1).size(), 9);
        QCOMPARE(main->subItems(4),
                 (QStringList{"현장관리", "기초관리", "기본설정", "회원정보", "사용자정보"}));
        // The quit section stays folded.
        QVERIFY(!menu->topLevelItem(5)->isExpanded());
        QCOMPARE(main->findChild<QLabel*>(QStringLiteral("lblSname"))->isVisible(), siteShown);
        // Only the administrator's login leaves a message, and it is the first text recorded.
        if (uid == QLatin1String("ADMIN")) {
            QCOMPARE(m_msg.texts.value(0), QStringLiteral("관리자로 로그인 하였습니다."));
        }
        // "닫기" hides the column, "메뉴보기" brings it back.
        main->setMenuVisible(false);
        QVERIFY(!main->menuVisible());
        main->setMenuVisible(true);
        QVERIFY(main->menuVisible());
        main->close();
    }

    // A version-check hook that returns false makes firstShow return false, which tells the caller
    // to stop the program.
    void versionCheckCanStopTheProgram() {
        resetSession();
        app::TfrmMain main(m_stack->config());
        session::TfrmMemlogin dialog(main.servers());
        QCOMPARE(
            login(dialog, QString::fromLatin1(kMid), QString::fromLatin1(clienttest::kMemberPw),
                  QStringLiteral("HEADU"), QString::fromLatin1(clienttest::kUserPw)),
            int(QDialog::Accepted));
        main.afterLogin(false);
        // The hook is static on TfrmMain, so it is cleared right after firstShow. Left set, it
        // would stop every window that later tests open.
        app::TfrmMain::setVersionCheck([](app::TfrmMain&) { return false; });
        const bool goOn = main.firstShow();
        app::TfrmMain::setVersionCheck({});
        QVERIFY(!goOn);
        // Ended without the logout clean-up: the key stays on the server.
        main.close();
        QCOMPARE(
            value("select puauthkey from puser where member_mid = $1 and puid = 'HEADU'", {kMid}),
            ui::globals().gsAuthKey);
    }

    // A second pRunApp for a screen that is already open returns the same widget and restores it,
    // rather than building another.
    void runAppBringsOpenScreenForward() {
        auto main = mainAs(QStringLiteral("HEADU"), QString::fromLatin1(clienttest::kUserPw));
        QVERIFY(main);
        // created counts ProbeScreen constructions; resetting it makes the checks below count only
        // this slot.
        ProbeScreen::created = 0;
        const int windowsBefore = main->mdiArea()->subWindowList().size();
        const auto create = [](QWidget* parent) -> QWidget* { return new ProbeScreen(parent); };
        QWidget* first = ui::pRunApp(create, QStringLiteral("frmProbe"), QStringLiteral("시험"));
        QVERIFY(first);
        QCOMPARE(ProbeScreen::created, 1);
        QVERIFY(!ui::loadingWindow() || !ui::loadingWindow()->isVisible());
        QMdiSubWindow* sub = ui::subWindowOf(first);
        QVERIFY(sub);
        // A new screen opens at 100,50 in the work area.
        QCOMPARE(sub->pos(), QPoint(100, 50));
        sub->showMinimized();
        // The class name differs only in case and still finds the open screen.
        QWidget* again = ui::pRunApp(create, QStringLiteral("FRMPROBE"), QStringLiteral("시험"));
        QCOMPARE(again, first);
        QCOMPARE(ProbeScreen::created, 1);
        QVERIFY(!sub->isMinimized());
        // Both calls together add just one sub-window.
        QCOMPARE(main->mdiArea()->subWindowList().size(), windowsBefore + 1);
        main->close();
    }

    // A screen that is not registered yet answers its menu item with a message, "<caption> 화면은 준비
    // 중입니다.".
    void menuItemsThatAreNotBuiltSayPreparing() {
        auto main = mainAs(QStringLiteral("SITEU"), QString::fromLatin1(clienttest::kUserPw));
        QVERIFY(main);
        // A year with holidays, so that the menu's holiday check stays quiet.
        const std::string january = ui::globals().gsDate.left(4).toStdString() + "01";
        m_stack->admin("pomini_member", "insert into plday (member_mid, bdyyyymm) values ($1, $2)",
                       {kMid, january});
        // The first of these menu items whose screen is not registered yet.
        const char* const unbuilt[][2] = {{"TfrmNMIBWDayState", "일일 출/퇴근 현황"},
                                          {"TfrmNmIBWDay", "일일 출/퇴근 사진"},
                                          {"TfrmNMIBWrite", "일일 근무시간 관리"},
                                          {"TfrmNMIBWMemo", "일일 출/퇴근 작업일보"},
                                          {"TfrmNMIWMonS", "현장 기간별 조회"}};
        // Takes the first candidate in order that has no registered screen.
        QString className, caption;
        for (const auto& u : unbuilt) {
            if (!ui::findScreen(QString::fromLatin1(u[0]))) {
                className = QString::fromLatin1(u[0]);
                caption = QString::fromUtf8(u[1]);
                break;
            }
        }
        // If every candidate is registered, the plday row is removed and the window closed before
        // QSKIP, which leaves the slot at once.
        if (className.isEmpty()) {
            m_stack->admin("pomini_member", "delete from plday where member_mid = $1", {kMid});
            main->close();
            QSKIP("every candidate screen is built");
        }
        m_msg.clear();
        main->openScreen(className);
        // The plday row goes before the compare, since a failing QCOMPARE returns from the slot
        // and would leave it behind.
        m_stack->admin("pomini_member", "delete from plday where member_mid = $1", {kMid});
        QCOMPARE(m_msg.texts, QStringList{caption + QStringLiteral(" 화면은 준비 중입니다.")});
        main->close();
    }

    // With no plday rows for the member, a daily screen shows the holiday message. Once January of
    // the current year is set, the holiday message is no longer among the texts.
    void holidayGuard() {
        auto main = mainAs(QStringLiteral("SITEU"), QString::fromLatin1(clienttest::kUserPw));
        QVERIFY(main);
        const std::string january = ui::globals().gsDate.left(4).toStdString() + "01";
        m_stack->admin("pomini_member", "delete from plday where member_mid = $1", {kMid});
        m_msg.clear();
        main->openScreen(QStringLiteral("TfrmNMIBWDayState"));
        QCOMPARE(m_msg.texts.value(0),
                 QStringLiteral("기초/설정 - 기본설정의 휴일 지정작업을 진행하신 후 사용하세요."));
        m_stack->admin("pomini_member", "insert into plday (member_mid, bdyyyymm) values ($1, $2)",
                       {kMid, january});
        m_msg.clear();
        main->openScreen(QStringLiteral("TfrmNMIWMonS"));
        QVERIFY(!m_msg.texts.contains(app::kMsgHoliday));
        m_stack->admin("pomini_member", "delete from plday where member_mid = $1", {kMid});
        main->close();
    }

    void quitSectionAsks() {
        auto main = mainAs(QStringLiteral("HEADU"), QString::fromLatin1(clienttest::kUserPw));
        QVERIFY(main);
        m_msg.clear();
        // The first time, the quit question is answered No and the window must stay visible.
        m_msg.answers = {QMessageBox::No};
        main->sectionClicked(5);
        QCOMPARE(m_msg.texts, QStringList{"작업을 종료하시겠습니까?"});
        QCOMPARE(m_msg.captions, QStringList{"종료"});
        QVERIFY(main->isVisible());
        m_msg.answers = {QMessageBox::Yes};
        main->sectionClicked(5);
        QVERIFY(!main->isVisible());
    }

    // On Windows, the joined workgroup is logged, or the user domain when the join is empty. On
    // other systems nothing is logged, whatever the domain.
    void usageLogWorkgroup() {
        const struct {
            bool windows;
            const char* joined;
            const char* userDomain;
            const char* logged;
        } cases[] = {
            {true, "WORKGROUP", "PC-07", "WORKGROUP"},
            {true, "CORP", "CORP", "CORP"},
            {true, "", "PC-07", "PC-07"},  // the join could not be read
            {false, "", "example.co.kr", ""},
        };
        for (const auto& c : cases) {
            QCOMPARE(session::logWorkgroup(c.windows, QString::fromLatin1(c.joined),
                                           QString::fromLatin1(c.userDomain)),
                     QString::fromLatin1(c.logged));
        }
#ifndef Q_OS_WIN
        // Whatever DNS domain the test machine has, none is logged.
        QCOMPARE(session::collectUsageValues(QString()).logworkgroup, QString());
#endif
    }

    // Notice 91 runs from yesterday to today and must show. Notice 92 ended yesterday and must
    // not. Notice 93 is current but marked in noticechk for HEADU, so it stays hidden.
    void operatorNoticesAndUsageLog() {
        const std::string today = ui::fsToday().toStdString();
        const std::string yesterday =
            QDate::currentDate().addDays(-1).toString("yyyyMMdd").toStdString();
        m_stack->admin("pomini_base", "delete from notice where ntno in ('91', '92', '93')");
        const char* insert =
            "insert into notice (program_prgcode, ntdate, ntno, ntedate, ntdesc, ntdesc1, "
            "ntupgrade) values ('00', $1, $2, $3, $4, $5, '')";
        m_stack->admin("pomini_base", insert,
                       {yesterday, "91", today, "서비스 점검 안내", "오늘 밤 점검합니다."});
        m_stack->admin("pomini_base", insert, {yesterday, "92", yesterday, "지난 공지", "끝남"});
        m_stack->admin("pomini_base", insert, {yesterday, "93", today, "숨긴 공지", "보이지 않음"});
        m_stack->admin(
            "pomini_member",
            "insert into noticechk (program_prgcode, ntdate, ntno, ntedate, nmid, nuser) "
            "values ('00', $1, '93', $2, $3, 'HEADU') on conflict do nothing",
            {yesterday, today, kMid});

        // The external-address page answers from this process.
        QTcpServer page;
        // Listens on a free local port. Each request gets one HTTP reply whose body is the
        // address, 11 bytes as Content-Length says.
        QVERIFY(page.listen(QHostAddress::LocalHost));
        connect(&page, &QTcpServer::newConnection, &page, [&page] {
            QTcpSocket* s = page.nextPendingConnection();
            connect(s, &QTcpSocket::readyRead, s, [s] {
                s->readAll();
                s->write(
                    "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 11\r\n"
                    "Connection: close\r\n\r\n203.0.113.9");
                s->disconnectFromHost();
            });
        });
        // Usage rows counted before login, so that exactly one new row can be checked afterwards.
        const long long before = std::stoll(
            m_stack
                ->admin("pomini_base", "select count(*) from logdataip where logmid = $1", {kMid})
                .text(0, 0));

        resetSession();
        remote::ClientConfig config = m_stack->config();
        // Points the external-address lookup at this process's server, so the logged address must
        // be 203.0.113.9.
        config.externalIpUrl = QStringLiteral("http://127.0.0.1:%1/ip").arg(page.serverPort());
        app::TfrmMain main(config);
        session::TfrmMemlogin dialog(main.servers());
        QCOMPARE(
            login(dialog, QString::fromLatin1(kMid), QString::fromLatin1(clienttest::kMemberPw),
                  QStringLiteral("HEADU"), QString::fromLatin1(clienttest::kUserPw)),
            int(QDialog::Accepted));
        main.afterLogin(false);
        main.firstShow();
        main.resize(1100, 700);
        main.show();

        QVERIFY(main.pnlNotice()->isVisible());
        const QString text = main.reNotice()->toPlainText();
        QVERIFY(text.contains(QStringLiteral("서비스 점검 안내")));
        QVERIFY(!text.contains(QStringLiteral("지난 공지")));
        QVERIFY(!text.contains(QStringLiteral("숨긴 공지")));
        // The date label is built from the shown notice's ntdate, yesterday, split into year,
        // month and day.
        QCOMPARE(main.lblNoticeDate()->text(),
                 QStringLiteral("★ %1년 %2월 %3일 ★")
                     .arg(QString::fromStdString(yesterday.substr(0, 4)),
                          QString::fromStdString(yesterday.substr(4, 2)),
                          QString::fromStdString(yesterday.substr(6, 2))));
        // A head-office user with notices: the face section folds away.
        QVERIFY(!main.sectionListBox()->topLevelItem(3)->isExpanded());
        shot(&main, QStringLiteral("main_window"));
        // toggleNotice folds the panel down to its 26-pixel bar, and a second call restores 199.
        main.toggleNotice();
        QCOMPARE(main.pnlNotice()->height(), 26);
        main.toggleNotice();
        QCOMPARE(main.pnlNotice()->height(), 199);

        // count(*) over () returns the total row count next to the newest row, so one query checks
        // both.
        const db::Result log = m_stack->admin(
            "pomini_base",
            "select loguid, logexip, logdate, logcomname, count(*) over () from logdataip "
            "where logmid = $1 order by logid desc limit 1",
            {kMid});
        QCOMPARE(std::stoll(log.text(0, 4)), before + 1);
        QCOMPARE(log.text(0, 0), std::string("HEADU"));
        QCOMPARE(log.text(0, 1), std::string("203.0.113.9"));
        // The logged date equals the session date.
        QCOMPARE(QString::fromStdString(log.text(0, 2)), ui::globals().gsDate);
        QVERIFY(!log.text(0, 3).empty());
        main.close();
        m_stack->admin("pomini_base", "delete from notice where ntno in ('91', '92', '93')");
    }

    // checkSession passes while the app server runs. After the server stops, bringing the window
    // back with a click runs the check, which ends the session.
    void sessionCheckWhenTheServerStops() {
        auto main = mainAs(QStringLiteral("HEADU"), QString::fromLatin1(clienttest::kUserPw));
        QVERIFY(main);
        QVERIFY(main->checkSession());
        m_msg.clear();
        m_stack->stopApp();
        // The user comes back to the window with a click.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        QTest::mouseClick(main->mdiArea()->viewport(), Qt::LeftButton);
        QTRY_VERIFY(!m_msg.texts.isEmpty());
        // The server restarts before the compares, so a failing compare does not leave later slots
        // without it.
        m_stack->startApp();
        QCOMPARE(m_msg.texts, QStringList{app::kMsgSessionEnded});
        QCOMPARE(m_msg.captions, QStringList{"세션종료"});
        // Ending the session hides the main window.
        QVERIFY(!main->isVisible());
    }

    // A token the server refuses (here one it never gave) ends the session with
    // the session-end message, once, and the main window closes.
    void refusedTokenEndsTheSession() {
        auto main = mainAs(QStringLiteral("HEADU"), QString::fromLatin1(clienttest::kUserPw));
        QVERIFY(main);
        m_msg.clear();
        QList<QMessageBox::Icon> icons;
        // Replaces m_msg's handler to also record each box's icon.
        ui::setMsgBoxHandler([&](const ui::MsgBoxRequest& r) {
            m_msg.texts << r.text;
            m_msg.captions << r.caption;
            icons << r.icon;
            return QMessageBox::Ok;
        });
        // Puts m_msg's own handler back when the slot ends, even when a check returns early.
        auto restore = qScopeGuard([this] { m_msg.install(); });
        remote::Connection& app = main->servers().sckiTotal();
        // A token the server never issued, so every request with it is refused.
        app.setToken(QStringLiteral("forged.token"));
        remote::DataSet set;
        QVERIFY(!remote::fbTableOpen(app, set, QStringLiteral("dstpFind1"),
                                     QStringLiteral("select 1 as one")));
        // QTRY_COMPARE waits, since the message can arrive after the call returns.
        QTRY_COMPARE(m_msg.texts, QStringList{session::kMsgSessionEnded});
        QCOMPARE(m_msg.texts.first(),
                 QStringLiteral("연결이 종료되었습니다.\r다시 재접속 하시기 바랍니다."));
        QCOMPARE(m_msg.captions, QStringList{QStringLiteral("세션종료")});
        QCOMPARE(icons, QList<QMessageBox::Icon>{QMessageBox::Critical});
        QTRY_VERIFY(!main->isVisible());
        // A second refused request after the session ended. After 50 ms there is still only one
        // message, so the end is reported once.
        QVERIFY(!remote::fbTableOpen(app, set, QStringLiteral("dstpFind1"),
                                     QStringLiteral("select 1 as one")));
        QTest::qWait(50);
        QCOMPARE(m_msg.texts.size(), 1);
    }
};

// QTEST_MAIN builds the application and runs the private slots, each _data slot feeding the rows
// of its test.
QTEST_MAIN(FrmMainTest)
#include "test_main_window.moc"

// The login window: member and user passwords, the application server's
// backup, the session keys it writes and the remembered boxes, run against
// real servers and the test database.
#include <QDir>
#include <QSettings>
#include <QtTest>

#include "client_member_test.h"
#include "common/globals.h"
#include "remote/remote_sql.h"
#include "session/auth_file.h"
#include "session/frm_memlogin.h"
#include "session/mem_login.h"
#include "session/remembered.h"
#include "session/session_watch.h"

using namespace pomini;

using clienttest::kMid;

// Runs the member/user login dialog against the real servers. Each test begins with
// `resetSession()` and builds its own `Servers` and dialog.
class FrmMemloginTest : public clienttest::ClientMemberTest {
    Q_OBJECT

private:
    // The login slot below hides the helper of the same name.
    using ClientMemberTest::login;

private slots:
    void initTestCase() { startScreenTests(); }
    void cleanupTestCase() { stopScreenTests(); }

    // Each row gives the member ID and password, the user ID and password, whether the dialog is
    // accepted, and for refusals the single expected message and its caption. An empty caption
    // means the box had none.
    void login_data() {
        QTest::addColumn<QString>("mid");
        QTest::addColumn<QString>("mpw");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("upw");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption");
        const QString mid = QString::fromLatin1(kMid);
        const QString mpw = QString::fromLatin1(clienttest::kMemberPw);
        const QString apw = QString::fromLatin1(clienttest::kAdminPw);
        const QString upw = QString::fromLatin1(clienttest::kUserPw);
        QTest::newRow("administrator") << mid << mpw << "ADMIN" << apw << true << ""
                                       << "";
        // Both IDs in lower case are still accepted. The user ID is stored upper-cased, as the
        // accepted branch checks against `uid.toUpper()`.
        QTest::newRow("member id in lower case")
            << mid.toLower() << mpw << "admin" << apw << true << ""
            << "";
        QTest::newRow("program user") << mid << mpw << "headu" << upw << true << ""
                                      << "";
        QTest::newRow("wrong member password")
            << mid << "Cli-Mem2"
            << "ADMIN" << apw << false << "패스워드가 틀립니다.\r\r대/소문자 구별을 하여주십시요"
            << "";
        QTest::newRow("member password case matters")
            << mid << mpw.toLower() << "ADMIN" << apw << false
            << "패스워드가 틀립니다.\r\r대/소문자 구별을 하여주십시요"
            << "";
        QTest::newRow("wrong user password") << mid << mpw << "HEADU"
                                             << "User-Pw2" << false << "사용자 비밀번호가 틀립니다."
                                             << "로그인 오류";
        QTest::newRow("user password case matters")
            << mid << mpw << "HEADU" << upw.toUpper() << false << "사용자 비밀번호가 틀립니다."
            << "로그인 오류";
        // A trailing space is not trimmed away; the password no longer matches.
        QTest::newRow("user password not trimmed")
            << mid << mpw << "HEADU" << upw + " " << false << "사용자 비밀번호가 틀립니다."
            << "로그인 오류";
        QTest::newRow("administrator password case matters")
            << mid << mpw << "ADMIN" << apw.toLower() << false
            << "사용자 아이디 또는 비밀번호가 틀립니다."
            << "로그인 오류";
        QTest::newRow("unknown user")
            << mid << mpw << "NOBODY" << upw << false << "사용자 아이디 또는 비밀번호가 틀립니다."
            << "로그인 오류";
        // The expected text ends with a space and has to match exactly.
        QTest::newRow("user switched off") << mid << mpw << "OFFU" << upw << false
                                           << "OFFU 사용자는 프로그램 사용권한이 없습니다. "
                                           << "사용자 Login";
        QTest::newRow("member that does not exist")
            << "NOSUCH" << mpw << "ADMIN" << apw << false << "회원가입을 하신후 사용해주십시오."
            << "";
    }

    // Each row starts from a cleared session, with its own `Servers` and dialog, so globals left
    // by an earlier row cannot make it pass.
    void login() {
        QFETCH(QString, mid);
        QFETCH(QString, mpw);
        QFETCH(QString, uid);
        QFETCH(QString, upw);
        QFETCH(bool, accepted);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        resetSession();
        remote::Servers servers(m_stack->config());
        session::TfrmMemlogin dialog(servers);
        // The inherited helper fills the dialog with the four values and returns the result
        // compared below.
        const int result = login(dialog, mid, mpw, uid, upw);
        QCOMPARE(result == QDialog::Accepted, accepted);
        if (accepted) {
            QVERIFY2(m_msg.texts.isEmpty(), qPrintable(m_msg.texts.join('|')));
            QCOMPARE(ui::globals().gsMId, QString::fromLatin1(kMid));
            QCOMPARE(ui::globals().gsUser, uid.toUpper());
        } else {
            QCOMPARE(m_msg.texts, QStringList{message});
            QCOMPARE(m_msg.captions.value(0), caption);
            // A refused login must leave no user in the globals.
            QVERIFY(ui::globals().gsUser.isEmpty());
        }
    }

    void applicationServerBackup_data() {
        QTest::addColumn<QString>("mserver");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("appServer");
        // "127.0.0.99" does not answer and has prefix 1, whose backup is the real server.
        QTest::newRow("prefix 1 falls back to its backup") << "127.0.0.99" << true << "127.0.0.1";
        QTest::newRow("neither prefix") << "127.0.0.98" << false << "";
    }

    void applicationServerBackup() {
        QFETCH(QString, mserver);
        QFETCH(bool, accepted);
        QFETCH(QString, appServer);
        resetSession();
        m_stack->admin("pomini_base", "update member set mserver = $2 where mid = $1",
                       {kMid, mserver.toStdString()});
        remote::ClientConfig config = m_stack->config();
        config.olu1Prefix = QStringLiteral("127.0.0.99");
        config.olu1BkServer = QStringLiteral("127.0.0.1");
        remote::Servers servers(config);
        session::TfrmMemlogin dialog(servers);
        const int result =
            login(dialog, QString::fromLatin1(kMid), QString::fromLatin1(clienttest::kMemberPw),
                  QStringLiteral("ADMIN"), QString::fromLatin1(clienttest::kAdminPw));
        m_stack->admin("pomini_base", "update member set mserver = '127.0.0.1' where mid = $1",
                       {kMid});
        QCOMPARE(result == QDialog::Accepted, accepted);
        if (accepted) {
            // The application server in use is the backup, not the unanswering address stored for
            // the member.
            QCOMPARE(ui::globals().gsMYAPPSERVER, appServer);
        } else {
            QCOMPARE(m_msg.texts, QStringList{remote::msgAppUnreachable(config.supportTel)});
        }
    }

    void loginWritesSessionKeys() {
        resetSession();
        remote::Servers servers(m_stack->config());
        session::TfrmMemlogin dialog(servers);
        QCOMPARE(
            login(dialog, QString::fromLatin1(kMid), QString::fromLatin1(clienttest::kMemberPw),
                  QStringLiteral("SITEU"), QString::fromLatin1(clienttest::kUserPw)),
            int(QDialog::Accepted));
        // One key must match in three places: `puser` (with `pustate` 0), `pusermulti`, and this
        // computer's auth file under `user`/`SITEU`.
        const QString key = ui::globals().gsAuthKey;
        QVERIFY(!key.isEmpty());
        QCOMPARE(value("select puauthkey || '/' || pustate from puser where member_mid = $1 "
                       "and puid = 'SITEU'",
                       {kMid}),
                 key + QStringLiteral("/0"));
        QCOMPARE(value("select puauthkey from pusermulti where member_mid = $1 and puid = "
                       "'SITEU'",
                       {kMid}),
                 key);
        session::AuthFile file(session::AuthFile::defaultPath());
        QCOMPARE(file.value(QStringLiteral("user"), QStringLiteral("SITEU")), key);
        // A site-bound user sets `gHyunchk`, and the site name is loaded into `gsSname`.
        QVERIFY(ui::globals().gHyunchk);
        QCOMPARE(ui::globals().gsSname, QStringLiteral("강남현장"));
    }

    void threeWrongMemberPasswordsEndTheProgram() {
        resetSession();
        remote::Servers servers(m_stack->config());
        session::TfrmMemlogin dialog(servers);
        // The first two wrong passwords return -1, not Rejected, and clear the member password
        // box. The third rejects the dialog and ends with the message to contact the company.
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(login(dialog, QString::fromLatin1(kMid), QStringLiteral("bad"),
                           QStringLiteral("ADMIN"), QString()),
                     -1);
            QVERIFY(dialog.edtMpw()->text().isEmpty());
        }
        QCOMPARE(login(dialog, QString::fromLatin1(kMid), QStringLiteral("bad"),
                       QStringLiteral("ADMIN"), QString()),
                 int(QDialog::Rejected));
        QCOMPARE(m_msg.texts.last(), QStringLiteral("업체에 문의 바랍니다."));
    }

    // A user whose failures reached the server's limit from this PC is told
    // to wait, with the seconds, never that the password is wrong; another
    // person of the member logs in at once.
    void userLoginWaitIsSaidWithItsSeconds() {
        resetSession();
        // Puts 100000 failures for person `U:HEADU` from 127.0.0.1. The upsert also works when an
        // earlier run left the row.
        m_stack->admin("pomini_base",
                       "insert into pomini_login_failure (fail_mid, person, address, failures, "
                       "first_at, last_at) values ($1, 'U:HEADU', '127.0.0.1', 100000, now(), "
                       "now()) on conflict (fail_mid, person, address) do update set "
                       "failures = 100000, last_at = now()",
                       {kMid});
        const QString mid = QString::fromLatin1(kMid);
        const QString mpw = QString::fromLatin1(clienttest::kMemberPw);
        int result = 0;
        {
            remote::Servers servers(m_stack->config());
            session::TfrmMemlogin dialog(servers);
            result = login(dialog, mid, mpw, QStringLiteral("HEADU"),
                           QString::fromLatin1(clienttest::kUserPw));
        }
        // The refusal's messages are copied before the second login runs.
        const QStringList told = m_msg.texts;
        const QStringList captions = m_msg.captions;
        resetSession();
        int admin = 0;
        {
            remote::Servers servers(m_stack->config());
            session::TfrmMemlogin dialog(servers);
            admin = login(dialog, mid, mpw, QStringLiteral("ADMIN"),
                          QString::fromLatin1(clienttest::kAdminPw));
        }
        // Removed before the checks, so a failing check does not leave HEADU locked out for other
        // tests.
        m_stack->admin("pomini_base",
                       "delete from pomini_login_failure where fail_mid = $1 and person = "
                       "'U:HEADU'",
                       {kMid});
        QVERIFY(result != int(QDialog::Accepted));
        QCOMPARE(told.size(), 1);
        // The wait must be a positive whole number of seconds with no leading zero, and the text
        // must say nothing else.
        static const QRegularExpression wait(
            QStringLiteral("^로그인 실패가 너무 많습니다\\. [1-9][0-9]*초 후에 다시 시도하십시오\\.$"));
        QVERIFY2(wait.match(told.value(0)).hasMatch(), qPrintable(told.join('|')));
        QCOMPARE(captions.value(0), QStringLiteral("로그인 오류"));
        // The lock is per person. The member's administrator, logging in from the same address, is
        // accepted at once.
        QCOMPARE(admin, int(QDialog::Accepted));
    }

    void withdrawnMemberIsRefused() {
        resetSession();
        // A past `modate` marks the member as withdrawn. It is cleared again before the checks.
        m_stack->admin("pomini_base", "update member set modate = '20000101' where mid = $1",
                       {kMid});
        remote::Servers servers(m_stack->config());
        session::TfrmMemlogin dialog(servers);
        const int result =
            login(dialog, QString::fromLatin1(kMid), QString::fromLatin1(clienttest::kMemberPw),
                  QStringLiteral("ADMIN"), QString::fromLatin1(clienttest::kAdminPw));
        m_stack->admin("pomini_base", "update member set modate = '' where mid = $1", {kMid});
        QCOMPARE(result, int(QDialog::Rejected));
        QVERIFY(m_msg.texts.value(0).startsWith(
            QStringLiteral("프로그램을 사용 할 수 없습니다.(회원 탈퇴)")));
        // The refusal must include the support telephone number.
        QVERIFY(m_msg.texts.value(0).contains(QStringLiteral("02-000-0000")));
    }

    // A user logged in elsewhere is asked; after Yes the other client's watch
    // ends that session.
    void secondLoginEndsTheFirstSession() {
        resetSession();
        remote::Servers servers(m_stack->config());
        {
            session::TfrmMemlogin first(servers);
            QCOMPARE(
                login(first, QString::fromLatin1(kMid), QString::fromLatin1(clienttest::kMemberPw),
                      QStringLiteral("HEADU"), QString::fromLatin1(clienttest::kUserPw)),
                int(QDialog::Accepted));
        }
        const QString firstKey = ui::globals().gsAuthKey;
        // The other computer has its own session file.
        QFile::remove(session::AuthFile::defaultPath());
        m_msg.clear();
        // The first answer is No. The login does not complete, and the question says the other
        // session will be ended.
        m_msg.answers = {QMessageBox::No};
        session::TfrmMemlogin second(servers);
        QCOMPARE(
            login(second, QString::fromLatin1(kMid), QString::fromLatin1(clienttest::kMemberPw),
                  QStringLiteral("HEADU"), QString::fromLatin1(clienttest::kUserPw)),
            -1);
        QCOMPARE(m_msg.texts.value(0),
                 QStringLiteral("HEADU 사용자는 이미 사용중입니다.\r\r 다른 곳에서 접속한 사항이 "
                                "있을 경우 종료됩니다.\r\r 접속하시겠습니까? "));
        QCOMPARE(m_msg.captions.value(0), QStringLiteral("사용자 Login"));
        m_msg.clear();
        // The same dialog asked again, now answered Yes, logs in and gets a new key.
        m_msg.answers = {QMessageBox::Yes};
        QCOMPARE(
            login(second, QString::fromLatin1(kMid), QString::fromLatin1(clienttest::kMemberPw),
                  QStringLiteral("HEADU"), QString::fromLatin1(clienttest::kUserPw)),
            int(QDialog::Accepted));
        const QString secondKey = ui::globals().gsAuthKey;
        QVERIFY(secondKey != firstKey);

        // The first client's watch, with its own key.
        ui::globals().gsAuthKey = firstKey;
        session::SessionWatch watch(servers);
        QSignalSpy taken(&watch, &session::SessionWatch::sessionTaken);
        m_msg.clear();
        // The server now holds the second key. The first client's check emits `sessionTaken` once
        // and shows the message.
        watch.check();
        QCOMPARE(taken.count(), 1);
        QCOMPARE(m_msg.texts, QStringList{session::kMsgSessionTaken});
        // The second client's own watch stays quiet.
        ui::globals().gsAuthKey = secondKey;
        // With the key that the server holds, the check emits nothing more, and the count stays at
        // 1.
        watch.check();
        QCOMPARE(taken.count(), 1);
    }

    void loginAfterCrashReleasesStaleKeys() {
        resetSession();
        remote::Servers servers(m_stack->config());
        {
            session::TfrmMemlogin before(servers);
            QCOMPARE(
                login(before, QString::fromLatin1(kMid), QString::fromLatin1(clienttest::kMemberPw),
                      QStringLiteral("SITEU"), QString::fromLatin1(clienttest::kUserPw)),
                int(QDialog::Accepted));
        }
        // No logout: the key stays on the server and in this computer's file.
        m_msg.clear();
        session::TfrmMemlogin again(servers);
        QCOMPARE(login(again, QString::fromLatin1(kMid), QString::fromLatin1(clienttest::kMemberPw),
                       QStringLiteral("HEADU"), QString::fromLatin1(clienttest::kUserPw)),
                 int(QDialog::Accepted));
        QVERIFY2(m_msg.texts.isEmpty(), qPrintable(m_msg.texts.join('|')));
        // The next login on this computer clears SITEU's key and sets its state to 1. `coalesce`
        // makes a null key and an empty key compare alike.
        QCOMPARE(value("select coalesce(puauthkey, '') || '/' || pustate from puser "
                       "where member_mid = $1 and puid = 'SITEU'",
                       {kMid}),
                 QStringLiteral("/1"));
        session::AuthFile file(session::AuthFile::defaultPath());
        // The auth file then holds HEADU alone under `USER`.
        QCOMPARE(file.keys(QStringLiteral("USER")), QStringList{QStringLiteral("HEADU")});
    }

    void observerModeLeavesServerKeys() {
        resetSession();
        // With `observerMode` on, the login writes no key to `puser` but still replaces it in
        // `pusermulti`. The flag is turned off at the end.
        ui::globals().observerMode = true;
        remote::Servers servers(m_stack->config());
        session::TfrmMemlogin dialog(servers);
        QCOMPARE(
            login(dialog, QString::fromLatin1(kMid), QString::fromLatin1(clienttest::kMemberPw),
                  QStringLiteral("HEADU"), QString::fromLatin1(clienttest::kUserPw)),
            int(QDialog::Accepted));
        QCOMPARE(value("select coalesce(puauthkey, '') from puser where member_mid = $1 and "
                       "puid = 'HEADU'",
                       {kMid}),
                 QString());
        // pusermulti is still replaced.
        QCOMPARE(value("select puauthkey from pusermulti where member_mid = $1 and puid = "
                       "'HEADU'",
                       {kMid}),
                 ui::globals().gsAuthKey);
        ui::globals().observerMode = false;
    }

    void rememberBoxes() {
        resetSession();
        remote::Servers servers(m_stack->config());
        {
            session::TfrmMemlogin dialog(servers);
            dialog.edtMid()->setText(QString::fromLatin1(kMid));
            dialog.edtPuid()->setText(QStringLiteral("HEADU"));
            // Stores the member ID and user ID that were typed. A new dialog must read them back.
            dialog.storeRemembered();
        }
        session::TfrmMemlogin reopened(servers);
        QCOMPARE(reopened.edtMid()->text(), QString::fromLatin1(kMid));
        QCOMPARE(reopened.edtPuid()->text(), QStringLiteral("HEADU"));
        // With both boxes unticked, even a refused login clears the stored `ID` and `UID` in the
        // pomini settings.
        reopened.ckRemember()->setChecked(false);
        reopened.ckUserRemember()->setChecked(false);
        login(reopened, QString::fromLatin1(kMid), QStringLiteral("bad"), QStringLiteral("HEADU"),
              QString());
        QSettings settings(QStringLiteral("pomini"), QStringLiteral("pomini"));
        QCOMPARE(settings.value(QStringLiteral("ID")).toString(), QString());
        QCOMPARE(settings.value(QStringLiteral("UID")).toString(), QString());
    }

    // Without a keyring (as in every test here) a ticked "아이디/비밀번호 저장"
    // keeps the ID but not the password, and says so once on this computer:
    // not again at the next click, login or window; never with the box clear
    // or no password typed.
    void passwordNotKeptIsSaidOnce() {
        resetSession();
        // Clears the "already told" flag so the message can be shown once in this test.
        ui::foPominiSettings()->remove(session::kUnkeptPasswordToldKey);
        remote::Servers servers(m_stack->config());
        {
            session::TfrmMemlogin dialog(servers);
            dialog.edtMid()->setText(QString::fromLatin1(kMid));
            dialog.edtPuid()->setText(QStringLiteral("HEADU"));
            // Nothing to keep yet, or nothing asked to be kept: nothing said.
            dialog.storeRemembered();
            dialog.ckRemember()->setChecked(false);
            dialog.edtMpw()->setText(QStringLiteral("typed-pw"));
            dialog.storeRemembered();
            QCOMPARE(m_msg.texts, QStringList{});

            // Box ticked and a password typed: the message is shown once, with its own caption.
            // Storing again adds nothing.
            dialog.ckRemember()->setChecked(true);
            dialog.storeRemembered();
            QCOMPARE(m_msg.texts, QStringList{session::kMsgPasswordNotKept});
            QCOMPARE(m_msg.captions, QStringList{QStringLiteral("아이디/비밀번호 저장")});
            dialog.storeRemembered();
            QCOMPARE(m_msg.texts.size(), 1);
        }
        session::TfrmMemlogin reopened(servers);
        QCOMPARE(reopened.edtMid()->text(), QString::fromLatin1(kMid));
        // The reopened window restores the ID but never the password.
        QCOMPARE(reopened.edtMpw()->text(), QString());
        QCOMPARE(login(reopened, QString::fromLatin1(kMid), QString::fromLatin1(clienttest::kMemberPw),
                       QStringLiteral("HEADU"), QString::fromLatin1(clienttest::kUserPw)),
                 int(QDialog::Accepted));
        // The one message is still the only one after a login in a new window, so the flag
        // outlives the dialog.
        QCOMPARE(m_msg.texts, QStringList{session::kMsgPasswordNotKept});
    }

    void loginWindowScreenshot() {
        resetSession();
        remote::Servers servers(m_stack->config());
        session::TfrmMemlogin dialog(servers);
        dialog.edtMid()->setText(QString::fromLatin1(kMid));
        dialog.edtMpw()->setText(QStringLiteral("secret"));
        dialog.edtPuid()->setText(QStringLiteral("HEADU"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The window must be exposed before the title check and the screenshot, so the grab shows
        // the painted dialog.
        QCOMPARE(dialog.windowTitle(), QStringLiteral("펠모라 출/퇴근관리 회원로그인"));
        shot(&dialog, QStringLiteral("login"));
        dialog.close();
    }
};

QTEST_MAIN(FrmMemloginTest)
#include "test_login.moc"

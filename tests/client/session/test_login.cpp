// Login, session keys, main window menu, notices and the code lookup, run as
// real widgets against real servers and the test database.
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QScopeGuard>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <deque>

#include "app/application.h"
#include "app/frm_main.h"
#include "client_stack.h"
#include "common/forms.h"
#include "common/globals.h"
#include "common/hlp_one.h"
#include "common/msgbox.h"
#include "message_recorder.h"
#include "remote/remote_sql.h"
#include "session/auth_file.h"
#include "session/frm_memlogin.h"
#include "session/mem_login.h"
#include "session/notices.h"
#include "session/session_watch.h"
#include "session/usage_log.h"

using namespace pomini;
using clienttest::kMid;

namespace {

using clienttest::Messages;

// A screen for the launch and lookup tests: an edit, a label and a data set.
class ProbeScreen : public QWidget {
public:
    explicit ProbeScreen(QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName(QStringLiteral("frmProbe"));
        edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("edtCode"));
        label = new QLabel(this);
        label->setObjectName(QStringLiteral("lblName"));
        set = new remote::DataSet(this);
        set->setObjectName(QStringLiteral("cdsProbe"));
        set->createDataSet({{QStringLiteral("code"), remote::FieldType::Text},
                            {QStringLiteral("name"), remote::FieldType::Text}});
        set->append();
        set->setValue(QStringLiteral("code"), QStringLiteral("x"));
        set->post();
        ++created;
    }
    QLineEdit* edit;
    QLabel* label;
    remote::DataSet* set;
    static inline int created = 0;
};

}  // namespace

class ClientSessionTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<clienttest::ClientStack> m_stack;
    QTemporaryDir m_home;
    Messages m_msg;
    QString m_shots;

    // A fresh computer state: no session file, no keys on the server.
    void resetSession() {
        ui::resetGlobals();
        QFile::remove(QDir(m_home.path()).filePath(QStringLiteral("pomini/POMINI_AUTH.INI")));
        m_stack->admin("pomini_member",
                       "update puser set puauthkey = '', pustate = '1' where member_mid = $1",
                       {kMid});
        m_stack->admin("pomini_member", "update member set mauthkey = '' where mid = $1", {kMid});
        m_stack->admin("pomini_member", "delete from pusermulti where member_mid = $1", {kMid});
        m_msg.clear();
    }

    // Fills the login window and presses "접속".
    int login(session::TfrmMemlogin& dialog, const QString& mid, const QString& mpw,
              const QString& uid, const QString& upw) {
        dialog.setResult(-1);
        dialog.edtMid()->setText(mid);
        dialog.edtMpw()->setText(mpw);
        dialog.edtPuid()->setText(uid);
        dialog.edtPupw()->setText(upw);
        dialog.connectClicked();
        return dialog.result();
    }

    // A main window logged in as `uid` (shown, after the login steps).
    std::unique_ptr<app::TfrmMain> mainAs(const QString& uid, const QString& upw) {
        resetSession();
        auto main = std::make_unique<app::TfrmMain>(m_stack->config());
        session::TfrmMemlogin dialog(main->servers());
        if (login(dialog, QString::fromLatin1(kMid), QString::fromLatin1(clienttest::kMemberPw),
                  uid, upw) != QDialog::Accepted) {
            return nullptr;
        }
        main->afterLogin(dialog.adminLogin());
        main->firstShow();
        main->show();
        return main;
    }

    QString memberValue(const std::string& sql, const db::Params& params) {
        const db::Result r = m_stack->admin("pomini_member", sql, params);
        return r.rows() ? QString::fromStdString(r.text(0, 0)) : QString();
    }

    void shot(QWidget* w, const QString& name) {
        w->grab().save(QDir(m_shots).filePath(name + QStringLiteral(".png")));
    }

private slots:
    void initTestCase() {
        QVERIFY(m_home.isValid());
        qputenv("POMINI_HOME", m_home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", m_home.path().toUtf8());
        qputenv("POMINI_NO_KEYRING", "1");
        app::applyLook(*qApp);
        m_shots = QStringLiteral(POMINI_SCREENSHOT_DIR);
        QDir().mkpath(m_shots);
        m_stack = std::make_unique<clienttest::ClientStack>();
        m_msg.install();
    }

    void cleanupTestCase() {
        ui::setMsgBoxHandler({});
        m_stack.reset();
    }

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
        QTest::newRow("user switched off") << mid << mpw << "OFFU" << upw << false
                                           << "OFFU 사용자는 프로그램 사용권한이 없습니다. "
                                           << "사용자 Login";
        QTest::newRow("member that does not exist")
            << "NOSUCH" << mpw << "ADMIN" << apw << false << "회원가입을 하신후 사용해주십시오."
            << "";
    }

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
        const int result = login(dialog, mid, mpw, uid, upw);
        QCOMPARE(result == QDialog::Accepted, accepted);
        if (accepted) {
            QVERIFY2(m_msg.texts.isEmpty(), qPrintable(m_msg.texts.join('|')));
            QCOMPARE(ui::globals().gsMId, QString::fromLatin1(kMid));
            QCOMPARE(ui::globals().gsUser, uid.toUpper());
        } else {
            QCOMPARE(m_msg.texts, QStringList{message});
            QCOMPARE(m_msg.captions.value(0), caption);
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
        const QString key = ui::globals().gsAuthKey;
        QVERIFY(!key.isEmpty());
        QCOMPARE(memberValue("select puauthkey || '/' || pustate from puser where member_mid = $1 "
                             "and puid = 'SITEU'",
                             {kMid}),
                 key + QStringLiteral("/0"));
        QCOMPARE(memberValue("select puauthkey from pusermulti where member_mid = $1 and puid = "
                             "'SITEU'",
                             {kMid}),
                 key);
        session::AuthFile file(session::AuthFile::defaultPath());
        QCOMPARE(file.value(QStringLiteral("user"), QStringLiteral("SITEU")), key);
        QVERIFY(ui::globals().gHyunchk);
        QCOMPARE(ui::globals().gsSname, QStringLiteral("강남현장"));
    }

    void threeWrongMemberPasswordsEndTheProgram() {
        resetSession();
        remote::Servers servers(m_stack->config());
        session::TfrmMemlogin dialog(servers);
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

    void withdrawnMemberIsRefused() {
        resetSession();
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
        watch.check();
        QCOMPARE(taken.count(), 1);
        QCOMPARE(m_msg.texts, QStringList{session::kMsgSessionTaken});
        // The second client's own watch stays quiet.
        ui::globals().gsAuthKey = secondKey;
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
        QCOMPARE(memberValue("select coalesce(puauthkey, '') || '/' || pustate from puser "
                             "where member_mid = $1 and puid = 'SITEU'",
                             {kMid}),
                 QStringLiteral("/1"));
        session::AuthFile file(session::AuthFile::defaultPath());
        QCOMPARE(file.keys(QStringLiteral("USER")), QStringList{QStringLiteral("HEADU")});
    }

    void logoutClearsTheKeys() {
        auto main = mainAs(QStringLiteral("HEADU"), QString::fromLatin1(clienttest::kUserPw));
        QVERIFY(main);
        main->close();
        QCOMPARE(memberValue("select coalesce(puauthkey, '') || '/' || pustate from puser "
                             "where member_mid = $1 and puid = 'HEADU'",
                             {kMid}),
                 QStringLiteral("/1"));
        session::AuthFile file(session::AuthFile::defaultPath());
        QVERIFY(file.keys(QStringLiteral("USER")).isEmpty());
    }

    void observerModeLeavesServerKeys() {
        resetSession();
        ui::globals().observerMode = true;
        remote::Servers servers(m_stack->config());
        session::TfrmMemlogin dialog(servers);
        QCOMPARE(
            login(dialog, QString::fromLatin1(kMid), QString::fromLatin1(clienttest::kMemberPw),
                  QStringLiteral("HEADU"), QString::fromLatin1(clienttest::kUserPw)),
            int(QDialog::Accepted));
        QCOMPARE(memberValue("select coalesce(puauthkey, '') from puser where member_mid = $1 and "
                             "puid = 'HEADU'",
                             {kMid}),
                 QString());
        // pusermulti is still replaced.
        QCOMPARE(memberValue("select puauthkey from pusermulti where member_mid = $1 and puid = "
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
            dialog.storeRemembered();
        }
        session::TfrmMemlogin reopened(servers);
        QCOMPARE(reopened.edtMid()->text(), QString::fromLatin1(kMid));
        QCOMPARE(reopened.edtPuid()->text(), QStringLiteral("HEADU"));
        reopened.ckRemember()->setChecked(false);
        reopened.ckUserRemember()->setChecked(false);
        login(reopened, QString::fromLatin1(kMid), QStringLiteral("bad"), QStringLiteral("HEADU"),
              QString());
        QSettings settings(QStringLiteral("pomini"), QStringLiteral("pomini"));
        QCOMPARE(settings.value(QStringLiteral("ID")).toString(), QString());
        QCOMPARE(settings.value(QStringLiteral("UID")).toString(), QString());
    }

    void menuByUser_data() {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("pw");
        QTest::addColumn<QStringList>("totals");
        QTest::addColumn<bool>("siteShown");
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
        QCOMPARE(main->subItems(1).size(), 9);
        QCOMPARE(main->subItems(4),
                 (QStringList{"현장관리", "기초관리", "기본설정", "회원정보", "사용자정보"}));
        QVERIFY(!menu->topLevelItem(5)->isExpanded());
        QCOMPARE(main->findChild<QLabel*>(QStringLiteral("lblSname"))->isVisible(), siteShown);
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

    void versionCheckCanStopTheProgram() {
        resetSession();
        app::TfrmMain main(m_stack->config());
        session::TfrmMemlogin dialog(main.servers());
        QCOMPARE(
            login(dialog, QString::fromLatin1(kMid), QString::fromLatin1(clienttest::kMemberPw),
                  QStringLiteral("HEADU"), QString::fromLatin1(clienttest::kUserPw)),
            int(QDialog::Accepted));
        main.afterLogin(false);
        app::TfrmMain::setVersionCheck([](app::TfrmMain&) { return false; });
        const bool goOn = main.firstShow();
        app::TfrmMain::setVersionCheck({});
        QVERIFY(!goOn);
        // Ended without the logout clean-up: the key stays on the server.
        main.close();
        QCOMPARE(memberValue("select puauthkey from puser where member_mid = $1 and puid = 'HEADU'",
                             {kMid}),
                 ui::globals().gsAuthKey);
    }

    void runAppBringsOpenScreenForward() {
        auto main = mainAs(QStringLiteral("HEADU"), QString::fromLatin1(clienttest::kUserPw));
        QVERIFY(main);
        ProbeScreen::created = 0;
        const int windowsBefore = main->mdiArea()->subWindowList().size();
        const auto create = [](QWidget* parent) -> QWidget* { return new ProbeScreen(parent); };
        QWidget* first = ui::pRunApp(create, QStringLiteral("frmProbe"), QStringLiteral("시험"));
        QVERIFY(first);
        QCOMPARE(ProbeScreen::created, 1);
        QVERIFY(!ui::loadingWindow() || !ui::loadingWindow()->isVisible());
        QMdiSubWindow* sub = ui::subWindowOf(first);
        QVERIFY(sub);
        QCOMPARE(sub->pos(), QPoint(100, 50));
        sub->showMinimized();
        QWidget* again = ui::pRunApp(create, QStringLiteral("FRMPROBE"), QStringLiteral("시험"));
        QCOMPARE(again, first);
        QCOMPARE(ProbeScreen::created, 1);
        QVERIFY(!sub->isMinimized());
        QCOMPARE(main->mdiArea()->subWindowList().size(), windowsBefore + 1);
        main->close();
    }

    void menuItemsThatAreNotBuiltSayPreparing() {
        auto main = mainAs(QStringLiteral("SITEU"), QString::fromLatin1(clienttest::kUserPw));
        QVERIFY(main);
        m_msg.clear();
        main->openScreen(QStringLiteral("TfrmNmiLabor"));
        QCOMPARE(m_msg.texts, QStringList{"근로자 등록 화면은 준비 중입니다."});
        main->close();
    }

    void holidayGuard() {
        auto main = mainAs(QStringLiteral("SITEU"), QString::fromLatin1(clienttest::kUserPw));
        QVERIFY(main);
        const std::string january = ui::globals().gsDate.left(4).toStdString() + "01";
        m_stack->admin("pomini_member", "delete from plday where member_mid = $1", {kMid});
        m_msg.clear();
        main->openScreen(QStringLiteral("TfrmNMIBWDayState"));
        QCOMPARE(m_msg.texts.value(0),
                 QStringLiteral("기초/설정 - 기본설정의 휴일 지정작업을 진행하신 후 사용하세요."));
        // The screen opens all the same (here: the "not built yet" message follows).
        QCOMPARE(m_msg.texts.size(), 2);
        m_stack->admin("pomini_member", "insert into plday (member_mid, bdyyyymm) values ($1, $2)",
                       {kMid, january});
        m_msg.clear();
        main->openScreen(QStringLiteral("TfrmNMIWMonS"));
        QCOMPARE(m_msg.texts.size(), 1);
        QVERIFY(!m_msg.texts.contains(app::kMsgHoliday));
        m_stack->admin("pomini_member", "delete from plday where member_mid = $1", {kMid});
        main->close();
    }

    void quitSectionAsks() {
        auto main = mainAs(QStringLiteral("HEADU"), QString::fromLatin1(clienttest::kUserPw));
        QVERIFY(main);
        m_msg.clear();
        m_msg.answers = {QMessageBox::No};
        main->sectionClicked(5);
        QCOMPARE(m_msg.texts, QStringList{"작업을 종료하시겠습니까?"});
        QCOMPARE(m_msg.captions, QStringList{"종료"});
        QVERIFY(main->isVisible());
        m_msg.answers = {QMessageBox::Yes};
        main->sectionClicked(5);
        QVERIFY(!main->isVisible());
    }

    void siteNoticesAreConfirmed() {
        const std::string today = ui::fsToday().toStdString();
        m_stack->admin("pomini_member", "delete from usernotice where mid = $1", {kMid});
        const char* insert =
            "insert into usernotice (mid, sid, sdate, no, fid, edate, userdesc, viewchk, fgroup, "
            "pgubn, tmid) values ($1, 'HEADU', $2, $3, $4, '', $5, '0', '1', $6, $1)";
        m_stack->admin("pomini_member", insert,
                       {kMid, today, "00001", "SITEU", "자재 반입 안내", "N"});
        m_stack->admin("pomini_member", insert, {kMid, today, "00002", "*", "안전 교육 일정", ""});
        m_stack->admin("pomini_member", insert, {kMid, today, "00003", "HEADU", "다른 사람", "N"});
        auto main = mainAs(QStringLiteral("SITEU"), QString::fromLatin1(clienttest::kUserPw));
        QVERIFY(main);
        auto* notice = main->findChild<session::TfrmVusernotice*>();
        QVERIFY(notice);
        QCOMPARE(notice->rows().recordCount(), 2);
        QCOMPARE(notice->windowTitle(), QStringLiteral("현장-본사 공지사항"));
        QVERIFY(notice->memo()->toPlainText().contains(QStringLiteral("▶ ")));
        notice->rows().locate(QStringLiteral("no"), {QStringLiteral("00001")});
        main->resize(1100, 700);
        shot(main.get(), QStringLiteral("main_site_notice"));
        notice->confirmCurrent();
        QCOMPARE(notice->rows().asString(QStringLiteral("viewtext")), QStringLiteral("확인O"));
        QCOMPARE(
            memberValue("select viewchk from usernotice where mid = $1 and no = '00001'", {kMid}),
            QStringLiteral("1"));
        QCOMPARE(
            memberValue("select viewchk from usernotice where mid = $1 and no = '00002'", {kMid}),
            QStringLiteral("0"));
        notice->checkAll()->setChecked(true);
        notice->close();
        QCOMPARE(memberValue("select string_agg(no || viewchk, ',' order by no) from usernotice "
                             "where mid = $1",
                             {kMid}),
                 QStringLiteral("000011,000021,000030"));
        main->close();
    }

    // The notices open during the login, before the main window is shown; they
    // end up centred on it, and stay so when it changes size.
    void noticeWindowIsCentredOnTheMainWindow() {
        m_stack->admin("pomini_member", "delete from usernotice where mid = $1", {kMid});
        m_stack->admin("pomini_member",
                       "insert into usernotice (mid, sid, sdate, no, fid, edate, userdesc, "
                       "viewchk, fgroup, pgubn, tmid) "
                       "values ($1, 'SITEU', $2, '00001', 'HEADU', '', '안내', '0', '1', 'N', $1)",
                       {kMid, ui::fsToday().toStdString()});
        auto main = mainAs(QStringLiteral("HEADU"), QString::fromLatin1(clienttest::kUserPw));
        QVERIFY(main);
        auto* notice = main->findChild<session::TfrmVusernotice*>();
        QVERIFY(notice);
        QWidget* frame = notice->parentWidget();
        auto offCentre = [&] {
            return (frame->mapToGlobal(frame->rect().center()) -
                    main->mapToGlobal(main->rect().center()))
                .manhattanLength();
        };
        QTRY_VERIFY2(offCentre() <= 4, qPrintable(QString::number(offCentre())));
        main->resize(1400, 950);
        QTRY_VERIFY2(offCentre() <= 4, qPrintable(QString::number(offCentre())));
        m_stack->admin("pomini_member", "delete from usernotice where mid = $1", {kMid});
        main->close();
    }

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

    void unpaidFeeNotice_data() {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("pw");
        QTest::addColumn<bool>("shown");
        QTest::newRow("administrator")
            << "ADMIN" << QString::fromLatin1(clienttest::kAdminPw) << true;
        QTest::newRow("head-office user")
            << "HEADU" << QString::fromLatin1(clienttest::kUserPw) << true;
        QTest::newRow("site-bound user")
            << "SITEU" << QString::fromLatin1(clienttest::kUserPw) << false;
    }

    void unpaidFeeNotice() {
        QFETCH(QString, uid);
        QFETCH(QString, pw);
        QFETCH(bool, shown);
        const std::string month = ui::fsToday().left(6).toStdString();
        m_stack->admin("pomini_base", "delete from arvnotice where member_mid = $1", {kMid});
        m_stack->admin("pomini_base",
                       "insert into arvnotice (member_mid, innal, incontents, inchknal) values "
                       "($1, $2, $3, ''), ($1, '20000101', '지난 미납', '')",
                       {kMid, month + "05", "이용료 55,000원 미납\r\n입금 바랍니다."});
        auto main = mainAs(uid, pw);
        QVERIFY(main);
        auto* notice = main->findChild<session::TfrmARVNotice*>();
        QCOMPARE(notice != nullptr, shown);
        if (notice) {
            QCOMPARE(notice->windowTitle(), QStringLiteral("미납금 공지사항"));
            const QStringList lines = notice->memo()->toPlainText().split('\n');
            QCOMPARE(lines.value(0), QStringLiteral("▶ %1년 %2월 미수금현황입니다.")
                                         .arg(QString::fromStdString(month.substr(0, 4)),
                                              QString::fromStdString(month.substr(4, 2))));
            QCOMPARE(lines.mid(1), (QStringList{"이용료 55,000원 미납", "입금 바랍니다."}));
        }
        main->close();
        m_stack->admin("pomini_base", "delete from arvnotice where member_mid = $1", {kMid});
    }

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
        const long long before = std::stoll(
            m_stack
                ->admin("pomini_base", "select count(*) from logdataip where logmid = $1", {kMid})
                .text(0, 0));

        resetSession();
        remote::ClientConfig config = m_stack->config();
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
        QCOMPARE(main.lblNoticeDate()->text(),
                 QStringLiteral("★ %1년 %2월 %3일 ★")
                     .arg(QString::fromStdString(yesterday.substr(0, 4)),
                          QString::fromStdString(yesterday.substr(4, 2)),
                          QString::fromStdString(yesterday.substr(6, 2))));
        // A head-office user with notices: the face section folds away.
        QVERIFY(!main.sectionListBox()->topLevelItem(3)->isExpanded());
        shot(&main, QStringLiteral("main_window"));
        main.toggleNotice();
        QCOMPARE(main.pnlNotice()->height(), 26);
        main.toggleNotice();
        QCOMPARE(main.pnlNotice()->height(), 199);

        const db::Result log = m_stack->admin(
            "pomini_base",
            "select loguid, logexip, logdate, logcomname, count(*) over () from logdataip "
            "where logmid = $1 order by logid desc limit 1",
            {kMid});
        QCOMPARE(std::stoll(log.text(0, 4)), before + 1);
        QCOMPARE(log.text(0, 0), std::string("HEADU"));
        QCOMPARE(log.text(0, 1), std::string("203.0.113.9"));
        QCOMPARE(QString::fromStdString(log.text(0, 2)), ui::globals().gsDate);
        QVERIFY(!log.text(0, 3).empty());
        main.close();
        m_stack->admin("pomini_base", "delete from notice where ntno in ('91', '92', '93')");
    }

    void codeLookupFillsTheCallingScreen() {
        auto main = mainAs(QStringLiteral("HEADU"), QString::fromLatin1(clienttest::kUserPw));
        QVERIFY(main);
        auto* probe = static_cast<ProbeScreen*>(
            ui::pRunApp([](QWidget* p) -> QWidget* { return new ProbeScreen(p); },
                        QStringLiteral("frmProbe"), QStringLiteral("시험")));
        QVERIFY(probe);
        ui::HelpCodeArgs args;
        args.sql = QStringLiteral("select puid, puname from puser where member_mid = $1");
        args.params = {QString::fromLatin1(kMid)};
        args.fields = QStringLiteral("puid/puname");
        args.titles = QStringLiteral("아이디;이름");
        args.widths = QStringLiteral("80;120");
        args.startValue = QStringLiteral("SI");
        args.receiveObjects =
            QStringLiteral("frmProbe.edtCode;frmProbe.lblName;frmProbe.cdsProbe;frmGone.edtX");
        args.receiveFields = QStringLiteral(";;name;");
        args.resultFields = QStringLiteral("puid;puname;puname;puid");

        bool checked = false;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, this, [&] {
            ui::TfrmHlpOne* dialog = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* d = qobject_cast<ui::TfrmHlpOne*>(w);
                if (d && d->isVisible()) dialog = d;
            }
            if (!dialog) return;
            poll.stop();
            // Whatever the checks below find, the dialog ends.
            auto done = qScopeGuard([dialog] {
                if (dialog->isVisible()) dialog->reject();
            });
            QCOMPARE(dialog->rows().recordCount(), 3);
            // Nearest match on the first column for the start value.
            QCOMPARE(dialog->rows().asString(QStringLiteral("puid")), QStringLiteral("SITEU"));
            // A second lookup while this one is open does nothing.
            QCOMPARE(ui::pHelpCodeC(args), int(QDialog::Rejected));
            dialog->searchBox()->setText(QStringLiteral("H"));
            QCOMPARE(dialog->rows().asString(QStringLiteral("puid")), QStringLiteral("HEADU"));
            shot(dialog, QStringLiteral("lookup"));
            checked = true;
            dialog->choose();
        });
        poll.start();
        QCOMPARE(ui::pHelpCodeC(args), int(QDialog::Accepted));
        QVERIFY(checked);
        QCOMPARE(probe->edit->text(), QStringLiteral("HEADU"));
        QCOMPARE(probe->label->text(), QStringLiteral("본사사용자"));
        QCOMPARE(probe->set->state(), remote::DataSet::State::Edit);
        QCOMPARE(probe->set->asString(QStringLiteral("name")), QStringLiteral("본사사용자"));
        main->close();
    }

    void lookupStringSearch_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("part of a name") << "현장" << QStringList{"현장사용자"};
        QTest::newRow("common part")
            << "사용자" << QStringList{"본사사용자", "중지사용자", "현장사용자"};
        // The typed text is a value, never SQL.
        QTest::newRow("quote in the text") << "x' or '1'='1" << QStringList{};
    }

    void lookupStringSearch() {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        auto main = mainAs(QStringLiteral("HEADU"), QString::fromLatin1(clienttest::kUserPw));
        QVERIFY(main);
        ui::HelpCodeArgs args;
        args.sql = QStringLiteral("select puname, puid from puser where member_mid = $1");
        args.params = {QString::fromLatin1(kMid)};
        args.fields = QStringLiteral("puname;puid");
        args.titles = QStringLiteral("이름;아이디");
        args.inputCaption = QStringLiteral("거래처정보");
        ui::TfrmHlpOne dialog(main->servers().sckiTotal(), args);
        QVERIFY(dialog.stringSearch()->isVisibleTo(&dialog));
        QVERIFY(!dialog.addButton()->isVisibleTo(&dialog));
        dialog.stringSearch()->setChecked(true);
        dialog.searchBox()->setText(text);
        QTest::keyClick(dialog.searchBox(), Qt::Key_Return);
        QVERIFY(dialog.opened());
        QStringList got;
        for (dialog.rows().first(); !dialog.rows().eof(); dialog.rows().next()) {
            got << dialog.rows().asString(QStringLiteral("puname"));
        }
        QCOMPARE(got, names);
        // Off again: every row.
        dialog.stringSearch()->setChecked(false);
        QCOMPARE(dialog.rows().recordCount(), 3);
        // A title click orders by that column and moves it to the front.
        dialog.orderByColumn(1);
        QCOMPARE(dialog.grid()->horizontalHeader()->logicalIndex(0), 1);
        QCOMPARE(dialog.rows().asString(QStringLiteral("puid")), QStringLiteral("HEADU"));
        dialog.reject();
        main->close();
    }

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
        m_stack->startApp();
        QCOMPARE(m_msg.texts, QStringList{app::kMsgSessionEnded});
        QCOMPARE(m_msg.captions, QStringList{"세션종료"});
        QVERIFY(!main->isVisible());
    }

    // A token the server refuses (here one it never gave) ends the session with
    // the session-end message, once, and the main window closes.
    void refusedTokenEndsTheSession() {
        auto main = mainAs(QStringLiteral("HEADU"), QString::fromLatin1(clienttest::kUserPw));
        QVERIFY(main);
        m_msg.clear();
        QList<QMessageBox::Icon> icons;
        ui::setMsgBoxHandler([&](const ui::MsgBoxRequest& r) {
            m_msg.texts << r.text;
            m_msg.captions << r.caption;
            icons << r.icon;
            return QMessageBox::Ok;
        });
        auto restore = qScopeGuard([this] { m_msg.install(); });
        remote::Connection& app = main->servers().sckiTotal();
        app.setToken(QStringLiteral("forged.token"));
        remote::DataSet set;
        QVERIFY(!remote::fbTableOpen(app, set, QStringLiteral("dstpFind1"),
                                     QStringLiteral("select 1 as one")));
        QTRY_COMPARE(m_msg.texts, QStringList{session::kMsgSessionEnded});
        QCOMPARE(m_msg.texts.first(),
                 QStringLiteral("연결이 종료되었습니다.\r다시 재접속 하시기 바랍니다."));
        QCOMPARE(m_msg.captions, QStringList{QStringLiteral("세션종료")});
        QCOMPARE(icons, QList<QMessageBox::Icon>{QMessageBox::Critical});
        QTRY_VERIFY(!main->isVisible());
        QVERIFY(!remote::fbTableOpen(app, set, QStringLiteral("dstpFind1"),
                                     QStringLiteral("select 1 as one")));
        QTest::qWait(50);
        QCOMPARE(m_msg.texts.size(), 1);
    }

    // The real box: Korean standard buttons, and the title exactly the caption.
    void messageBoxIsKoreanWithTheCaptionAsTitle() {
        const QString appName = QCoreApplication::applicationName();
        const QString orgName = QCoreApplication::organizationName();
        auto restore = qScopeGuard([&] {
            QCoreApplication::setApplicationName(appName);
            QCoreApplication::setOrganizationName(orgName);
            app::applyLook(*qApp);
            m_msg.install();
        });
        ui::setMsgBoxHandler({});
        // Where Qt's file is missing the buttons are still Korean.
        QVERIFY(!app::installKoreanTranslations(*qApp, m_home.filePath(QStringLiteral("none"))));
        app::setUpApplication(*qApp);
        // Platforms append an explicitly set display name to every window title.
        QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Save"), QStringLiteral("저장"));

        struct Seen {
            QString title;
            QStringList buttons;
        };
        auto show = [](const QString& caption, QMessageBox::StandardButtons buttons,
                       QMessageBox::StandardButton press) {
            Seen seen;
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box) return;
                seen.title = box->windowTitle();
                for (QAbstractButton* b : box->buttons()) seen.buttons << b->text();
                seen.buttons.sort();
                box->button(press)->click();
            });
            const auto answer = ui::fnMsgBox(QStringLiteral("확인하시겠습니까?"), caption, buttons,
                                             QMessageBox::Question);
            return std::pair{seen, answer};
        };
        const auto [question, answer] = show(session::msg::kUserLoginCaption,
                                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        QCOMPARE(answer, QMessageBox::No);
        QCOMPARE(question.title, QStringLiteral("사용자 Login"));
        QCOMPARE(question.buttons, (QStringList{QStringLiteral("아니오"), QStringLiteral("예")}));
        const auto [plain, ok] =
            show(QString(), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
        QCOMPARE(ok, QMessageBox::Ok);
        QCOMPARE(plain.title, ui::kProgramTitle);
        QCOMPARE(plain.buttons, (QStringList{QStringLiteral("취소"), QStringLiteral("확인")}));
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
        QCOMPARE(dialog.windowTitle(), QStringLiteral("펠모라 출/퇴근관리 회원로그인"));
        shot(&dialog, QStringLiteral("login"));
        dialog.close();
    }
};

QTEST_MAIN(ClientSessionTest)
#include "test_login.moc"

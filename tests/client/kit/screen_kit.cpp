/*
 * Implements the helpers that every screen test shares: the environment in a temporary home,
 * screenshots, running the admin tool against the test cluster, and the path from a filled login
 * dialog to a shown main window. ScreenTest ties these together. startScreenTests must run first,
 * because it sets up the environment, builds m_stack and installs m_msg as the message box
 * handler. sql, value and every loginMain call made by subclasses depend on m_stack, and the
 * recorded messages depend on m_msg being installed.
 */
#include "screen_kit.h"

#include <QDir>
#include <QProcess>

#include "app/application.h"
#include "app/screens.h"
#include "common/globals.h"
#include "common/msgbox.h"
#include "db/roles.h"
#include "fixtures/pg_env.h"
#include "session/auth_file.h"
#include "session/remembered.h"

namespace pomini::clienttest {

void setUpClientEnvironment(const QTemporaryDir& home) {
    qputenv("POMINI_HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    qputenv("POMINI_NO_KEYRING", "1");
    // Without a keyring the login window tells once that the password is not
    // kept; the tests of other things are past that telling.
    ui::foPominiSettings()->setValue(session::kUnkeptPasswordToldKey, true);
    app::applyLook(*qApp);
    app::registerScreens();
}

bool saveScreenshot(QWidget* w, const QString& name) {
    QString dir = qEnvironmentVariable("POMINI_SCREENSHOT_DIR");
    if (dir.isEmpty()) dir = QStringLiteral("screenshots");
    QDir().mkpath(dir);
    // Runs pending layout and paint events first, so the grab shows the settled widget.
    QApplication::processEvents();
    return w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

ToolRun runAdminTool(const QString& toolPath, const QStringList& args) {
    testing::PgEnv env;
    QProcess tool;
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    pe.insert(QStringLiteral("POMINI_ADMIN_DSN"), QString::fromStdString(env.adminDsn()));
    pe.insert(QStringLiteral("POMINI_SECRET_FILE"), QString::fromStdString(env.secretFile()));
    tool.setProcessEnvironment(pe);
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(toolPath, args);
    ToolRun run;
    // Waits up to 240000 ms, which is four minutes. On a timeout or a crash, run.code stays -1,
    // but output still holds whatever was read.
    const bool done = tool.waitForFinished(240000);
    run.output = QString::fromUtf8(tool.readAll());
    if (done && tool.exitStatus() == QProcess::NormalExit) run.code = tool.exitCode();
    return run;
}

int pressConnect(session::TfrmMemlogin& dialog, const Credentials& who) {
    // Setting -1 first means a dialog that stays open is not mistaken for one accepted by an
    // earlier press.
    dialog.setResult(-1);
    dialog.edtMid()->setText(who.mid);
    dialog.edtMpw()->setText(who.memberPw);
    dialog.edtPuid()->setText(who.uid);
    dialog.edtPupw()->setText(who.userPw);
    dialog.connectClicked();
    return dialog.result();
}

std::unique_ptr<app::TfrmMain> loginMain(const remote::ClientConfig& config, Messages& messages,
                                         const Credentials& who, const LoginSteps& steps) {
    ui::resetGlobals();
    if (steps.removeAuthFile) QFile::remove(session::AuthFile::defaultPath());
    auto main = std::make_unique<app::TfrmMain>(config);
    session::TfrmMemlogin dialog(main->servers());
    // The messages are only logged here, not cleared, so the caller can still read why the login
    // was refused.
    if (pressConnect(dialog, who) != QDialog::Accepted) {
        qWarning() << "login refused:" << messages.texts;
        return nullptr;
    }
    main->afterLogin(dialog.adminLogin());
    if (steps.firstShow) main->firstShow();
    if (steps.size.isValid()) main->resize(steps.size);
    main->show();
    if (steps.activate) {
        main->activateWindow();
        // If the window never becomes active, the result is null and the window is destroyed along
        // with the unique_ptr.
        if (!QTest::qWaitForWindowActive(main.get())) {
            qWarning() << "main window not active";
            return nullptr;
        }
    }
    // This clearing happens after firstShow, so the show step's messages are dropped along with
    // the login's.
    if (steps.clearMessages) messages.clear();
    return main;
}

void ScreenTest::startScreenTests() {
    QVERIFY(m_home.isValid());
    setUpClientEnvironment(m_home);
    m_stack = std::make_unique<ClientStack>();
    m_msg.install();
}

void ScreenTest::stopScreenTests() {
    // An empty handler detaches m_msg before the servers go down.
    ui::setMsgBoxHandler({});
    m_stack.reset();
}

db::Result ScreenTest::sql(const std::string& text, const db::Params& params) {
    return m_stack->admin(db::kMemberDb, text, params);
}

QString ScreenTest::value(const std::string& text, const db::Params& params) {
    const db::Result r = sql(text, params);
    // No row gives an empty QString.
    return r.rows() ? QString::fromStdString(r.text(0, 0)) : QString();
}

void ScreenTest::shot(QWidget* w, const QString& name) {
    QVERIFY2(saveScreenshot(w, name), qPrintable(name));
}

}  // namespace pomini::clienttest

// pelmoramini: the attendance and daily-wage client.
#include "app/application.h"
#include "app/frm_main.h"
#include "app/screens.h"
#include "common/forms.h"
#include "common/globals.h"
#include "common/msgbox.h"
#include "core/memory.h"
#include "session/frm_memlogin.h"
#include "session/session_watch.h"
#include "session/version_check.h"

int main(int argc, char** argv) {
    using namespace pomini;
    keepFreedMemoryForReuse();
    app::PominiApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);
    const QStringList args = application.arguments();
    ui::globals().observerMode = args.size() == 2 && args[1] == QLatin1String("admin");
    app::registerScreens();

    const remote::ClientConfig config = remote::ClientConfig::load();
    app::TfrmMain::setVersionCheck([](app::TfrmMain& main) {
        switch (session::fiVersionCheck(main.servers())) {
            case session::VersionResult::CarryOn:
                return true;
            case session::VersionResult::Quit:
                // The normal close's clean-up, then the end.
                session::pLogoutCleanup(main.servers());
                return false;
            case session::VersionResult::Upgrade:
                return false;
        }
        return true;
    });
    auto* frmMain = new app::TfrmMain(config);
    int result = 0;
    {
        session::TfrmMemlogin login(frmMain->servers());
        result = login.exec();
        if (result == QDialog::Accepted) frmMain->afterLogin(login.adminLogin());
    }
    if (result == session::TfrmMemlogin::ResultSignUp) {
        // Sign-up never ends in a login: the user starts the program again.
        if (const ui::ScreenEntry* signUp = ui::findScreen(QStringLiteral("TfrmNMIMjoin"))) {
            ui::pRunApp(signUp->create, signUp->formName, QStringLiteral("회원가입"));
        } else {
            ui::fnMsgBox(QStringLiteral("회원가입 화면은 준비 중입니다."),
                         QStringLiteral("준비 중"));
        }
    }
    if (result != QDialog::Accepted) {
        delete frmMain;
        return 0;
    }
    if (!frmMain->firstShow()) {
        // The version check started an upgrade: end without the logout clean-up,
        // and start the helper once the main window is gone.
        delete frmMain;
        session::pStartUpgrade(config);
        return 0;
    }
    frmMain->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(frmMain, &QObject::destroyed, &application, &QApplication::quit);
    frmMain->showMaximized();
    return application.exec();
}

#pragma once
// What every screen test does the same way: the client's environment, the
// login to a shown main window, opening a screen from the menu, answering the
// next modal dialog, pictures of screens, and the base class that holds the
// servers and the message recorder of a test class.
#include <QApplication>
#include <QSize>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <string>

#include "app/frm_main.h"
#include "client_stack.h"
#include "common/forms.h"
#include "message_recorder.h"
#include "session/frm_memlogin.h"

namespace pomini::clienttest {

// The client's environment for one test process: POMINI_HOME and
// XDG_CONFIG_HOME in `home`, no keyring, the program's look, and every
// subsystem's screens known to the menu.
void setUpClientEnvironment(const QTemporaryDir& home);

// Saves a picture of `w` as <name>.png in the folder the CMake helper names
// (POMINI_SCREENSHOT_DIR; ./screenshots when run by hand), after pending
// layout has settled.  False when nothing was written.
bool saveScreenshot(QWidget* w, const QString& name);

// pomini-tool at `toolPath` run as the test cluster's administrator: its exit
// code (-1 when it did not finish in four minutes) and its output, both
// streams together.
struct ToolRun {
    int code = -1;
    QString output;
};
ToolRun runAdminTool(const QString& toolPath, const QStringList& args);

struct Credentials {
    QString mid;
    QString memberPw;
    QString uid;
    QString userPw;
};

// Fills the login window and presses "접속": the dialog's result, -1 while it
// stays open.
int pressConnect(session::TfrmMemlogin& dialog, const Credentials& who);

// The steps after an accepted login; the defaults give a shown, active main
// window after the show step, with what the login said forgotten.
struct LoginSteps {
    bool removeAuthFile = false;  // this computer's session file goes first
    bool firstShow = true;        // the show step: version check, head-office items, notices
    QSize size;                   // the window's size before it shows, when valid
    bool activate = true;         // waits until the window is active (typing needs it)
    bool clearMessages = true;    // forgets the login's messages
};

// A main window logged in as `who` through the login window; null (with a
// warning naming the messages) when the login is refused or the window does
// not become active.
std::unique_ptr<app::TfrmMain> loginMain(const remote::ClientConfig& config, Messages& messages,
                                         const Credentials& who, const LoginSteps& steps = {});

// Opens `className` as its menu item does and gives the screen back; null
// when the menu shows no such item or no such screen opened.  The main window
// takes the activation back from the loading window, since typing needs it.
template <typename Screen>
Screen* openScreen(app::TfrmMain& main, const QString& className) {
    if (!main.openScreen(className)) return nullptr;
    main.activateWindow();
    if (!QTest::qWaitForWindowActive(&main)) return nullptr;
    return qobject_cast<Screen*>(ui::foFormByName(className.mid(1)));
}

// Runs `step` on the modal `Dialog` that the next call opens (it may wait for
// the server before it shows, so look again until it is there).  QWidget or
// QDialog for whatever modal comes.
template <typename Dialog, typename Step>
void onModal(Step step, int triesLeft = 250) {
    QTimer::singleShot(20, [step, triesLeft] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog && triesLeft > 0) return onModal<Dialog>(step, triesLeft - 1);
        QVERIFY2(dialog, "the expected dialog did not open");
        step(dialog);
    });
}

// Base of a screen test class: the servers over the `pg` fixture's cluster,
// a temporary home and the message recorder.  It has no test functions.
class ScreenTest : public QObject {
    Q_OBJECT

protected:
    // For initTestCase: the client's environment, the servers, and message
    // boxes answered by m_msg.
    void startScreenTests();
    // For cleanupTestCase.
    void stopScreenTests();

    // SQL as the cluster's administrator on the member database.
    db::Result sql(const std::string& text, const db::Params& params = {});
    // Its first cell; empty for no row or null.
    QString value(const std::string& text, const db::Params& params = {});
    void shot(QWidget* w, const QString& name);

    std::unique_ptr<ClientStack> m_stack;
    QTemporaryDir m_home;
    Messages m_msg;
};

}  // namespace pomini::clienttest

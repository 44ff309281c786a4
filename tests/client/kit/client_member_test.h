#pragma once
// The stack's own member (kMid) and its users, as the login, main window,
// notice and lookup tests use them: a fresh computer and server state before
// each login, and a probe screen that receives what a lookup chose.
#include <QLabel>
#include <QLineEdit>

#include "remote/dataset.h"
#include "screen_kit.h"

namespace pomini::clienttest {

// A screen for the launch and lookup tests: an edit, a label and a data set.
class ProbeScreen : public QWidget {
public:
    explicit ProbeScreen(QWidget* parent = nullptr);
    QLineEdit* edit;
    QLabel* label;
    remote::DataSet* set;
    static inline int created = 0;
};

class ClientMemberTest : public ScreenTest {
    Q_OBJECT

protected:
    // A fresh computer state: no session file, no keys on the server.
    void resetSession();
    // Fills the login window and presses "접속".
    int login(session::TfrmMemlogin& dialog, const QString& mid, const QString& mpw,
              const QString& uid, const QString& upw);
    // A main window logged in as `uid` after a fresh session: shown, after the
    // show step, the login's messages kept.
    std::unique_ptr<app::TfrmMain> mainAs(const QString& uid, const QString& upw);
};

}  // namespace pomini::clienttest

#pragma once
// The main window: the MDI frame with the section menu on the left, the
// notice panel, the shared progress bar, the connection check (Timer1), the
// duplicate-login watch (Timer2) and the logout clean-up on close.
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "remote/servers.h"
#include "session/session_watch.h"

namespace pomini::app {

inline const QString kMsgHoliday =
    QStringLiteral("기초/설정 - 기본설정의 휴일 지정작업을 진행하신 후 사용하세요.");
using session::kCaptionSessionEnded;
using session::kMsgSessionEnded;
inline const QString kMsgQuit = QStringLiteral("작업을 종료하시겠습니까?");

// One sub-item of the section menu.
struct MenuItem {
    int section;
    QString caption;
    QString className;
    QString loadingText;
    bool needsHolidays;  // warns first when the year has no holiday rows
    bool needsAdmin;     // a program user confirms the administrator's password
    QString gubun;       // what that confirmation opens afterwards ("M" / "U")
};

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(remote::ClientConfig config, QWidget* parent = nullptr);
    ~TfrmMain() override;

    remote::Servers& servers() { return *m_servers; }
    QMdiArea* mdiArea() const { return m_mdi; }
    QTreeWidget* sectionListBox() const { return m_sectionListBox1; }
    QProgressBar* prsbWork() const { return m_prsbWork; }
    QWidget* pnlNotice() const { return m_pnlNotice; }
    QTextEdit* reNotice() const { return m_reNotice; }
    QLabel* lblNoticeDate() const { return m_lblNoticeDate; }
    session::SessionWatch& watch() { return *m_watch; }
    remote::ConnectionCheck& connectionCheck() { return *m_check; }

    // What follows an accepted login: the connection check once, the watch
    // for program users, the notices and the usage log.
    void afterLogin(bool admin);
    // The show step (once, after the login).  False when the version check
    // says the program must stop (the caller then ends it without the logout
    // clean-up).
    bool firstShow();

    // The version check run by the show step; returns false when the program
    // must stop (an upgrade was started).  None by default.
    static void setVersionCheck(std::function<bool(TfrmMain&)> check);

    // Sub-items of a section as shown now.
    QStringList subItems(int section) const;
    // A click on a sub-item / a section header.
    void openItem(int section, int index);
    // What a click on the menu item of `className` does; false when the menu
    // shows no such item to this user.
    bool openScreen(const QString& className);
    void sectionClicked(int section);
    // The holiday guard before sections 1 and 2 (true when the year has its rows).
    bool checkHolidays();
    // The session check on activation; false when the session has ended.
    bool checkSession();
    // "메뉴보기" / "닫기" of the menu column.
    void setMenuVisible(bool visible);
    bool menuVisible() const;
    void toggleNotice();

    // Ends the program without the logout clean-up (duplicate login).
    void closeWithoutCleanup();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildMenu();
    void buildNoticePanel();
    void placeNoticePanel();
    void showUserNotices();
    void showArvNotice();
    const MenuItem* itemAt(int section, int index) const;
    void openMenuItem(const MenuItem& item);
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::unique_ptr<remote::Servers> m_servers;
    std::unique_ptr<remote::ConnectionCheck> m_check;
    std::unique_ptr<session::SessionWatch> m_watch;
    std::vector<MenuItem> m_items;
    QWidget* m_panel1;
    QWidget* m_panel2;
    QLabel* m_lblEname;
    QLabel* m_lblSname;
    QToolButton* m_btnmenuexit;
    QTreeWidget* m_sectionListBox1;
    QMdiArea* m_mdi;
    QAction* m_menuview;
    QWidget* m_pnlNotice;
    QTextEdit* m_reNotice;
    QLabel* m_lblNoticeDate;
    QToolButton* m_btnnotice;
    QProgressBar* m_prsbWork;
    QPlainTextEdit* m_memoSql;
    bool m_loggedIn = false;
    bool m_skipCleanup = false;
    bool m_firstShown = false;
    bool m_checking = false;
    QElapsedTimer m_activated;  // since the window last became active
};

}  // namespace pomini::app

#pragma once
// The duplicate-login watch (Timer2) and the logout clean-up.
#include <QObject>
#include <QTimer>

namespace pomini::remote {
class Servers;
}

namespace pomini::session {

inline const QString kMsgSessionTaken =
    QStringLiteral(" 다른 사용자가 동일 ID 로 로그인 하였습니다. \r\r 프로그램을 종료합니다.");

class SessionWatch : public QObject {
    Q_OBJECT
public:
    explicit SessionWatch(remote::Servers& servers, QObject* parent = nullptr);

    QTimer& timer2() { return m_timer; }
    // One tick: ends the session when another login took this user's key.
    void check();

signals:
    // The message was shown; the program ends without the logout clean-up.
    void sessionTaken();

private:
    remote::Servers& m_servers;
    QTimer m_timer;
};

// Clears this session's key on the server and in the session file, hides the
// file and disconnects the application connection.  Errors are swallowed.
void pLogoutCleanup(remote::Servers& servers);

}  // namespace pomini::session

#pragma once
// The duplicate-login watch (Timer2), the end of a session the server refused,
// and the logout clean-up.
#include <QObject>
#include <QTimer>

namespace pomini::remote {
class Servers;
}

namespace pomini::session {

inline const QString kMsgSessionTaken =
    QStringLiteral(" 다른 사용자가 동일 ID 로 로그인 하였습니다. \r\r 프로그램을 종료합니다.");
inline const QString kMsgSessionEnded =
    QStringLiteral("연결이 종료되었습니다.\r다시 재접속 하시기 바랍니다.");
inline const QString kCaptionSessionEnded = QStringLiteral("세션종료");

class SessionWatch : public QObject {
    Q_OBJECT
public:
    // Also listens for tokens the servers refuse (see endSession()).
    explicit SessionWatch(remote::Servers& servers, QObject* parent = nullptr);
    ~SessionWatch() override;

    QTimer& timer2() { return m_timer; }
    // One tick: ends the session when another login took this user's key.
    void check();

    // The session is over (a server refused its token, or the connection is
    // gone): the session-end message, once, then sessionEnded().  A refused
    // token brings it as soon as the refused call has returned.
    void endSession();

signals:
    // The message was shown; the program ends without the logout clean-up.
    void sessionTaken();
    // The session-end message was shown; the program ends.
    void sessionEnded();

private:
    remote::Servers& m_servers;
    QTimer m_timer;
    bool m_ended = false;
};

// Clears this session's key on the server and in the session file, hides the
// file and disconnects the application connection.  Errors are swallowed.
void pLogoutCleanup(remote::Servers& servers);

}  // namespace pomini::session

#pragma once
// The three connections of the client and the rules that pick their hosts:
// sckiTotal (application server, port 8110), sckiBase (base server, 8000) and
// sckiMem (sign-up application server, 8110), each with its backup host.
// Also the periodic connection check (echo call and Timer1 countdown).
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

#include "remote/client_config.h"
#include "remote/connection.h"

namespace pomini::remote {

// "서버에 접속할 수 없습니다." (base server and its backup both silent).
QString msgBaseUnreachable();
// Application host of neither prefix: the login form names the support number,
// the connection check does not.
QString msgAppUnreachable(const QString& supportTel);
QString msgAppUnreachableCheck();

class Servers {
public:
    explicit Servers(ClientConfig config);

    Connection& sckiTotal() { return m_total; }
    Connection& sckiBase() { return m_base; }
    Connection& sckiMem() { return m_mem; }
    const ClientConfig& config() const { return m_config; }

    // gsMYAPPSERVER: the member's application server, replaced by its backup
    // host when that had to be used.
    const QString& appServer() const { return m_appServer; }
    void setAppServer(const QString& host) { m_appServer = host; }

    // Base server, else BaseBkServer.  False when neither answers (the caller
    // shows msgBaseUnreachable()).
    bool connectBase();
    // Application server appServer(), else the backup of its prefix, which then
    // becomes appServer().  False when it does not answer and has neither
    // prefix (the caller shows msgAppUnreachable()).  A backup that does not
    // answer either raises ConnectionError.
    bool connectApp();
    // Sign-up server, else the backup host of application server 1.
    bool connectSignUp();

    // Backup host of an application server by the first ten characters of its
    // name; empty when it has neither prefix.
    QString backupFor(const QString& appServer) const;

    // Installs the refusal handler (Connection::setSessionRefusedHandler) on
    // every connection; it is told which one was refused.
    void setSessionRefusedHandler(const std::function<void(Connection&)>& handler);

private:
    ClientConfig m_config;
    Connection m_total;
    Connection m_base;
    Connection m_mem;
    QString m_appServer;
};

// pConnectEcho and its countdown Timer1 (1000 ms, off at start).
class ConnectionCheck : public QObject {
    Q_OBJECT
public:
    // `echoText` gives the argument of the echo call (gsUser).
    ConnectionCheck(Servers& servers, std::function<QString()> echoText, QObject* parent = nullptr);

    // Shows a message to the user (the main window sets a message box).
    void setMessageHandler(std::function<void(const QString&)> handler) {
        m_showMessage = std::move(handler);
    }

    // One tick of Timer1; also run once at the end of a login.
    void countdown();
    // The check itself.
    void pConnectEcho();

    int viConnectCnt() const { return m_count; }
    void setConnectCnt(int count) { m_count = count; }
    bool lastEchoOk() const { return m_lastEchoOk; }
    QTimer& timer1() { return m_timer; }

signals:
    // The result of an echo call (blue indicator when true, red when false).
    void echoStateChanged(bool ok);

private:
    enum class Reconnect { Connected, Ended, Failed };
    Reconnect reconnectApp(bool allowRetry);
    void setEchoState(bool ok);

    Servers& m_servers;
    std::function<QString()> m_echoText;
    std::function<void(const QString&)> m_showMessage;
    QTimer m_timer;
    int m_count = 0;
    bool m_lastEchoOk = true;
    bool m_inCheck = false;
};

}  // namespace pomini::remote

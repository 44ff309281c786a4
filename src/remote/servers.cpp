/*
 * Owns the three Connections and the host-selection rules: each connect method tries the
 * configured host and then a backup, and catches only ConnectionError. ConnectionCheck runs a
 * one-second countdown that calls pConnectEcho on sckiTotal. After a failed echo, the next check
 * first reconnects to the application server or its backup. The m_inCheck flag keeps ticks and
 * checks from overlapping. The user-facing unreachable messages are also built here.
 */
#include "remote/servers.h"

namespace pomini::remote {

QString msgBaseUnreachable() { return QStringLiteral("서버에 접속할 수 없습니다."); }

// The support number is spliced between fixed parts, and "\r" separates the message's lines.
QString msgAppUnreachable(const QString& supportTel) {
    return QStringLiteral(
               "서버에 접속 할 수 없습니다.\r프로그램 종료후 재접속을 하십시오.\r로그인이 계속 "
               "안될 경우 모니락(") +
           supportTel + QStringLiteral(")에 전화주세요.");
}

QString msgAppUnreachableCheck() {
    return QStringLiteral(
        "서버에 접속 할 수 없습니다.\r프로그램 종료후 재접속을 하십시오.\r로그인이 계속 안될 "
        "경우 모니락에 전화주세요.");
}

// m_config is declared before the connections, so it is already moved in when their ports are read
// here.
Servers::Servers(ClientConfig config)
    : m_config(std::move(config)),
      m_total(QStringLiteral("sckiTotal"), QStringLiteral("TServerMethods2"), m_config.appPort),
      m_base(QStringLiteral("sckiBase"), QStringLiteral("TServerMethods1"), m_config.basePort),
      m_mem(QStringLiteral("sckiMem"), QStringLiteral("TServerMethods2"), m_config.appPort) {
    for (Connection* c : {&m_total, &m_base, &m_mem}) {
        c->setTimeoutMs(m_config.timeoutMs);
        c->setConnectTimeoutMs(m_config.connectTimeoutMs);
    }
}

bool Servers::connectBase() {
    // An existing connection is kept as it is.
    if (m_base.connected()) return true;
    try {
        m_base.connectServerPort(m_config.baseServer, m_config.basePort);
        return true;
    } catch (const ConnectionError&) {
    }
    // An empty backup host means no second attempt.
    if (m_config.baseBkServer.isEmpty()) return false;
    try {
        m_base.connectServerPort(m_config.baseBkServer, m_config.basePort);
        return true;
    } catch (const ConnectionError&) {
        return false;
    }
}

QString Servers::backupFor(const QString& appServer) const {
    // Only the first ten characters are compared, so "abcdefghij-01" matches the prefix
    // "abcdefghij-02"; olu1 is checked first and wins if both prefixes match.
    const QString prefix = appServer.left(10);
    // The emptiness check stops an empty prefix from matching an empty host name.
    if (!m_config.olu1Prefix.isEmpty() && prefix == m_config.olu1Prefix.left(10))
        return m_config.olu1BkServer;
    if (!m_config.olu2Prefix.isEmpty() && prefix == m_config.olu2Prefix.left(10))
        return m_config.olu2BkServer;
    return {};
}

bool Servers::connectApp() {
    if (m_total.connected()) return true;
    try {
        m_total.connectServerPort(m_appServer, m_config.appPort);
        return true;
    } catch (const ConnectionError&) {
    }
    // The backup attempt is not caught, and appServer changes only after it connects.
    const QString backup = backupFor(m_appServer);
    if (backup.isEmpty()) return false;
    // Raises when the backup does not answer either.
    m_total.connectServerPort(backup, m_config.appPort);
    m_appServer = backup;
    return true;
}

bool Servers::connectSignUp() {
    if (m_mem.connected()) return true;
    try {
        m_mem.connectServerPort(m_config.signUpServer, m_config.appPort);
        return true;
    } catch (const ConnectionError&) {
    }
    // Sign-up falls back to olu1BkServer whatever the sign-up host's name.
    if (m_config.olu1BkServer.isEmpty()) return false;
    try {
        m_mem.connectServerPort(m_config.olu1BkServer, m_config.appPort);
        return true;
    } catch (const ConnectionError&) {
        return false;
    }
}

void Servers::setSessionRefusedHandler(const std::function<void(Connection&)>& handler) {
    for (Connection* c : {&m_total, &m_base, &m_mem}) {
        if (handler) {
            // Captures the handler by value and `c`, which points into this Servers, so the
            // wrapper is valid only while this object lives.
            c->setSessionRefusedHandler([handler, c] { handler(*c); });
        } else {
            c->setSessionRefusedHandler({});
        }
    }
}

ConnectionCheck::ConnectionCheck(Servers& servers, std::function<QString()> echoText,
                                 QObject* parent)
    : QObject(parent), m_servers(servers), m_echoText(std::move(echoText)) {
    // The timer is not started here; a failed echo starts it.
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &ConnectionCheck::countdown);
}

void ConnectionCheck::countdown() {
    // A tick that fires while a server call waits for its answer (or while a
    // check's own message is shown) is skipped: the calls are not re-entrant.
    if (Connection::busy() || m_inCheck) return;
    // Starting from 15, the count reaches 0 on the 15th tick and runs the echo; the 16th tick
    // reaches -1 and resets to 15.
    --m_count;
    // Remainder of signed division: -1 % 15 is -1, so the first tick after
    // login (counter 0) only resets the counter.
    if (m_count % 15 == 0) pConnectEcho();
    if (m_count < 0) m_count = 15;
}

ConnectionCheck::Reconnect ConnectionCheck::reconnectApp(bool allowRetry) {
    Connection& total = m_servers.sckiTotal();
    const int port = m_servers.config().appPort;
    try {
        // The old connection is dropped first, so the attempt starts fresh.
        total.disconnect();
        total.connectServerPort(m_servers.appServer(), port);
        return Reconnect::Connected;
    } catch (const ConnectionError&) {
    }
    const QString backup = m_servers.backupFor(m_servers.appServer());
    if (backup.isEmpty()) {
        if (m_showMessage) m_showMessage(msgAppUnreachableCheck());
        return Reconnect::Ended;
    }
    try {
        total.connectServerPort(backup, port);
        m_servers.setAppServer(backup);
        return Reconnect::Connected;
    } catch (const ConnectionError& e) {
        // A reset by the peer earns one more try of the same host and backup.
        if (allowRetry && e.resetByPeer()) return reconnectApp(false);
    }
    // On Failed, the caller still stops the timer and tries the echo.
    return Reconnect::Failed;
}

void ConnectionCheck::pConnectEcho() {
    if (m_inCheck) return;
    m_inCheck = true;
    // The destructor clears m_inCheck on every exit, including the early Ended return and a
    // throwing echo.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_inCheck};

    // Reconnection is tried only after a failed echo, and the timer stays stopped unless this echo
    // fails too.
    if (!m_lastEchoOk) {
        if (reconnectApp(true) == Reconnect::Ended) return;
        m_timer.stop();
    }
    try {
        m_servers.sckiTotal().echoString(m_echoText ? m_echoText() : QString());
        setEchoState(true);
    } catch (const std::exception&) {
        m_timer.start();
        m_count = 15;
        setEchoState(false);
    }
}

void ConnectionCheck::setEchoState(bool ok) {
    // Stored before the emit, so a slot that reads lastEchoOk() already sees the new value.
    m_lastEchoOk = ok;
    emit echoStateChanged(ok);
}

}  // namespace pomini::remote

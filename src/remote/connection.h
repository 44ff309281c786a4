#pragma once
// One connection to a pomini-server class (TServerMethods1 on the base server,
// TServerMethods2 on an application server).  Every call is synchronous: it
// waits for the answer in a local event loop (user input excluded) and gives up
// after the connection's timeout.
#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <memory>

#include "remote/remote_error.h"
#include "remote/wire.h"

class QNetworkAccessManager;
class QTimer;

namespace pomini::remote {

class Connection {
public:
    Connection(QString name, QString serverClass, int defaultPort);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // "sckiTotal", "sckiBase", "sckiMem".
    const QString& name() const { return m_name; }
    const QString& serverClass() const { return m_serverClass; }

    // pConnectServerPort: sets host and port and checks that the server answers.
    // `host` may carry its own port as "host:port", which then wins over `port`.
    // Throws ConnectionError when nothing answers.  Does nothing when connected.
    void connectServerPort(const QString& host, int port);
    // Connects again with the host and port already set (throws like above).
    void connectServer();
    void disconnect();
    bool connected() const { return m_connected; }
    const QString& host() const { return m_host; }
    int port() const { return m_port; }
    QString baseUrl() const;

    // Bearer token of the session; Authenticate sets it.  A token set here has
    // no known lifetime and is never renewed.
    void setToken(const QString& token);
    const QString& token() const { return m_token; }
    // Checks the member password on the server.  True and the token kept on
    // success, false when the server refused the password; throws otherwise.
    bool authenticate(const QString& mid, const QString& password);
    // The person behind the member's session (the administrator, or a program
    // user), checked by the application server.  True and the server's token
    // naming that person kept; false when the ID or password is wrong; throws
    // otherwise (a DatabaseError "throttled" whose text names the wait, or
    // "user_disabled" for a user switched off; a ConnectionError when the
    // server is not reached).
    bool userLogin(const QString& user, const QString& password, bool admin);

    // Tokens are short-lived: once half of a token's lifetime has passed it is
    // exchanged for a fresh one (Renew) before the next call, and a timer does
    // the same while the program sits idle, so the session lasts while the
    // program runs.  Throws like a call; a refused token raises SessionError.
    void renewToken();
    // Ends the session on the server (every server refuses its token from
    // then on) and forgets the token. Failures are ignored: the program is
    // closing, and the token ends by itself.
    void logout();
    // Called once when the server refuses this connection's token (HTTP 401 on
    // a call that carried it), again only after a new token.  The session
    // layer tells the user; the call itself still raises SessionError.
    void setSessionRefusedHandler(std::function<void()> handler) {
        m_onSessionRefused = std::move(handler);
    }

    QueryResult open(const QString& provider, const QString& sql, const Params& params = {});
    // One of the base server's named queries, the only questions it answers
    // before login (server_address, member_servers, member_entry, ...).
    QueryResult openNamed(const QString& provider, const QString& query,
                          const Params& params = {});
    // Returns the number of rows the command touched.
    qint64 execute(const QString& provider, const QString& sql, const Params& params = {});
    // All statements in one request and one transaction.
    std::vector<qint64> executeBatch(const QString& provider,
                                     const std::vector<Statement>& statements);
    // The server's current date and time (wall-clock digits as the server has them).
    QDateTime serverDateTime();
    // TServerMethods1.EchoString: returns the text the server sent back.
    QString echoString(const QString& value);
    // SignUp on the sign-up server: the member's rows from `form` (columns by
    // their table names) all at once, or nothing.  Returns the member ID as
    // stored; a refusal raises DatabaseError with the server's code
    // ("id_taken", "eno_taken", "eno_invalid", ...) and Korean message.
    QString signUp(const QJsonObject& form);

    // Limits of one call.
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    int timeoutMs() const { return m_timeoutMs; }
    // Limit of the answer check made when connecting (kept short so that a dead
    // host is replaced by its backup quickly).
    void setConnectTimeoutMs(int ms) { m_connectTimeoutMs = ms; }

    // True while any call of any connection waits for its answer.  Timers that
    // fire inside that wait use it to stay out of the way.
    static bool busy();

private:
    QJsonObject call(const QString& serverClass, const QString& method, const QByteArray& verb,
                     const QJsonObject* body, int timeoutMs);
    QJsonObject callChecked(const QString& method, const QByteArray& verb, const QJsonObject* body);
    // The same, with the answer's bytes as they came (big answers are read
    // without a JSON tree). With `stream`, a successful answer's bytes go to
    // it as they arrive, and the bytes returned are empty.
    QByteArray callRaw(const QString& serverClass, const QString& method, const QByteArray& verb,
                       const QJsonObject* body, int timeoutMs, AnswerStream* stream = nullptr);
    QByteArray callCheckedRaw(const QString& method, const QByteArray& verb,
                              const QJsonObject* body, AnswerStream* stream = nullptr);
    // Keeps the token of an Authenticate or Renew answer and times its renewal.
    void takeToken(const QJsonObject& answer, const char* call);
    void renewIfDue();
    void renewWhenIdle();

    QString m_name;
    QString m_serverClass;
    int m_defaultPort;
    QString m_host;
    int m_port;
    bool m_connected = false;
    QString m_token;
    qint64 m_tokenLifetimeMs = 0;  // 0: unknown, not renewed
    QElapsedTimer m_tokenAge;
    bool m_renewing = false;
    bool m_refusalReported = false;
    std::function<void()> m_onSessionRefused;
    int m_timeoutMs = 30000;
    int m_connectTimeoutMs = 5000;
    std::unique_ptr<QNetworkAccessManager> m_nam;
    std::unique_ptr<QTimer> m_renewTimer;
};

// Splits "host:port"; the port stays `port` when the text has none.
void splitHostPort(const QString& text, int port, QString& hostOut, int& portOut);

}  // namespace pomini::remote

/*
 * Runs every server call as one blocking HTTP request. send() waits in a local event loop under a
 * timer and raises ConnectionError only when no HTTP answer arrives. raiseForStatus turns error
 * statuses into SessionError or DatabaseError. Public methods build JSON bodies and go through
 * callChecked or callCheckedRaw, which first renew a token past half its lifetime and then reach
 * callRaw, which tracks the connected flag and reports a refused token once. takeToken keeps each
 * new token and arms a single-shot timer for idle renewal; that timer checks the shared in-flight
 * count so it never starts a call while another is waiting.
 */
#include "remote/connection.h"

#include <QDateTime>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <climits>

namespace pomini::remote {

namespace {

// Shared by every Connection object. It counts the calls now blocked inside send(), and busy()
// reads it.
int g_callsInFlight = 0;

// A renewal timer that finds a call waiting tries again this much later.
constexpr int kRenewBusyRetryMs = 1000;

// Built before the request goes out and destroyed on any exit from send(), returns and throws
// alike, so the count cannot stay raised after a failed call.
struct InFlight {
    InFlight() { ++g_callsInFlight; }
    ~InFlight() { --g_callsInFlight; }
};

struct HttpAnswer {
    int status = 0;
    QByteArray body;
};

// An empty or whitespace-only body yields an empty object rather than an error. Any other body
// must parse as a JSON object, or ProtocolError is thrown.
QJsonObject parseObject(const QByteArray& body) {
    if (body.trimmed().isEmpty()) return {};
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        throw ProtocolError(QStringLiteral("answer is not a JSON object"));
    return doc.object();
}

// Only a connection closed by the host and Qt's own timeout get their own causes. Every other
// network error, such as a refused connection or a failed name lookup, falls to Unreachable.
ConnectionError::Cause causeOf(QNetworkReply::NetworkError error) {
    switch (error) {
        case QNetworkReply::RemoteHostClosedError:
            return ConnectionError::Cause::Lost;
        case QNetworkReply::TimeoutError:
            return ConnectionError::Cause::TimedOut;
        default:
            return ConnectionError::Cause::Unreachable;
    }
}

// Sends one request and waits for its answer.  Only a missing answer raises
// (ConnectionError); any HTTP status is returned to the caller.
// With `stream`, the body of a successful answer goes to it as it arrives
// (the answer's own body is then empty), so that a big answer is read while
// its last rows are still on their way.
HttpAnswer send(QNetworkAccessManager& nam, const QUrl& url, const QByteArray& verb,
                const QByteArray* body, const QString& token, int timeoutMs,
                AnswerStream* stream = nullptr) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Accept", "application/json");
    // Without a token the request carries no Authorization header; connectServer relies on this by
    // passing an empty token.
    if (!token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    // Redirects are not followed, so a 3xx answer comes back with its own status and
    // raiseForStatus treats it as an error.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);

    InFlight inFlight;
    QNetworkReply* reply =
        body ? nam.sendCustomRequest(request, verb, *body) : nam.sendCustomRequest(request, verb);
    // The guard schedules the reply's deletion on every exit, including the throws below.
    // deleteLater defers it to the event loop, so the reply is not deleted while its signals may
    // still be queued.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> guard(
        reply, [](QNetworkReply* r) { r->deleteLater(); });

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The status attribute is known once the headers have arrived. Chunks of an error answer are
    // therefore never fed to the stream; they stay in the reply and are read into answer.body,
    // which raiseForStatus parses.
    auto succeeded = [reply] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        return status >= 200 && status < 300;
    };
    if (stream) {
        QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
            if (succeeded()) stream->feed(reply->readAll());
        });
    }
    // abort() makes the reply finish, which quits the loop. The timedOut flag tells this apart
    // from a genuine network error, because abort alone would look like a cancelled operation.
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    timer.start(timeoutMs);
    // The loop is skipped when the reply is already finished, since no further finished signal
    // would arrive to quit it. Timers and network events of other objects still run inside the
    // loop, which is why the renewal timer consults busy().
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    HttpAnswer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The timeout is checked before the status, because a reply aborted after its headers arrived
    // can still report a nonzero status.
    if (timedOut)
        throw ConnectionError(QStringLiteral("%1: no answer within %2 ms")
                                  .arg(url.toString(QUrl::RemoveQuery))
                                  .arg(timeoutMs),
                              ConnectionError::Cause::TimedOut);
    // Status 0 means no HTTP answer at all. Any real status, even 500, is returned normally for
    // the caller to judge.
    if (answer.status == 0) {
        throw ConnectionError(
            QStringLiteral("%1: %2").arg(url.toString(QUrl::RemoveQuery), reply->errorString()),
            causeOf(reply->error()));
    }
    // This reads whatever readyRead left unread. For a streamed successful answer that is the
    // tail, which is fed to the stream, so the caller gets empty bytes.
    answer.body = reply->readAll();
    if (stream && succeeded()) {
        stream->feed(answer.body);
        answer.body.clear();
    }
    return answer;
}

// Turns an answer with an error status into the matching exception.
void raiseForStatus(const HttpAnswer& answer) {
    // The body is expected as {"error":{"message","code","sqlstate"}}. A numeric code is turned
    // into text through toVariant. A body that is not JSON leaves all three empty; for example,
    // 500 with an HTML page becomes DatabaseError("HTTP 500", "", "", 500). A 401 is always
    // SessionError, whatever its code.
    if (answer.status >= 200 && answer.status < 300) return;
    QString message;
    QString code;
    QString sqlstate;
    try {
        const QJsonObject error = parseObject(answer.body).value("error").toObject();
        message = error.value("message").toString();
        code = error.value("code").toVariant().toString();
        sqlstate = error.value("sqlstate").toString();
    } catch (const ProtocolError&) {
    }
    if (message.isEmpty()) message = QStringLiteral("HTTP %1").arg(answer.status);
    if (answer.status == 401) throw SessionError(message);
    throw DatabaseError(message, code, sqlstate, answer.status);
}

}  // namespace

// Worked examples with port 8000: "db1:9000" gives "db1" and 9000. "db1:abc" or "db1:0" keep the
// whole text as the host, with port 8000. "::1" has two colons and stays whole. ":9000" has its
// colon at index 0, so it also stays whole.
void splitHostPort(const QString& text, int port, QString& hostOut, int& portOut) {
    const QString t = text.trimmed();
    hostOut = t;
    portOut = port;
    const int colon = t.lastIndexOf(':');
    // One colon only: an IPv6 address is left whole.
    if (colon > 0 && t.indexOf(':') == colon) {
        bool ok = false;
        const int p = t.mid(colon + 1).toInt(&ok);
        if (ok && p > 0 && p < 65536) {
            hostOut = t.left(colon);
            portOut = p;
        }
    }
}

// The host starts empty, so every call throws ConnectionError until connectServerPort sets it. The
// renewal timer is the lambda's context object, so the connection goes away together with the
// timer.
Connection::Connection(QString name, QString serverClass, int defaultPort)
    : m_name(std::move(name)),
      m_serverClass(std::move(serverClass)),
      m_defaultPort(defaultPort),
      m_port(defaultPort),
      m_nam(std::make_unique<QNetworkAccessManager>()),
      m_renewTimer(std::make_unique<QTimer>()) {
    m_renewTimer->setSingleShot(true);
    QObject::connect(m_renewTimer.get(), &QTimer::timeout, m_renewTimer.get(),
                     [this] { renewWhenIdle(); });
}

Connection::~Connection() = default;

bool Connection::busy() { return g_callsInFlight > 0; }

QString Connection::baseUrl() const {
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(m_host);
    url.setPort(m_port);
    url.setPath(QStringLiteral("/datasnap/rest/"));
    return url.toString();
}

void Connection::connectServerPort(const QString& host, int port) {
    if (m_connected) return;
    splitHostPort(host, port > 0 ? port : m_defaultPort, m_host, m_port);
    connectServer();
}

void Connection::connectServer() {
    if (m_connected) return;
    if (m_host.isEmpty()) throw ConnectionError(m_name + QStringLiteral(": no host name set"));
    // Any HTTP answer at all shows that the server is there.
    const QJsonObject body{{"value", QString()}};
    const QByteArray bytes = QJsonDocument(body).toJson(QJsonDocument::Compact);
    // send() is used directly, so this check carries no token, attempts no renewal and never
    // passes the status to raiseForStatus.
    send(*m_nam, QUrl(baseUrl() + m_serverClass + "/EchoString"), "POST", &bytes, QString(),
         m_connectTimeoutMs);
    m_connected = true;
}

void Connection::disconnect() {
    // The token is kept, so a later connectServer resumes the same session.
    m_connected = false;
    // Drops kept-alive sockets, so the next connect really reaches the host.
    // (The manager itself stays: a call may still be waiting on it.)
    m_nam->clearConnectionCache();
}

QJsonObject Connection::call(const QString& serverClass, const QString& method,
                             const QByteArray& verb, const QJsonObject* body, int timeoutMs) {
    return parseObject(callRaw(serverClass, method, verb, body, timeoutMs));
}

QByteArray Connection::callRaw(const QString& serverClass, const QString& method,
                               const QByteArray& verb, const QJsonObject* body, int timeoutMs,
                               AnswerStream* stream) {
    // Only the host is checked, not m_connected. A call on a disconnected connection is still
    // attempted, and any answer marks it connected again.
    if (m_host.isEmpty()) throw ConnectionError(m_name + QStringLiteral(": no host name set"));
    const QByteArray bytes =
        body ? QJsonDocument(*body).toJson(QJsonDocument::Compact) : QByteArray();
    // The token is copied before the wait. If m_token changes while this call sits in its event
    // loop (through a renewal or setToken), the 401 check below compares against the token
    // actually sent, and a refusal of the old token is not reported.
    const QString token = m_token;
    HttpAnswer answer;
    try {
        answer = send(*m_nam, QUrl(baseUrl() + serverClass + "/" + method), verb,
                      body ? &bytes : nullptr, token, timeoutMs, stream);
    } catch (const ConnectionError&) {
        // Only a missing answer clears the connected flag. A DatabaseError raised later leaves the
        // connection marked connected, since the server did answer.
        m_connected = false;
        throw;
    }
    m_connected = true;
    // A wrong password is not a refused session.
    if (answer.status == 401 && !token.isEmpty() && method != QLatin1String("Authenticate") &&
        token == m_token && !m_refusalReported) {
        // m_refusalReported limits the handler to one run per token, and setToken clears it. The
        // renewal timer is stopped so idle renewal does not retry a token already refused.
        m_refusalReported = true;
        m_renewTimer->stop();
        if (m_onSessionRefused) m_onSessionRefused();
    }
    // This runs after the handler, so the caller still receives SessionError for the refused call.
    raiseForStatus(answer);
    return answer.body;
}

QJsonObject Connection::callChecked(const QString& method, const QByteArray& verb,
                                    const QJsonObject* body) {
    // Any renewal failure that renewIfDue does not swallow reaches the caller before its own call
    // is sent.
    renewIfDue();
    return call(m_serverClass, method, verb, body, m_timeoutMs);
}

QByteArray Connection::callCheckedRaw(const QString& method, const QByteArray& verb,
                                      const QJsonObject* body, AnswerStream* stream) {
    renewIfDue();
    return callRaw(m_serverClass, method, verb, body, m_timeoutMs, stream);
}

void Connection::setToken(const QString& token) {
    m_token = token;
    // A lifetime of 0 keeps renewIfDue and renewWhenIdle away from this token until takeToken
    // records a lifetime. Clearing m_refusalReported lets a refusal of the new token be reported
    // again.
    m_tokenLifetimeMs = 0;
    m_refusalReported = false;
    m_renewTimer->stop();
}

void Connection::takeToken(const QJsonObject& answer, const char* call) {
    const QString token = answer.value("token").toString();
    if (token.isEmpty())
        throw ProtocolError(QStringLiteral("%1 gave no token").arg(QLatin1String(call)));
    setToken(token);
    // "lifetime" is read in seconds and may be fractional. When it is missing, the lifetime is
    // "expires" (ISO time) minus the current UTC time. Example: lifetime 600 gives 600000 ms and a
    // timer at 300000 ms. When neither yields a positive value, the token is kept but never
    // renewed.
    qint64 lifetimeMs = static_cast<qint64>(answer.value("lifetime").toDouble() * 1000);
    if (lifetimeMs <= 0) {
        const QDateTime expires =
            QDateTime::fromString(answer.value("expires").toString(), Qt::ISODate);
        if (expires.isValid()) lifetimeMs = QDateTime::currentDateTimeUtc().msecsTo(expires);
    }
    if (lifetimeMs <= 0) return;
    m_tokenLifetimeMs = lifetimeMs;
    m_tokenAge.start();
    // The timer is capped at INT_MAX because QTimer takes an int, while the lifetime is a qint64.
    m_renewTimer->start(static_cast<int>(std::min<qint64>(lifetimeMs / 2, INT_MAX)));
}

void Connection::renewToken() {
    if (m_token.isEmpty()) throw SessionError(m_name + QStringLiteral(": no session to renew"));
    // The Reset guard clears m_renewing even when the call or takeToken throws. While the flag is
    // set, renewIfDue returns at once and renewWhenIdle reschedules itself.
    m_renewing = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_renewing};
    const QJsonObject body;
    takeToken(call(m_serverClass, QStringLiteral("Renew"), "POST", &body, m_timeoutMs), "Renew");
}

void Connection::logout() {
    // Without a token nothing is sent and the token state is left as it is.
    if (m_token.isEmpty()) return;
    m_renewing = true;  // no renewal in the middle of ending the session
    try {
        const QJsonObject body;
        call(m_serverClass, QStringLiteral("Logout"), "POST", &body, m_timeoutMs);
    } catch (...) {
    }
    m_renewing = false;
    // Clearing the token also stops the renewal timer.
    setToken(QString());
}

void Connection::renewIfDue() {
    if (m_renewing || m_token.isEmpty() || m_tokenLifetimeMs <= 0 ||
        m_tokenAge.elapsed() < m_tokenLifetimeMs / 2) {
        return;
    }
    try {
        // Only DatabaseError and ProtocolError are swallowed. Other errors, such as SessionError
        // or ConnectionError, leave here and abort the caller's call.
        renewToken();
    } catch (const DatabaseError&) {
        // A server that cannot renew still serves the token it gave.
    } catch (const ProtocolError&) {
    }
}

void Connection::renewWhenIdle() {
    // Runs from the single-shot timer. A successful renewal goes through takeToken, which re-arms
    // the timer at half the new lifetime.
    if (m_token.isEmpty() || m_tokenLifetimeMs <= 0) return;
    // Calls are not re-entrant: wait for the one in progress.
    if (busy() || m_renewing) {
        m_renewTimer->start(kRenewBusyRetryMs);
        return;
    }
    try {
        renewToken();
    } catch (const SessionError&) {
        // Reported through the refusal handler.
    } catch (const RemoteError&) {
        // Unreachable for now: try again while the token may still be valid.
        m_renewTimer->start(
            static_cast<int>(std::clamp<qint64>(m_tokenLifetimeMs / 10, 1000, 60000)));
    }
}

bool Connection::authenticate(const QString& mid, const QString& password) {
    const QJsonObject body{{"mid", mid}, {"password", password}};
    QJsonObject answer;
    try {
        // call is used, not callChecked, so no renewal is tried first. callRaw skips the refusal
        // handler for "Authenticate", so a 401 here only raises SessionError, which becomes false
        // with the token cleared.
        answer = call(m_serverClass, QStringLiteral("Authenticate"), "POST", &body, m_timeoutMs);
    } catch (const SessionError&) {
        setToken(QString());
        return false;
    }
    takeToken(answer, "Authenticate");
    return true;
}

bool Connection::userLogin(const QString& user, const QString& password, bool admin) {
    const QJsonObject body{{"user", user}, {"password", password}, {"admin", admin}};
    QJsonObject answer;
    try {
        // Goes through callChecked, so the member's current token is sent and renewed if due. On
        // success, takeToken replaces it with the token the server returned.
        answer = callChecked(QStringLiteral("UserLogin"), "POST", &body);
    } catch (const DatabaseError& e) {
        // Only a wrong ID or password is a refusal; a wait is said as one.
        if (e.code() == QLatin1String("login_failed")) return false;
        throw;
    }
    takeToken(answer, "UserLogin");
    return true;
}

QueryResult Connection::open(const QString& provider, const QString& sql, const Params& params) {
    const QJsonObject body{{"provider", provider}, {"sql", sql}, {"params", paramsToJson(params)}};
    AnswerStream stream;
    // The successful answer is fed to the stream as it arrives, and the returned bytes are empty.
    // An error status throws from raiseForStatus before finish is reached.
    callCheckedRaw(QStringLiteral("Open"), "POST", &body, &stream);
    return stream.finish();
}

QueryResult Connection::openNamed(const QString& provider, const QString& query,
                                  const Params& params) {
    const QJsonObject body{
        {"provider", provider}, {"query", query}, {"params", paramsToJson(params)}};
    // No stream is used: the whole body is read first and parsed afterwards.
    return queryResultFromBody(callCheckedRaw(QStringLiteral("Open"), "POST", &body));
}

qint64 Connection::execute(const QString& provider, const QString& sql, const Params& params) {
    const QJsonObject body{{"provider", provider}, {"sql", sql}, {"params", paramsToJson(params)}};
    const QJsonObject answer = callChecked(QStringLiteral("Execute"), "POST", &body);
    // A missing or non-integer "affected" gives -1.
    return answer.value("affected").toInteger(-1);
}

std::vector<qint64> Connection::executeBatch(const QString& provider,
                                             const std::vector<Statement>& statements) {
    QJsonArray list;
    for (const Statement& s : statements)
        list.append(QJsonObject{{"sql", s.sql}, {"params", paramsToJson(s.params)}});
    const QJsonObject body{{"provider", provider}, {"statements", list}};
    const QJsonObject answer = callChecked(QStringLiteral("ExecuteBatch"), "POST", &body);
    std::vector<qint64> affected;
    // One entry per element of the "affected" array, in its order, with -1 for any element that is
    // not an integer.
    for (const QJsonValue& v : answer.value("affected").toArray())
        affected.push_back(v.toInteger(-1));
    return affected;
}

QDateTime Connection::serverDateTime() {
    // A GET with no body. The "now" text goes through parseTimestamp, and an unparsable or missing
    // value is a ProtocolError.
    const QJsonObject answer = callChecked(QStringLiteral("ServerDate"), "GET", nullptr);
    const QDateTime now = parseTimestamp(answer.value("now").toString());
    if (!now.isValid()) throw ProtocolError(QStringLiteral("ServerDate gave no date"));
    return now;
}

QString Connection::echoString(const QString& value) {
    const QJsonObject body{{"value", value}};
    // The echo method lives in TServerMethods1 on every server.
    const QJsonObject answer = call(QStringLiteral("TServerMethods1"), QStringLiteral("EchoString"),
                                    "POST", &body, m_timeoutMs);
    return answer.value("value").toString();
}

QString Connection::signUp(const QJsonObject& form) {
    const QJsonObject answer = callChecked(QStringLiteral("SignUp"), "POST", &form);
    // A missing "mid" yields an empty string rather than an error.
    return answer.value("mid").toString();
}

}  // namespace pomini::remote

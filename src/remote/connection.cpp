#include "remote/connection.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace pomini::remote {

namespace {

int g_callsInFlight = 0;

struct InFlight {
    InFlight() { ++g_callsInFlight; }
    ~InFlight() { --g_callsInFlight; }
};

struct HttpAnswer {
    int status = 0;
    QByteArray body;
};

QJsonObject parseObject(const QByteArray& body) {
    if (body.trimmed().isEmpty()) return {};
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        throw ProtocolError(QStringLiteral("answer is not a JSON object"));
    return doc.object();
}

// Sends one request and waits for its answer.  Only a missing answer raises
// (ConnectionError); any HTTP status is returned to the caller.
HttpAnswer send(QNetworkAccessManager& nam, const QUrl& url, const QByteArray& verb,
                const QByteArray* body, const QString& token, int timeoutMs) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Accept", "application/json");
    if (!token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);

    InFlight inFlight;
    QNetworkReply* reply =
        body ? nam.sendCustomRequest(request, verb, *body) : nam.sendCustomRequest(request, verb);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> guard(
        reply, [](QNetworkReply* r) { r->deleteLater(); });

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    timer.start(timeoutMs);
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    HttpAnswer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (timedOut)
        throw ConnectionError(QStringLiteral("%1: no answer within %2 ms")
                                  .arg(url.toString(QUrl::RemoveQuery))
                                  .arg(timeoutMs));
    if (answer.status == 0) {
        const bool reset = reply->error() == QNetworkReply::RemoteHostClosedError;
        throw ConnectionError(
            QStringLiteral("%1: %2").arg(url.toString(QUrl::RemoveQuery), reply->errorString()),
            reset);
    }
    answer.body = reply->readAll();
    return answer;
}

// Turns an answer with an error status into the matching exception.
void raiseForStatus(const HttpAnswer& answer) {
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

Connection::Connection(QString name, QString serverClass, int defaultPort)
    : m_name(std::move(name)),
      m_serverClass(std::move(serverClass)),
      m_defaultPort(defaultPort),
      m_port(defaultPort),
      m_nam(std::make_unique<QNetworkAccessManager>()) {}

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
    send(*m_nam, QUrl(baseUrl() + m_serverClass + "/EchoString"), "POST", &bytes, QString(),
         m_connectTimeoutMs);
    m_connected = true;
}

void Connection::disconnect() {
    m_connected = false;
    // Drops kept-alive sockets, so the next connect really reaches the host.
    // (The manager itself stays: a call may still be waiting on it.)
    m_nam->clearConnectionCache();
}

QJsonObject Connection::call(const QString& serverClass, const QString& method,
                             const QByteArray& verb, const QJsonObject* body, int timeoutMs) {
    if (m_host.isEmpty()) throw ConnectionError(m_name + QStringLiteral(": no host name set"));
    const QByteArray bytes =
        body ? QJsonDocument(*body).toJson(QJsonDocument::Compact) : QByteArray();
    HttpAnswer answer;
    try {
        answer = send(*m_nam, QUrl(baseUrl() + serverClass + "/" + method), verb,
                      body ? &bytes : nullptr, m_token, timeoutMs);
    } catch (const ConnectionError&) {
        m_connected = false;
        throw;
    }
    m_connected = true;
    raiseForStatus(answer);
    return parseObject(answer.body);
}

QJsonObject Connection::callChecked(const QString& method, const QByteArray& verb,
                                    const QJsonObject* body) {
    return call(m_serverClass, method, verb, body, m_timeoutMs);
}

bool Connection::authenticate(const QString& mid, const QString& password) {
    const QJsonObject body{{"mid", mid}, {"password", password}};
    QJsonObject answer;
    try {
        answer = callChecked(QStringLiteral("Authenticate"), "POST", &body);
    } catch (const SessionError&) {
        m_token.clear();
        return false;
    }
    const QString token = answer.value("token").toString();
    if (token.isEmpty()) throw ProtocolError(QStringLiteral("Authenticate gave no token"));
    m_token = token;
    return true;
}

QueryResult Connection::open(const QString& provider, const QString& sql, const Params& params) {
    const QJsonObject body{{"provider", provider}, {"sql", sql}, {"params", paramsToJson(params)}};
    return queryResultFromJson(callChecked(QStringLiteral("Open"), "POST", &body));
}

qint64 Connection::execute(const QString& provider, const QString& sql, const Params& params) {
    const QJsonObject body{{"provider", provider}, {"sql", sql}, {"params", paramsToJson(params)}};
    const QJsonObject answer = callChecked(QStringLiteral("Execute"), "POST", &body);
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
    for (const QJsonValue& v : answer.value("affected").toArray())
        affected.push_back(v.toInteger(-1));
    return affected;
}

QDateTime Connection::serverDateTime() {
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

}  // namespace pomini::remote

/*
 * Runs a minimal HTTP/1.1 server on a system-chosen loopback port for tests that need a peer that
 * replies, hangs or drops. Bytes from each connection are gathered per socket until a full header
 * block and its Content-Length body have arrived. Each complete request is then appended to
 * requests and passed to handler, whose Answer decides whether a JSON reply is written, nothing is
 * sent, or the socket is aborted. Tests swap handler between calls and inspect requests or count
 * afterwards, while deadHost supplies an address that refuses connections.
 */
#pragma once
// A small HTTP peer on a loopback port that answers as the test tells it:
// a status and body, no answer at all, or a dropped connection.  It stands in
// for an unreachable, slow or refusing server; the database behaviour is
// tested against the real server.
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <vector>

class PeerStandIn : public QObject {
public:
    // One parsed request. The method and path come from the request line, and the body is exactly
    // Content-Length bytes.
    struct Request {
        QByteArray method;
        QByteArray path;
        QMap<QByteArray, QByteArray> headers;  // names in lower case
        QByteArray body;
        // Yields an empty object when the body is not a JSON object.
        QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    };
    struct Answer {
        // Hang writes nothing and leaves the socket open, so the client can only time out. Drop
        // aborts the socket without a reply.
        enum Mode { Reply, Hang, Drop };
        int status = 200;
        QByteArray body = "{}";
        Mode mode = Reply;
    };

    // Default handler: status 200 with body "{}" for every request.
    std::function<Answer(const Request&)> handler = [](const Request&) { return Answer{}; };
    // Filled in arrival order, before the handler runs, so a handler can already see its own
    // request here.
    std::vector<Request> requests;

    PeerStandIn() {
        // Port 0 lets the system pick a free port, which port() reports afterwards.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                // Parenting the socket to the peer ends its lifetime with the peer's.
                s->setParent(this);
                connect(s, &QTcpSocket::readyRead, this, [this, s] { onRead(s); });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(port()); }
    // Counts recorded requests whose path ends with pathEnd, e.g. "/Open" matches
    // "/datasnap/rest/TServerMethods2/Open".
    int count(const QByteArray& pathEnd) const {
        int n = 0;
        for (const Request& r : requests) n += r.path.endsWith(pathEnd) ? 1 : 0;
        return n;
    }

    // A loopback port with nothing listening.
    static QString deadHost(const char* name = "127.0.0.1") {
        // Binds a free loopback port and closes it again, so connecting to the returned name:port
        // is refused. The name changes only the host text, e.g. "localhost:54321".
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        return QStringLiteral("%1:%2").arg(QLatin1String(name)).arg(port);
    }

private:
    void onRead(QTcpSocket* s) {
        // Data for one request can arrive over several readyRead signals, so it accumulates per
        // socket.
        QByteArray& buf = m_buffers[s];
        buf += s->readAll();
        // Loops so that several requests already sitting in the buffer are each answered in turn.
        for (;;) {
            const int end = buf.indexOf("\r\n\r\n");
            if (end < 0) return;
            Request r;
            const QList<QByteArray> lines = buf.left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            r.method = first.value(0);
            r.path = first.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                // Lines without a name before the colon are skipped; trimming also removes the
                // '\r' left by splitting on '\n'.
                const int colon = lines[i].indexOf(':');
                if (colon > 0)
                    r.headers[lines[i].left(colon).trimmed().toLower()] =
                        lines[i].mid(colon + 1).trimmed();
            }
            // A missing Content-Length means an empty body. With headers ending at offset 40 and a
            // length of 10, the loop waits until 54 bytes are buffered.
            const int length = r.headers.value("content-length", "0").toInt();
            if (buf.size() < end + 4 + length) return;
            r.body = buf.mid(end + 4, length);
            buf.remove(0, end + 4 + length);
            requests.push_back(r);
            const Answer a = handler(r);
            // Returning on Hang leaves any later buffered request unparsed until more data
            // arrives.
            if (a.mode == Answer::Hang) return;
            if (a.mode == Answer::Drop) {
                s->abort();
                return;
            }
            // The reason phrase is a fixed "X", and the body length is taken from the answer's
            // bytes.
            QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status) + " X\r\n";
            out += "Content-Type: application/json\r\nContent-Length: " +
                   QByteArray::number(a.body.size()) + "\r\n\r\n" + a.body;
            s->write(out);
        }
    }

    QTcpServer m_server;
    QMap<QTcpSocket*, QByteArray> m_buffers;
};

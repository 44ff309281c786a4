#pragma once
// Failures of the remote layer.  Screens tell the kinds apart: only a
// ConnectionError (no answer from the server) gets the application-wide
// "server connection" messages; a DatabaseError carries the SQLSTATE.
#include <QString>
#include <stdexcept>

namespace pomini::remote {

class RemoteError : public std::runtime_error {
public:
    explicit RemoteError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    // The text as the server or the network layer gave it.
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// The server could not be reached: refused, unknown host, reset, timeout.
class ConnectionError : public RemoteError {
public:
    enum class Cause {
        Unreachable,  // refused, unknown host, no route
        Lost,         // the peer closed the connection under the request
        TimedOut,     // no answer within the call's limit
    };
    explicit ConnectionError(const QString& message, Cause cause = Cause::Unreachable)
        : RemoteError(message), m_cause(cause) {}
    Cause cause() const { return m_cause; }
    // The peer closed the connection under the request (socket error 10054).
    bool resetByPeer() const { return m_cause == Cause::Lost; }

private:
    Cause m_cause;
};

// The server refused the session (HTTP 401): no token, unknown or expired.
class SessionError : public RemoteError {
public:
    using RemoteError::RemoteError;
};

// The server answered with an error for the statement or the request.
class DatabaseError : public RemoteError {
public:
    DatabaseError(const QString& message, QString code, QString sqlstate, int httpStatus)
        : RemoteError(message),
          m_code(std::move(code)),
          m_sqlstate(std::move(sqlstate)),
          m_httpStatus(httpStatus) {}
    const QString& code() const { return m_code; }
    // Five-character SQLSTATE of the database error, empty for request errors.
    const QString& sqlstate() const { return m_sqlstate; }
    int httpStatus() const { return m_httpStatus; }

private:
    QString m_code;
    QString m_sqlstate;
    int m_httpStatus;
};

// The answer could not be understood (not the JSON the protocol promises).
class ProtocolError : public RemoteError {
public:
    using RemoteError::RemoteError;
};

// How an error stands to a retry.  An outage passes by itself: the server
// not reached, lost under the call, silent past the limit, or there but
// unable to serve for now (HTTP 503: its database restarting, every
// connection busy; 504: a statement past the database's limit).  None for
// errors a retry would meet again.
enum class Outage { None, Unreachable, Lost, TimedOut, Unavailable, Busy, StatementTimeout };

inline Outage outageOf(const std::exception& error) {
    if (const auto* c = dynamic_cast<const ConnectionError*>(&error)) {
        switch (c->cause()) {
            case ConnectionError::Cause::Lost:
                return Outage::Lost;
            case ConnectionError::Cause::TimedOut:
                return Outage::TimedOut;
            case ConnectionError::Cause::Unreachable:
                return Outage::Unreachable;
        }
    }
    if (const auto* d = dynamic_cast<const DatabaseError*>(&error)) {
        if (d->httpStatus() == 503) return d->code() == QLatin1String("busy") ? Outage::Busy
                                                                             : Outage::Unavailable;
        if (d->httpStatus() == 504) return Outage::StatementTimeout;
    }
    return Outage::None;
}

}  // namespace pomini::remote

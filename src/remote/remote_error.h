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
    explicit ConnectionError(const QString& message, bool resetByPeer = false)
        : RemoteError(message), m_resetByPeer(resetByPeer) {}
    // The peer closed the connection under the request (socket error 10054).
    bool resetByPeer() const { return m_resetByPeer; }

private:
    bool m_resetByPeer;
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

}  // namespace pomini::remote

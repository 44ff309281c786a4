/*
 * Keeps a process-wide log of failed opens and wraps the Connection calls that fill or borrow a
 * DataSet. The log is a mutex-guarded ring of recent lines, and each new line is also forwarded to
 * an optional sink. The open helpers differ in what happens on failure: fbTableOpen and
 * fbNamedOpen close the set first and turn any exception into a log line and false, while
 * pTableOpen logs, rethrows and touches the set only after a full answer. The server-date helpers
 * format Connection::serverDateTime, and quoteLiteral builds literals for nested link SQL.
 */
#include "remote/remote_sql.h"

#include <QMutex>
#include <QMutexLocker>
#include <deque>

namespace pomini::remote {

namespace {

// Upper bound on the lines kept; append drops the oldest beyond it, so the 501st line pushes out
// the first.
constexpr int kLogLines = 500;

// Shared by every DiagnosticLog method; each access holds the mutex.
struct LogState {
    QMutex mutex;
    std::deque<QString> lines;
    std::function<void(const QString&)> sink;
};

// A function-local static, built on first use with initialisation that is thread-safe under C++11.
LogState& logState() {
    static LogState state;
    return state;
}

}  // namespace

void DiagnosticLog::append(const QString& line) {
    // The sink is copied under the lock and called after it is released, so a sink that calls
    // lines() or append() does not lock the non-recursive mutex twice.
    std::function<void(const QString&)> sink;
    {
        LogState& s = logState();
        QMutexLocker lock(&s.mutex);
        s.lines.push_back(line);
        while (s.lines.size() > kLogLines) s.lines.pop_front();
        sink = s.sink;
    }
    if (sink) sink(line);
}

void DiagnosticLog::setSink(std::function<void(const QString&)> sink) {
    LogState& s = logState();
    QMutexLocker lock(&s.mutex);
    s.sink = std::move(sink);
}

QStringList DiagnosticLog::lines() {
    LogState& s = logState();
    QMutexLocker lock(&s.mutex);
    return QStringList(s.lines.begin(), s.lines.end());
}

void DiagnosticLog::clear() {
    LogState& s = logState();
    QMutexLocker lock(&s.mutex);
    s.lines.clear();
}

namespace {

void logFailedOpen(Connection& connection, const QString& provider, const QString& sql,
                   const std::exception& e) {
    // Only the SQL text: parameter values may hold passwords or personal numbers.
    DiagnosticLog::append(QStringLiteral("[%1/%2] %3\n%4")
                              .arg(connection.name(), provider, sql,
                                   QString::fromStdString(e.what())));
}

}  // namespace

bool fbTableOpen(Connection& connection, DataSet& set, const QString& provider, const QString& sql,
                 const Params& params,
                 const std::function<QueryResult(const QueryResult&)>& shape) {
    // Closing before the call means a failure leaves the set empty rather than holding the
    // previous answer.
    if (set.active()) set.close();
    set.providerName = provider;
    // An empty `sql` reopens the set's previous command text.
    if (!sql.isEmpty()) set.commandText = sql;
    try {
        QueryResult answer = connection.open(provider, set.commandText, params);
        set.setResult(shape ? shape(answer) : std::move(answer));
        return true;
    } catch (const std::exception& e) {
        logFailedOpen(connection, provider, set.commandText, e);
        set.close();
        return false;
    }
}

void pTableOpen(Connection& connection, DataSet& set, const QString& provider, const QString& sql,
                const Params& params,
                const std::function<QueryResult(const QueryResult&)>& shape) {
    // The text is resolved without writing to the set, so the set is untouched when the call
    // throws.
    const QString text = sql.isEmpty() ? set.commandText : sql;
    QueryResult rows;
    try {
        QueryResult answer = connection.open(provider, text, params);
        rows = shape ? shape(answer) : std::move(answer);
    } catch (const std::exception& e) {
        logFailedOpen(connection, provider, text, e);
        // A bare throw rethrows the original object, so callers still see ConnectionError,
        // DatabaseError and the other kinds.
        throw;
    }
    // Only a full answer replaces what the set held.
    if (set.active()) set.close();
    set.providerName = provider;
    set.commandText = text;
    set.setResult(std::move(rows));
}

bool fbNamedOpen(Connection& connection, DataSet& set, const QString& provider,
                 const QString& query, const Params& params) {
    if (set.active()) set.close();
    set.providerName = provider;
    // The "@" prefix marks a named query in commandText and in the log line.
    set.commandText = QStringLiteral("@") + query;
    try {
        set.setResult(connection.openNamed(provider, query, params));
        return true;
    } catch (const std::exception& e) {
        logFailedOpen(connection, provider, set.commandText, e);
        set.close();
        return false;
    }
}

qint64 pExecSql(Connection& connection, DataSet& set, const QString& provider, const QString& sql,
                const Params& params) {
    // The set stays closed after the command, and errors propagate with it closed.
    if (set.active()) set.close();
    set.providerName = provider;
    set.commandText = sql;
    return connection.execute(provider, sql, params);
}

qint64 pExecSql(Connection& connection, const QString& provider, const QString& sql,
                const Params& params) {
    return connection.execute(provider, sql, params);
}

QString fsServerDate(Connection& connection) {
    // Gives, for example, "20240229"; the time helper below uses 24-hour "HH", as in "14:05:09".
    return connection.serverDateTime().toString(QStringLiteral("yyyyMMdd"));
}

QDateTime fdServerDateTime(Connection& connection) { return connection.serverDateTime(); }

QString fsServerTimeS(Connection& connection) {
    return connection.serverDateTime().toString(QStringLiteral("HH:mm:ss"));
}

QString pSetCustDbIp(Connection& base, DataSet& set, const QString& hostName) {
    if (hostName.isEmpty()) return {};
    // Falls back to provider "dstpFind2" when the set has none yet.
    if (!fbNamedOpen(base, set,
                     set.providerName.isEmpty() ? QStringLiteral("dstpFind2") : set.providerName,
                     QStringLiteral("server_address"), {hostName}))
        return {};
    set.first();
    return set.asString(QStringLiteral("dbaddress"));
}

QString fsLinkText(const ClientConfig& config, LinkTarget target) {
    switch (target) {
        case LinkTarget::Base:
            return config.baseLink;
        case LinkTarget::Term:
            return config.termLink;
        case LinkTarget::Face:
            return config.faceLink;
        case LinkTarget::Member:
            return config.memberLink;
    }
    // Reached only for a value outside the four enumerators, such as a cast integer.
    return {};
}

QString quoteLiteral(const QString& value, int nesting) {
    QString inner = value;
    inner.replace('\'', QStringLiteral("''"));
    QString literal = '\'' + inner + '\'';
    // For O'Neil, nesting 0 gives 'O''Neil' and nesting 1 gives ''O''''Neil''.
    for (int level = 0; level < nesting; ++level) literal.replace('\'', QStringLiteral("''"));
    return literal;
}

}  // namespace pomini::remote

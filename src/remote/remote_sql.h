#pragma once
// The two remote-SQL operations every screen uses, the server date, the
// database-address look-up and the quoting helper.  Values always travel as
// bound parameters ($1, $2, ...) and never inside the SQL text.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

#include "remote/client_config.h"
#include "remote/connection.h"
#include "remote/dataset.h"

namespace pomini::remote {

// The hidden diagnostic log of the main window: the SQL text (never the
// parameter values) of failed opens and the error text.
class DiagnosticLog {
public:
    static void append(const QString& line);
    // Receives every new line (the main window's hidden memo); empty to unset.
    static void setSink(std::function<void(const QString&)> sink);
    // The most recent lines, oldest first.
    static QStringList lines();
    static void clear();
};

// Open query: runs `sql` on the provider and fills `set`.  True on success;
// on any failure false without a message, the set left closed, and the SQL
// text and error recorded in the diagnostic log.
// `shape`, when given, turns the answer into the rows the set holds (a store
// whose statement sends its rows in a compact form).
bool fbTableOpen(Connection& connection, DataSet& set, const QString& provider, const QString& sql,
                 const Params& params = {},
                 const std::function<QueryResult(const QueryResult&)>& shape = {});

// Open query that raises: as fbTableOpen, but a failure propagates
// (ConnectionError, SessionError, DatabaseError, …) after the diagnostic log
// line, and `set` keeps what it held, so a screen's one error policy can say
// why and leave the screen as it was.
void pTableOpen(Connection& connection, DataSet& set, const QString& provider, const QString& sql,
                const Params& params = {},
                const std::function<QueryResult(const QueryResult&)>& shape = {});

// The same for a named query of the base server (no SQL text is sent).
bool fbNamedOpen(Connection& connection, DataSet& set, const QString& provider,
                 const QString& query, const Params& params = {});

// Execute command: closes `set` (the dataset the command borrows) and runs the
// command.  Errors propagate: ConnectionError, SessionError, DatabaseError.
qint64 pExecSql(Connection& connection, DataSet& set, const QString& provider, const QString& sql,
                const Params& params = {});
qint64 pExecSql(Connection& connection, const QString& provider, const QString& sql,
                const Params& params = {});

// Server date "yyyyMMdd", date-time, and time "hh:mm:ss"; each asks the server.
QString fsServerDate(Connection& connection);
QDateTime fdServerDateTime(Connection& connection);
QString fsServerTimeS(Connection& connection);

// The database address of the application server `hostName`, read from the
// base database's directory (`base`, its named query) on `set`.  Empty input
// or no row gives empty text.
QString pSetCustDbIp(Connection& base, DataSet& set, const QString& hostName);

// Databases that SQL on one database reaches through a database link.
enum class LinkTarget { Base, Term, Face, Member };

// The link text for `dblink(…)`: the name of a foreign server whose address and
// login the database set-up keeps, so the client holds no link password.
QString fsLinkText(const ClientConfig& config, LinkTarget target);

// For the rare SQL text that must be built: `value` as a string literal, its
// quotes doubled, and doubled again for each level of link nesting
// (level 1 = inside the inner query text of a database link).
QString quoteLiteral(const QString& value, int nesting = 0);

}  // namespace pomini::remote

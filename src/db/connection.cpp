/*
 * Turns libpq failures into DbError with a SQLSTATE, gives each PGresult to a Result as soon as it
 * arrives, and opens connections with named overrides layered over a conninfo. exec sends every
 * value as a bound parameter, while execScript sends raw text. Transaction issues begin in its
 * constructor and rollback in its destructor unless commit ran first. withDatabase rebuilds a
 * conninfo string around a new database name.
 */
#include "db/connection.h"

#include <cstdlib>

namespace pomini::db {

namespace {

// Installed as the notice processor so server notices are dropped instead of being printed by
// libpq's default handler.
void ignoreNotice(void*, const char*) {}

DbError errorFrom(PGconn* conn, const PGresult* res) {
    const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    const char* primary = res ? PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    // Prefers the result's primary message, then the connection's message, so a null result still
    // reports what libpq knows.
    std::string message = primary ? primary : (conn ? PQerrorMessage(conn) : "");
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    if (message.empty()) message = "database error";
    std::string code = state ? state : "";
    // Without a SQLSTATE, a broken connection reports 08006 and anything else XX000, so sqlstate()
    // is never empty.
    if (code.empty()) code = (conn && PQstatus(conn) != CONNECTION_OK) ? "08006" : "XX000";
    return DbError(code, message);
}

Result checked(PGconn* conn, PGresult* raw) {
    // Wrapped before any check so the PGresult is cleared even when an error is thrown.
    Result res(raw);
    if (!raw) throw errorFrom(conn, nullptr);
    const auto status = PQresultStatus(raw);
    // An empty query string counts as success along with commands and row results.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY)
        throw errorFrom(conn, raw);
    return res;
}

}  // namespace

int Result::column(std::string_view name) const {
    for (int c = 0; c < columns(); ++c)
        if (name == PQfname(m_res.get(), c)) return c;
    return -1;
}

std::string Result::text(int row, int col) const {
    if (isNull(row, col)) return {};
    return std::string(PQgetvalue(m_res.get(), row, col),
                       static_cast<std::size_t>(PQgetlength(m_res.get(), row, col)));
}

std::optional<std::string> Result::value(int row, int col) const {
    if (isNull(row, col)) return std::nullopt;
    return text(row, col);
}

std::string Result::bytes(int row, int col) const {
    if (isNull(row, col)) return {};
    // A binary-format column already holds the raw bytes; only text-format bytea needs unescaping.
    if (PQfformat(m_res.get(), col) == 1) return text(row, col);
    std::size_t len = 0;
    unsigned char* raw = PQunescapeBytea(
        reinterpret_cast<const unsigned char*>(PQgetvalue(m_res.get(), row, col)), &len);
    if (!raw) throw DbError("22000", "bytea value could not be decoded");
    std::string out(reinterpret_cast<const char*>(raw), len);
    // The buffer from PQunescapeBytea is freed with PQfreemem once copied into the string.
    PQfreemem(raw);
    return out;
}

long long Result::affected() const {
    const char* n = m_res ? PQcmdTuples(m_res.get()) : "";
    // PQcmdTuples gives an empty string for statements without a row count, which maps to 0.
    return (n && *n) ? std::strtoll(n, nullptr, 10) : 0;
}

Connection::Connection(const std::string& conninfo, const ConnOverrides& overrides) {
    // The first dbname entry carries the whole conninfo (expand_dbname); the
    // entries after it replace single settings of it.
    std::vector<const char*> keys{"dbname"};
    std::vector<const char*> values{conninfo.c_str()};
    for (const auto& [k, v] : overrides) {
        keys.push_back(k.c_str());
        values.push_back(v.c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // The final 1 turns on expand_dbname, so the first value may be a whole conninfo or URI and
    // later keys override its settings; both arrays end with null as libpq requires.
    m_conn.reset(PQconnectdbParams(keys.data(), values.data(), 1));
    if (!m_conn) throw DbError("08001", "out of memory while connecting");
    if (PQstatus(m_conn.get()) != CONNECTION_OK) {
        std::string message = PQerrorMessage(m_conn.get());
        while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
            message.pop_back();
        // The failed PGconn is freed before throwing, so ok() and native() never see a half-open
        // connection.
        m_conn.reset();
        throw DbError("08001", message.empty() ? "connection failed" : message);
    }
    PQsetNoticeProcessor(m_conn.get(), &ignoreNotice, nullptr);
}

Result Connection::exec(std::string_view sql, const Params& params) {
    if (!m_conn) throw DbError("08003", "no connection");
    const std::string text(sql);
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    values.reserve(params.size());
    for (const auto& p : params) {
        // A null parameter goes as a null pointer with length 0; the data pointers stay valid
        // because params outlives the call.
        values.push_back(p.isNull() ? nullptr : p.value()->data());
        lengths.push_back(p.isNull() ? 0 : static_cast<int>(p.value()->size()));
        formats.push_back(p.isBinary() ? 1 : 0);
    }
    // No type array, so the server infers parameter types; the final 0 asks for text-format
    // results.
    PGresult* raw = PQexecParams(m_conn.get(), text.c_str(), static_cast<int>(params.size()),
                                 nullptr, values.data(), lengths.data(), formats.data(), 0);
    return checked(m_conn.get(), raw);
}

void Connection::execScript(std::string_view sql) {
    if (!m_conn) throw DbError("08003", "no connection");
    const std::string text(sql);
    // The result is checked for an error and then discarded; nothing from the script is returned.
    checked(m_conn.get(), PQexec(m_conn.get(), text.c_str()));
}

bool Connection::inTransaction() const {
    // Any state but idle counts, including a transaction in progress, an aborted one, or an
    // unknown status.
    return m_conn && PQtransactionStatus(m_conn.get()) != PQTRANS_IDLE;
}

Transaction::Transaction(Connection& conn) : m_conn(conn) { m_conn.exec("begin"); }

Transaction::~Transaction() {
    // After a successful commit nothing more is sent.
    if (m_done) return;
    try {
        m_conn.exec("rollback");
    } catch (...) {
        // The connection is gone; the server has rolled back already.
    }
}

void Transaction::commit() {
    m_conn.exec("commit");
    // m_done is set only after commit succeeds, so a failed commit still gets a rollback from the
    // destructor.
    m_done = true;
}

std::string withDatabase(const std::string& conninfo, const std::string& dbname) {
    char* err = nullptr;
    PQconninfoOption* opts = PQconninfoParse(conninfo.c_str(), &err);
    if (!opts) {
        std::string message = err ? err : "invalid connection string";
        if (err) PQfreemem(err);
        throw DbError("08001", message);
    }
    std::string out;
    // Each value is single-quoted with quotes and backslashes backslash-escaped, the form conninfo
    // parsing reads back.
    auto append = [&out](const char* key, const std::string& value) {
        if (!out.empty()) out += ' ';
        out += key;
        out += "='";
        for (char ch : value) {
            if (ch == '\'' || ch == '\\') out += '\\';
            out += ch;
        }
        out += '\'';
    };
    for (PQconninfoOption* o = opts; o->keyword; ++o) {
        if (std::string_view(o->keyword) == "dbname") continue;
        // Only options with a non-empty value are copied; the old dbname is skipped and the new
        // one is appended last.
        if (o->val && *o->val) append(o->keyword, o->val);
    }
    append("dbname", dbname);
    PQconninfoFree(opts);
    return out;
}

}  // namespace pomini::db

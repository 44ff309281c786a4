#pragma once
// Thin RAII layer over libpq. Every value travels as a bound parameter; there is
// no call that pastes values into SQL text.
#include <libpq-fe.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pomini::db {

// A failed connection or statement. sqlstate() is the five-character code
// ("08001" when the connection itself could not be made).
class DbError : public std::runtime_error {
public:
    DbError(std::string sqlstate, std::string message)
        : std::runtime_error(message),
          m_sqlstate(std::move(sqlstate)),
          m_message(std::move(message)) {}
    const std::string& sqlstate() const { return m_sqlstate; }
    const std::string& message() const { return m_message; }

private:
    std::string m_sqlstate;
    std::string m_message;
};

// One statement parameter: text (the default), raw bytes for bytea, or null.
class Param {
public:
    Param(std::nullptr_t) {}
    Param(std::string value) : m_value(std::move(value)) {}
    Param(std::string_view value) : m_value(std::string(value)) {}
    Param(const char* value) : m_value(std::string(value)) {}
    Param(std::optional<std::string> value) : m_value(std::move(value)) {}
    Param(int value) : m_value(std::to_string(value)) {}
    Param(long long value) : m_value(std::to_string(value)) {}

    static Param null() { return Param(nullptr); }
    // Sent in binary format, for bytea columns (photos).
    static Param bytes(std::string data) {
        Param p(std::move(data));
        p.m_binary = true;
        return p;
    }

    bool isNull() const { return !m_value.has_value(); }
    bool isBinary() const { return m_binary; }
    const std::optional<std::string>& value() const { return m_value; }

private:
    std::optional<std::string> m_value;
    bool m_binary = false;
};

using Params = std::vector<Param>;

// Owns a PGresult. Values are read in text format; bytes() decodes bytea.
class Result {
public:
    Result() = default;
    explicit Result(PGresult* res) : m_res(res, &PQclear) {}

    PGresult* get() const { return m_res.get(); }
    int rows() const { return m_res ? PQntuples(m_res.get()) : 0; }
    int columns() const { return m_res ? PQnfields(m_res.get()) : 0; }
    std::string columnName(int col) const { return PQfname(m_res.get(), col); }
    int column(std::string_view name) const;  // -1 when absent
    Oid columnType(int col) const { return PQftype(m_res.get(), col); }
    bool isNull(int row, int col) const { return PQgetisnull(m_res.get(), row, col) != 0; }
    // Text of a value; empty string for null.
    std::string text(int row, int col) const;
    std::optional<std::string> value(int row, int col) const;
    // Raw bytes of a bytea value (text-format result decoded).
    std::string bytes(int row, int col) const;
    // Rows touched by INSERT/UPDATE/DELETE, 0 for other statements.
    long long affected() const;

private:
    std::unique_ptr<PGresult, decltype(&PQclear)> m_res{nullptr, &PQclear};
};

// Named connection settings that replace the ones in a conninfo string.
using ConnOverrides = std::vector<std::pair<std::string, std::string>>;

class Connection {
public:
    // conninfo is either "key=value ..." or a postgresql:// URI. overrides
    // (e.g. {"dbname","pomini_term"}, {"user",...}, {"password",...}) win over it.
    explicit Connection(const std::string& conninfo, const ConnOverrides& overrides = {});
    Connection(Connection&&) noexcept = default;
    Connection& operator=(Connection&&) noexcept = default;

    // One statement through PQexecParams. Throws DbError on failure.
    Result exec(std::string_view sql, const Params& params = {});
    // Several statements at once, without parameters: for trusted migration files
    // and set-up DDL only, never for anything that came from outside.
    void execScript(std::string_view sql);

    bool ok() const { return m_conn && PQstatus(m_conn.get()) == CONNECTION_OK; }
    bool inTransaction() const;
    PGconn* native() const { return m_conn.get(); }
    std::string database() const { return PQdb(m_conn.get()); }
    std::string user() const { return PQuser(m_conn.get()); }

private:
    std::unique_ptr<PGconn, decltype(&PQfinish)> m_conn{nullptr, &PQfinish};
};

// Rolls back on destruction unless commit() was called.
class Transaction {
public:
    explicit Transaction(Connection& conn);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Connection& m_conn;
    bool m_done = false;
};

// The conninfo with its database name replaced, as a "key=value" string.
std::string withDatabase(const std::string& conninfo, const std::string& dbname);

}  // namespace pomini::db

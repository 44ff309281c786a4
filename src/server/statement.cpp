#include "server/statement.h"

#include <poll.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "server/codec.h"

namespace pomini::server {

// One cell of the current row as libpq holds it.
struct StatementCell {
    const char* text;
    int length;
    bool null;
};

namespace {

using Cell = StatementCell;
using Clock = std::chrono::steady_clock;
using Status = StatementOutcome::Status;

constexpr Oid kByteaOid = 17;

// How long a cancelled statement may take to stop before the connection is
// given up.
constexpr std::chrono::seconds kCancelGrace{5};

std::string trimmed(const char* text) {
    std::string s = text ? text : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

// Postgres type names for the wire (the client maps them to field types).
const char* typeName(Oid type) {
    switch (type) {
        case 16:
            return "bool";
        case 17:
            return "bytea";
        case 18:
            return "char";
        case 19:
            return "name";
        case 20:
            return "int8";
        case 21:
            return "int2";
        case 23:
            return "int4";
        case 26:
            return "oid";
        case 700:
            return "float4";
        case 701:
            return "float8";
        case 1042:
            return "bpchar";
        case 1043:
            return "varchar";
        case 1082:
            return "date";
        case 1083:
            return "time";
        case 1114:
            return "timestamp";
        case 1184:
            return "timestamptz";
        case 1700:
            return "numeric";
        default:
            return "text";
    }
}

void describeColumns(const PGresult* res, std::string& out) {
    out = "[";
    for (int c = 0; c < PQnfields(res); ++c) {
        if (c) out += ',';
        out += "{\"name\":";
        appendJsonString(out, PQfname(res, c));
        out += ",\"type\":\"";
        out += typeName(PQftype(res, c));
        out += "\"}";
    }
    out += ']';
}

// Reads the row's cells once, for the limit check and the writing both, and
// returns the fewest bytes they take in wire form: a text at least its own
// length, bytes in base64 two thirds of their hex text.
size_t readCells(const PGresult* res, const std::vector<Oid>& types, std::vector<Cell>& cells) {
    size_t least = 0;
    for (size_t c = 0; c < types.size(); ++c) {
        const int col = static_cast<int>(c);
        Cell& cell = cells[c];
        cell.null = PQgetisnull(res, 0, col);
        cell.text = PQgetvalue(res, 0, col);
        cell.length = PQgetlength(res, 0, col);
        const auto length = static_cast<size_t>(cell.length);
        least += types[c] == kByteaOid ? length / 3 : length;
    }
    return least;
}

// Appends the row as a JSON array, after a comma unless it is the first. A
// row of short plain values (nearly every row) is written in `scratch` and
// appended in one piece; the others value by value.
void appendRow(const std::vector<Oid>& types, const std::vector<Cell>& cells, bool first,
               std::string& scratch, std::string& out) {
    const size_t n = types.size();
    size_t bound = n + 2;  // the brackets, the commas and the one in front
    for (size_t c = 0; c < n && bound; ++c) {
        if (cells[c].null) {
            bound += 4;
        } else if (const size_t b = wireValueBound(types[c], cells[c].length)) {
            bound += b;
        } else {
            bound = 0;
        }
    }
    if (bound) {
        if (scratch.size() < bound) scratch.resize(bound);
        char* const begin = scratch.data();
        char* p = begin;
        if (!first) *p++ = ',';
        *p++ = '[';
        for (size_t c = 0; c < n; ++c) {
            if (c) *p++ = ',';
            if (cells[c].null) {
                std::memcpy(p, "null", 4);
                p += 4;
            } else {
                p = writeWireValue(p, types[c], cells[c].text, cells[c].length);
            }
        }
        *p++ = ']';
        out.append(begin, static_cast<size_t>(p - begin));
        return;
    }
    if (!first) out += ',';
    out += '[';
    for (size_t c = 0; c < n; ++c) {
        if (c) out += ',';
        if (cells[c].null) {
            out += "null";
        } else {
            appendWireValue(out, types[c], cells[c].text, cells[c].length);
        }
    }
    out += ']';
}

void sendCancel(PGconn* conn) {
    if (PGcancel* cancel = PQgetCancel(conn)) {
        char err[256];
        PQcancel(cancel, err, sizeof err);
        PQfreeCancel(cancel);
    }
}

// Waits until the connection has input or the deadline passes.
bool waitReadable(PGconn* conn, Clock::time_point deadline) {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd pfd{PQsocket(conn), POLLIN, 0};
        const int r = ::poll(&pfd, 1, static_cast<int>(std::min<long long>(left, 1000)));
        if (r > 0) return true;
        if (r < 0 && errno != EINTR) return true;  // let PQconsumeInput report it
    }
}

}  // namespace

StatementRun::StatementRun(db::Connection& conn, std::string_view sql, const db::Params& params,
                           bool wantRows, const StatementLimits& limits)
    : m_conn(conn), m_wantRows(wantRows), m_limits(limits) {
    PGconn* pg = conn.native();
    const std::string text(sql);
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    std::vector<Oid> types;
    for (const auto& p : params) {
        values.push_back(p.isNull() ? nullptr : p.value()->data());
        lengths.push_back(p.isNull() ? 0 : static_cast<int>(p.value()->size()));
        formats.push_back(p.isBinary() ? 1 : 0);
        // Binary values need their type named; text leaves it to the database.
        types.push_back(p.isBinary() ? kByteaOid : 0);
    }
    if (!pg || PQstatus(pg) != CONNECTION_OK) {
        lost("no database connection");
        return;
    }
    if (!PQsendQueryParams(pg, text.c_str(), static_cast<int>(params.size()), types.data(),
                           values.data(), lengths.data(), formats.data(), 0)) {
        if (PQstatus(pg) != CONNECTION_OK) {
            lost(trimmed(PQerrorMessage(pg)));
            return;
        }
        // Refused before anything was sent (e.g. too many parameters).
        m_out.status = Status::DbError;
        m_out.sqlstate = "54023";
        m_out.message = trimmed(PQerrorMessage(pg));
        m_ended = true;
        return;
    }
    PQsetSingleRowMode(pg);

    // Big answers grow by doubling from here; small ones stay small.
    constexpr size_t kFirstReserve = 16u << 10;
    if (wantRows) {
        m_out.rowsJson.reserve(kFirstReserve);
        m_out.rowsJson = "[";
    }
    m_deadline = Clock::now() + limits.timeout;
}

StatementRun::~StatementRun() {
    if (!m_ended) abandon();
}

bool StatementRun::lost(const std::string& message) {
    m_out.status = Status::ConnectionLost;
    m_out.sqlstate = "08006";
    m_out.message = message;
    m_out.discardConnection = true;
    m_ended = true;
    return true;
}

void StatementRun::abandon() {
    if (m_ended) return;
    sendCancel(m_conn.native());
    m_out.discardConnection = true;
    m_ended = true;
}

void StatementRun::fail(const std::string& message) {
    abandon();
    m_out.status = Status::ConnectionLost;
    m_out.sqlstate = "08006";
    m_out.message = message;
    m_out.rowsJson.clear();
    if (m_wantRows) m_out.rowsJson = m_taken ? "]" : "[]";
}

void StatementRun::takeRows(std::string& into) {
    into.clear();
    into.swap(m_out.rowsJson);
    m_taken += into.size();
    // The next part is most likely as big as this one: room for it at once,
    // rather than growing to it by doubling (and copying) again.
    if (!m_ended) m_out.rowsJson.reserve(into.size() + into.size() / 8);
}

bool StatementRun::readSome(size_t bytes) {
    if (m_ended) return true;
    PGconn* pg = m_conn.native();
    StatementOutcome& out = m_out;
    for (;;) {
        if (m_wantRows && !m_cancelled && out.rowsJson.size() >= bytes) return false;
        while (PQisBusy(pg)) {
            if (!waitReadable(pg, m_deadline)) {
                if (m_cancelled) return lost("the database did not stop the statement");
                sendCancel(pg);
                m_cancelled = true;
                m_cancelReason = Status::Timeout;
                m_deadline = Clock::now() + kCancelGrace;
                continue;
            }
            if (!PQconsumeInput(pg)) return lost(trimmed(PQerrorMessage(pg)));
        }
        PGresult* raw = PQgetResult(pg);
        if (!raw) break;
        db::Result res(raw);
        switch (PQresultStatus(raw)) {
            case PGRES_SINGLE_TUPLE: {
                ++out.rows;
                if (!m_wantRows || m_cancelled) break;
                if (!m_haveColumns) {
                    describeColumns(raw, out.columnsJson);
                    m_haveColumns = true;
                    m_columnTypes.resize(static_cast<size_t>(PQnfields(raw)));
                    for (size_t c = 0; c < m_columnTypes.size(); ++c)
                        m_columnTypes[c] = PQftype(raw, static_cast<int>(c));
                    m_cells.resize(m_columnTypes.size());
                }
                // A row whose values alone pass the byte limit is refused before
                // anything is converted.
                bool fits =
                    out.rows <= m_limits.maxRows &&
                    m_taken + out.rowsJson.size() + readCells(raw, m_columnTypes, m_cells) <=
                        m_limits.maxBytes;
                if (fits) {
                    appendRow(m_columnTypes, m_cells, out.rows == 1, m_scratch, out.rowsJson);
                    fits = m_taken + out.rowsJson.size() <= m_limits.maxBytes;
                }
                if (!fits) {
                    sendCancel(pg);
                    m_cancelled = true;
                    m_cancelReason = Status::TooLarge;
                    m_deadline = Clock::now() + kCancelGrace;
                    out.rowsJson.clear();
                }
                break;
            }
            case PGRES_TUPLES_OK:
                if (m_wantRows && !m_haveColumns) {
                    describeColumns(raw, out.columnsJson);
                    m_haveColumns = true;
                }
                break;
            case PGRES_COMMAND_OK:
                out.affected = res.affected();
                break;
            case PGRES_EMPTY_QUERY:
                break;
            case PGRES_COPY_IN:
            case PGRES_COPY_OUT:
            case PGRES_COPY_BOTH:
                out.status = Status::DbError;
                out.sqlstate = "0A000";
                out.message = "COPY는 지원하지 않습니다.";
                out.discardConnection = true;
                m_ended = true;
                return true;
            default: {
                const char* state = PQresultErrorField(raw, PG_DIAG_SQLSTATE);
                const char* primary = PQresultErrorField(raw, PG_DIAG_MESSAGE_PRIMARY);
                if (out.status == Status::Ok) {
                    out.status = Status::DbError;
                    out.sqlstate = state ? state : "";
                    out.message = primary ? trimmed(primary) : trimmed(PQerrorMessage(pg));
                }
                if (PQstatus(pg) != CONNECTION_OK) {
                    out.status = Status::ConnectionLost;
                    if (out.sqlstate.empty()) out.sqlstate = "08006";
                    out.discardConnection = true;
                }
            }
        }
    }
    finish();
    return true;
}

void StatementRun::finish() {
    StatementOutcome& out = m_out;
    m_ended = true;
    if (m_cancelled && m_cancelReason != Status::Ok) {
        out.status = m_cancelReason;
        out.sqlstate = m_cancelReason == Status::Timeout ? "57014" : "54000";
        // A late cancel could still hit the connection's next statement.
        out.discardConnection = true;
    } else if (out.status == Status::DbError && out.sqlstate == "57014") {
        out.status = Status::Timeout;
    }
    if (m_wantRows) {
        out.rowsJson += ']';
        if (!m_haveColumns) out.columnsJson = "[]";
    }
    if (!m_wantRows || out.status != Status::Ok) {
        // Commands report the rows they touched; a select run as a command
        // reports how many it returned.
        if (out.affected == 0) out.affected = out.rows;
    }
}

StatementOutcome runStatement(db::Connection& conn, std::string_view sql, const db::Params& params,
                              bool wantRows, const StatementLimits& limits) {
    StatementRun run(conn, sql, params, wantRows, limits);
    run.readSome(SIZE_MAX);
    return std::move(run.outcome());
}

}  // namespace pomini::server

#pragma once
// Runs one client statement on a borrowed connection, rows streamed one at a
// time so that the answer limits hold before the rows are all in memory, and
// the statement cancelled when it runs past its time.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"

namespace pomini::server {

struct StatementLimits {
    long long maxRows = 100000;
    size_t maxBytes = 64u << 20;
    std::chrono::milliseconds timeout{30000};
};

struct StatementOutcome {
    enum class Status {
        Ok,
        DbError,         // the database refused the statement (sqlstate, message)
        Timeout,         // ran past the time limit and was cancelled
        TooLarge,        // answer beyond the row or byte limit
        ConnectionLost,  // the connection broke; it must not be reused
    };
    Status status = Status::Ok;
    std::string sqlstate;
    std::string message;
    std::string columnsJson;  // [{"name":..,"type":..},...] (only with rows wanted)
    std::string rowsJson;     // [[...],...]
    long long rows = 0;
    long long affected = 0;
    bool discardConnection = false;
};

// `wantRows` false for commands: rows are counted, not kept.
StatementOutcome runStatement(db::Connection& conn, std::string_view sql, const db::Params& params,
                              bool wantRows, const StatementLimits& limits);

// The same, read part by part, so that a big answer can be on its way while the
// database still sends its rows: each part read leaves its rows in
// outcome().rowsJson for the caller to send and clear. The limits count every
// row read, whatever the caller has taken away.
struct StatementCell;

class StatementRun {
public:
    // Sends the statement; a statement refused at once has ended already.
    StatementRun(db::Connection& conn, std::string_view sql, const db::Params& params,
                 bool wantRows, const StatementLimits& limits);
    ~StatementRun();
    StatementRun(const StatementRun&) = delete;
    StatementRun& operator=(const StatementRun&) = delete;

    // Reads rows until at least `bytes` of them wait in outcome().rowsJson or
    // the statement has ended; true once it has ended (the outcome is then
    // final, its rows closed with "]").
    bool readSome(size_t bytes);
    bool ended() const { return m_ended; }
    StatementOutcome& outcome() { return m_out; }
    // Moves the rows read so far into `into` (its old text dropped), leaving
    // outcome().rowsJson empty for the next part.
    void takeRows(std::string& into);

    // Stops a statement not read to its end (its answer's reader went away):
    // cancelled, and its connection not to be used again.
    void abandon();
    // Ends it as failed on the server's side (its rows could not be kept):
    // cancelled, its connection given up, its rows closed.
    void fail(const std::string& message);

private:
    void finish();
    bool lost(const std::string& message);

    db::Connection& m_conn;
    bool m_wantRows;
    StatementLimits m_limits;
    StatementOutcome m_out;
    bool m_ended = false;
    std::vector<Oid> m_columnTypes;
    std::vector<StatementCell> m_cells;
    std::string m_scratch;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_cancelled = false;
    StatementOutcome::Status m_cancelReason = StatementOutcome::Status::Ok;
    bool m_haveColumns = false;
    size_t m_taken = 0;  // row bytes the caller has taken from rowsJson
};

}  // namespace pomini::server

#pragma once
// Runs one client statement on a borrowed connection, rows streamed one at a
// time so that the answer limits hold before the rows are all in memory, and
// the statement cancelled when it runs past its time.
#include <chrono>
#include <string>
#include <string_view>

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

}  // namespace pomini::server

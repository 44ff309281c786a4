// The statement checks on client SQL: splitting at semicolons, the bare commit, the first
// keyword and the data-statement filter.
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "server/sql_text.h"

using namespace pomini::server;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string sql(reinterpret_cast<const char*>(data), size);
    const auto pieces = splitStatements(sql);
    const char* end = sql.data();
    for (const auto piece : pieces) {
        // Pieces are non-empty, in order, and lie inside the text.
        FUZZ_CHECK(!piece.empty());
        FUZZ_CHECK(piece.data() >= end && piece.data() + piece.size() <= sql.data() + sql.size());
        end = piece.data() + piece.size();
        // A piece holds no further statement.
        FUZZ_CHECK(splitStatements(piece).size() == 1);
        const bool commit = isBareCommit(piece);
        const bool dataStatement = isDataStatement(piece);
        FUZZ_CHECK(!(commit && dataStatement));
        // Words the database runs as something else than a query or row change are never
        // let through; the data words always are. Other words are left to the database,
        // which refuses them as a syntax error.
        const std::string word = firstKeyword(piece);
        for (const char* refused :
             {"set",      "reset",   "alter",    "create", "drop",   "copy",    "grant",   "begin",
              "start",    "commit",  "rollback", "do",     "call",   "execute", "prepare", "lock",
              "truncate", "declare", "listen",   "load",   "vacuum", "discard"}) {
            if (word == refused) FUZZ_CHECK(!dataStatement);
        }
        for (const char* allowed :
             {"select", "insert", "update", "delete", "merge", "with", "values", "table"}) {
            if (word == allowed) FUZZ_CHECK(dataStatement && !commit);
        }
    }
    return 0;
}

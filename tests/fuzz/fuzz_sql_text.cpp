// The statement checks on client SQL: splitting into statements, the bare commit, the first
// keyword and the data-statement filter, and how they agree with each other.
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "server/sql_text.h"

using namespace pomini::server;
using Kind = StatementClass::Kind;

namespace {

// Words the database runs as something else than a query or row change.
constexpr const char* kNeverData[] = {
    "set",     "reset",    "alter",   "create",   "drop",   "copy", "grant",   "revoke",
    "begin",   "start",    "commit",  "rollback", "do",     "call", "execute", "prepare",
    "lock",    "truncate", "declare", "listen",   "notify", "load", "vacuum",  "analyze",
    "analyse", "discard",  "show",    "explain",  "merge",  "end",  "fetch",   "checkpoint"};

// The words a query or row change can begin with (past comments and parentheses).
constexpr const char* kDataWords[] = {"select", "insert", "update", "delete",
                                      "with",   "values", "table"};

bool oneOf(const std::string& word, const auto& words) {
    for (const char* w : words) {
        if (word == w) return true;
    }
    return false;
}

}  // namespace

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
        if (oneOf(firstKeyword(piece), kNeverData)) FUZZ_CHECK(!isDataStatement(piece));
    }

    const StatementClass whole = classifyStatement(sql);
    FUZZ_CHECK(isDataStatement(sql) == (whole.kind == Kind::Data));
    FUZZ_CHECK(isBareCommit(sql) == (whole.kind == Kind::BareCommit));
    if (whole.kind == Kind::Data || whole.kind == Kind::BareCommit) {
        // What may run is one statement, and it reads as one of the allowed kinds.
        FUZZ_CHECK(pieces.size() == 1);
        FUZZ_CHECK(classifyStatement(pieces[0]).kind == whole.kind);
        FUZZ_CHECK(whole.kind != Kind::Data || oneOf(firstKeyword(pieces[0]), kDataWords));
        // A trailing semicolon changes nothing; a second statement makes it two.
        FUZZ_CHECK(classifyStatement(sql + "\n;").kind == whole.kind);
        FUZZ_CHECK(classifyStatement(sql + "\n;\n" + sql).kind == Kind::Multiple);
    }
    if (whole.kind == Kind::Multiple) FUZZ_CHECK(pieces.size() >= 2);
    // Blanks at the end never change what a text is.
    FUZZ_CHECK(classifyStatement(sql + " \n").kind == whole.kind);
    return 0;
}

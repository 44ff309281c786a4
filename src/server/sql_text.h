#pragma once
// Checks on the SQL text a client sends, made with the database's own parser
// (libpg_query, PostgreSQL 15's grammar as a library), so that what is allowed
// here is exactly what the database will run.
#include <string>
#include <string_view>
#include <vector>

namespace pomini::server {

// What one `sql` text of a request is.
struct StatementClass {
    enum class Kind {
        Empty,        // blanks and comments only
        Data,         // one query or row change: may run
        BareCommit,   // "commit": a no-op for the server
        Multiple,     // more than one statement
        Refused,      // any other statement
        SyntaxError,  // the parser refused it (message, position as the database gives them)
    };
    Kind kind = Kind::Empty;
    std::string message;  // for SyntaxError
    int position = 0;     // 1-based character position of a SyntaxError, 0 if none
};

// Queries and row changes only: exactly one SELECT without INTO (VALUES and
// TABLE are selects), INSERT, UPDATE or DELETE, with or without WITH.
StatementClass classifyStatement(std::string_view sql);

// The same, remembered per text: a client sends the same few texts with
// other parameters, and parsing costs more than the rest of a small request.
StatementClass classifyRemembered(std::string_view sql);

// The statements of `sql`, split where the database's scanner splits them.
// Pieces holding only blanks or comments are left out; a text the scanner
// cannot read is one piece.
std::vector<std::string_view> splitStatements(std::string_view sql);

// True for "commit", "commit work", "commit transaction" (and "end"), with
// blanks and comments around it.
bool isBareCommit(std::string_view statement);

// The first word of the statement in lower case, past blanks, comments and
// opening parentheses ("" when it starts with anything else). For messages
// and logs only: it decides nothing.
std::string firstKeyword(std::string_view statement);

// classifyStatement(statement).kind == Data.
bool isDataStatement(std::string_view statement);

}  // namespace pomini::server

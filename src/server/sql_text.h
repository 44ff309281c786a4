#pragma once
// Lexical checks on the SQL text a client sends. The database parses the text
// itself; these only decide how many statements it holds and whether it is the
// bare "commit" the client sends after its writes.
#include <string>
#include <string_view>
#include <vector>

namespace pomini::server {

// The statements of `sql`, split at semicolons that are outside quotes, quoted
// identifiers, dollar quotes and comments. Pieces holding only blanks or
// comments (such as after a trailing semicolon) are left out.
std::vector<std::string_view> splitStatements(std::string_view sql);

// True for "commit", "commit work" or "commit transaction" in any case, with
// blanks and comments around it.
bool isBareCommit(std::string_view statement);

// The first word of the statement in lower case, past blanks, comments and
// opening parentheses ("" when it starts with anything else).
std::string firstKeyword(std::string_view statement);

// Queries and row changes only (select, insert, update, delete, merge, with,
// values, table). Other statements (DDL, set, alter role, copy, transaction
// control ...) are refused before they reach the database.
bool isDataStatement(std::string_view statement);

}  // namespace pomini::server

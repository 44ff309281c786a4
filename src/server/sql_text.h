#pragma once
// Lexical checks on the SQL text a client sends. The database parses the text
// itself; these only decide how many statements it holds and whether it is the
// bare "commit" the client sends after its writes.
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

}  // namespace pomini::server

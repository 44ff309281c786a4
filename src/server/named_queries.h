#pragma once
// The fixed questions the base server answers before login: the client names
// one and gives its parameters; no SQL text comes from the caller.
#include <string_view>

namespace pomini::server {

struct NamedQuery {
    const char* name;
    const char* sql;
    int params;  // how many parameters it takes ($1..$n, all text)
};

// nullptr for an unknown name.
const NamedQuery* findNamedQuery(std::string_view name);

// The application server's fixed questions for the login window, which has
// only the member's token until the person is known: run as the member's own
// login, so they read that member's rows only. nullptr for an unknown name.
const NamedQuery* findMemberQuery(std::string_view name);

}  // namespace pomini::server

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

}  // namespace pomini::server

#pragma once
// The sign-up call: creates a new member (login role, directory rows and the
// member's first rows) all at once, or nothing.
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "server/config.h"

namespace pomini::server {

struct SignUpResult {
    bool ok = false;
    int status = 200;
    std::string code;
    std::string message;
    std::string sqlstate;
    std::string mid;
};

// `form` holds the member's columns by their table names: mid, mpw (member
// password), mmspw (administrator password), ename (company name) and any of
// the company columns of the enter row (eno, eowner, eaddr1, ...).
SignUpResult signUp(const nlohmann::json& form, const ServerConfig& config);

}  // namespace pomini::server

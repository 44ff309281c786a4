#pragma once
// The sign-up call: creates a new member (login role, directory rows and the
// member's first rows) all at once, or nothing.
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "server/config.h"
#include "server/pool.h"

namespace pomini::server {

struct SignUpResult {
    bool ok = false;
    int status = 200;
    std::string code;
    std::string message;
    std::string sqlstate;
    std::string mid;
};

SignUpResult signUp(const nlohmann::json& form, const ServerConfig& config,
                    const std::function<ConnectionPool::Lease()>& adminLease);

}  // namespace pomini::server

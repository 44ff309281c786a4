#include "server/signup.h"

#include <nlohmann/json.hpp>

namespace pomini::server {

SignUpResult signUp(const nlohmann::json&, const ServerConfig&,
                    const std::function<ConnectionPool::Lease()>&) {
    SignUpResult r;
    r.status = 501;
    r.code = "not_available";
    r.message = "회원가입을 아직 사용할 수 없습니다.";
    return r;
}

}  // namespace pomini::server

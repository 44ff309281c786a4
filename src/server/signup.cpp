#include "server/signup.h"

#include <nlohmann/json.hpp>
#include <set>

#include "core/checks.h"
#include "db/connection.h"
#include "db/provision.h"
#include "db/roles.h"
#include "server/codec.h"

namespace pomini::server {

namespace {

constexpr const char* kMsgIdTaken = "이미 사용중인 아이디 입니다.";
constexpr const char* kMsgIdRule = "회원ID는 4~10자리 영문과 숫자만 가능합니다.";
constexpr const char* kMsgPasswordRule = "비밀번호는 4자리 이상 입력해야 합니다.";
constexpr const char* kMsgCompany = "사업자명을 입력해 주세요.";
constexpr const char* kMsgFailed = "회원가입에 실패했습니다.";
constexpr const char* kMsgEnoWrong = "사업자등록번호가 틀렸습니다.";
constexpr const char* kMsgEnoTaken = "이미 등록된 사업자등록번호 입니다.";

SignUpResult refuse(int status, std::string code, std::string message, std::string sqlstate = {}) {
    SignUpResult r;
    r.status = status;
    r.code = std::move(code);
    r.message = std::move(message);
    r.sqlstate = std::move(sqlstate);
    return r;
}

std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// The business number as the directory keeps it ("220-81-62517"): ten digits
// that pass the check digit, grouped 3, 2 and 5. Empty when it is not one.
std::string businessNumber(const std::string& given) {
    std::string digits;
    for (char c : given) {
        if (c == '-') continue;
        digits += c;
    }
    if (!core::fbJnoChk(digits)) return {};
    return digits.substr(0, 3) + '-' + digits.substr(3, 2) + '-' + digits.substr(5);
}

}  // namespace

SignUpResult signUp(const nlohmann::json& form, const ServerConfig& config) {
    db::NewMember m;
    for (const auto& [key, value] : form.items()) {
        if (!value.is_string() && !value.is_null()) {
            return refuse(400, "bad_request", "문자열이어야 합니다: " + utf8Prefix(key, 40));
        }
        const std::string text = value.is_null() ? std::string() : value.get<std::string>();
        if (key == "mid") {
            m.mid = trimmed(text);
        } else if (key == "mpw") {
            m.password = text;
        } else if (key == "mmspw") {
            m.adminPassword = text;
        } else if (key == "ename") {
            m.companyName = trimmed(text);
        } else if (key == "mmsid") {
            if (text != "ADMIN")
                return refuse(400, "bad_request", "관리자ID는 ADMIN으로 고정입니다.");
        } else if (db::enterColumns().contains(key)) {
            if (!text.empty()) m.enter[key] = text;
        } else {
            return refuse(400, "bad_request", "알 수 없는 항목입니다: " + utf8Prefix(key, 40));
        }
    }
    for (char& c : m.mid) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (m.mid.size() < 4 || !db::validMemberId(m.mid)) {
        return refuse(400, "bad_request", kMsgIdRule);
    }
    if (m.password.size() < 4 || m.adminPassword.size() < 4 || m.password.size() > 72 ||
        m.adminPassword.size() > 72) {
        return refuse(400, "bad_request", kMsgPasswordRule);
    }
    if (m.companyName.empty()) return refuse(400, "bad_request", kMsgCompany);
    m.mserver = config.signupHost.empty() ? "localhost" : config.signupHost;
    // The screen checks the business number too; the call does not trust it.
    // Every member has one: a form without it (or with an empty one) is
    // refused like a wrong one.
    const auto eno = m.enter.find("eno");
    if (eno == m.enter.end()) return refuse(400, "eno_invalid", kMsgEnoWrong);
    const std::string stored = businessNumber(eno->second);
    if (stored.empty()) return refuse(400, "eno_invalid", kMsgEnoWrong);
    eno->second = stored;

    // The server's own login creates the role; its password is derived from
    // the secret like every other login of this server.
    db::ProvisionAccess access;
    char* err = nullptr;
    PQconninfoOption* opts = PQconninfoParse(config.database.c_str(), &err);
    if (!opts) {
        if (err) PQfreemem(err);
        return refuse(500, "internal", kMsgFailed);
    }
    std::string user = db::kServerRole;
    bool hasPassword = false;
    for (PQconninfoOption* o = opts; o->keyword; ++o) {
        if (!o->val || !*o->val) continue;
        if (std::string_view(o->keyword) == "user") user = o->val;
        if (std::string_view(o->keyword) == "password") hasPassword = true;
    }
    PQconninfoFree(opts);
    access.conninfo = config.database;
    if (!hasPassword) access.conninfo += " password=" + db::rolePassword(config.secret, user);
    access.secret = config.secret;
    try {
        {
            // What the anonymous role may read of the directory: member IDs
            // (a taken ID is named first) and business numbers. A number is
            // taken once the operator has verified it for its member; a mere
            // claim does not lock its company out.
            db::Connection base(access.conninfo,
                                {{"dbname", db::kBaseDb},
                                 {"user", db::kAnonRole},
                                 {"password", db::rolePassword(config.secret, db::kAnonRole)}});
            if (base.exec("select 1 from member where mid = $1", {m.mid}).rows() > 0) {
                return refuse(409, "id_taken", kMsgIdTaken);
            }
            if (base.exec("select 1 from enter where eno = $1 and everified is not null limit 1",
                          {stored}).rows() > 0) {
                return refuse(409, "eno_taken", kMsgEnoTaken);
            }
        }
        db::provisionMember(access, m);
    } catch (const db::DbError& e) {
        if (e.sqlstate() == "23505") return refuse(409, "id_taken", kMsgIdTaken, e.sqlstate());
        if (e.sqlstate().starts_with("08")) {
            return refuse(503, "db_unavailable",
                          "데이터베이스에 연결할 수 없습니다. 잠시 후 다시 시도하십시오.",
                          e.sqlstate());
        }
        return refuse(400, "signup_failed", std::string(kMsgFailed) + " (" + e.message() + ")",
                      e.sqlstate());
    }
    SignUpResult r;
    r.ok = true;
    r.mid = m.mid;
    return r;
}

}  // namespace pomini::server

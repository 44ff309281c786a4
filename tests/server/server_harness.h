#pragma once
// Real pomini-server instances on free loopback ports, against the test
// cluster of the `pg` fixture, and a small JSON client for them.
#include <httplib.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>

#include "db/connection.h"
#include "db/provision.h"
#include "db/roles.h"
#include "db/settings.h"
#include "fixtures/pg_env.h"
#include "server/server.h"

namespace pomini::servertest {

using json = nlohmann::json;

// Members of these tests (see ensureMembers()).
inline constexpr const char* kMemberA = "SRVA";
inline constexpr const char* kPasswordA = "SrvA-pw1";
inline constexpr const char* kMemberB = "SRVB";
inline constexpr const char* kPasswordB = "SrvB-pw2";

inline const testing::PgEnv& env() {
    static const testing::PgEnv e;
    return e;
}

inline std::string secret() { return db::readSecretFile(env().secretFile()); }

// Creates the two members once per cluster. Test processes run in parallel, so
// an advisory lock makes the first one create them and the others wait.
inline void ensureMembers() {
    static bool done = false;
    if (done) return;
    db::Connection admin(env().adminDsn(), {{"dbname", db::kBaseDb}});
    admin.exec("select pg_advisory_lock(7401)");
    const struct {
        const char* mid;
        const char* password;
        const char* company;
    } members[] = {{kMemberA, kPasswordA, "에이건설"}, {kMemberB, kPasswordB, "비건설"}};
    for (const auto& m : members) {
        if (admin.exec("select 1 from pg_roles where rolname = $1", {db::memberRole(m.mid)})
                .rows()) {
            continue;
        }
        db::NewMember nm;
        nm.mid = m.mid;
        nm.password = m.password;
        nm.adminPassword = std::string("Adm-") + m.password;
        nm.companyName = m.company;
        db::provisionMember({env().adminDsn(), secret()}, nm);
    }
    admin.exec("select pg_advisory_unlock(7401)");
    done = true;
}

// A member of one test alone, for tests whose effects (failed logins, ended
// sessions) would disturb others running at the same time.
inline void ensureMember(const std::string& mid, const std::string& password) {
    ensureMembers();
    db::Connection admin(env().adminDsn(), {{"dbname", db::kBaseDb}});
    admin.exec("select pg_advisory_lock(7401)");
    if (admin.exec("select 1 from pg_roles where rolname = $1", {db::memberRole(mid)}).rows() ==
        0) {
        db::NewMember nm;
        nm.mid = mid;
        nm.password = password;
        nm.adminPassword = "Adm-" + password;
        nm.companyName = "단독건설";
        db::provisionMember({env().adminDsn(), secret()}, nm);
    }
    admin.exec("select pg_advisory_unlock(7401)");
}

// Settings of a test server: small limits so that each is easy to cross.
inline server::ServerConfig testConfig(server::Role role, const testing::PgEnv& pg = env()) {
    server::ServerConfig c;
    c.role = role;
    c.port = 0;
    c.database = pg.baseConninfo() + " user=pomini_server dbname=" +
                 (role == server::Role::Base ? db::kBaseDb : db::kMemberDb);
    c.secretFile = pg.secretFile();
    c.secret = db::readSecretFile(pg.secretFile());
    c.threads = 24;
    c.maxBodyBytes = 512 * 1024;
    c.maxAnswerRows = 1000;
    c.maxAnswerBytes = 1024 * 1024;
    c.statementTimeout = std::chrono::milliseconds(1500);
    c.authFailLimit = 3;
    c.signupPerAddress = 20;
    return c;
}

// One server serving on its own thread until destroyed.
class RunningServer {
public:
    explicit RunningServer(server::ServerConfig config)
        : m_server(std::make_unique<server::PominiServer>(std::move(config), m_log)) {
        m_port = m_server->bind();
        m_thread = std::thread([this] { m_server->serve(); });
    }
    ~RunningServer() { stop(); }

    int port() const { return m_port; }
    // Stops (finishing running requests) and returns everything it logged.
    std::string stopAndLog() {
        stop();
        return m_log.str();
    }

private:
    void stop() {
        if (m_thread.joinable()) {
            m_server->stop();
            m_thread.join();
        }
    }

    std::ostringstream m_log;
    std::unique_ptr<server::PominiServer> m_server;
    int m_port = 0;
    std::thread m_thread;
};

struct Reply {
    int status = 0;  // 0: no answer at all
    json body;
    bool chunked = false;  // the answer left in parts, without its length
    const json& error() const { return body.at("error"); }
    // The status the answer means: a streamed answer that failed after its
    // first rows says so in its error (its HTTP status, 200, left first).
    int meaning() const {
        if (status == 200 && body.is_object() && body.contains("error")) {
            return body["error"].value("status", 0);
        }
        return status;
    }
};

class Client {
public:
    Client(int port, std::string cls) : m_http("127.0.0.1", port), m_class(std::move(cls)) {
        m_http.set_read_timeout(30, 0);
        m_http.set_write_timeout(30, 0);
    }
    void setToken(std::string token) { m_token = std::move(token); }
    const std::string& token() const { return m_token; }

    Reply post(const std::string& call, const std::string& body) {
        httplib::Headers headers;
        if (!m_token.empty()) headers.emplace("Authorization", "Bearer " + m_token);
        auto res = m_http.Post(path(call), headers, body, "application/json");
        return toReply(res);
    }
    Reply post(const std::string& call, const json& body) { return post(call, body.dump()); }
    Reply get(const std::string& call) { return toReply(m_http.Get(path(call))); }

    Reply open(const std::string& sql, const json& params = json::array(),
               const std::string& provider = "dstpFind1") {
        return post("Open", json{{"provider", provider}, {"sql", sql}, {"params", params}});
    }
    Reply execute(const std::string& sql, const json& params = json::array()) {
        return post("Execute", json{{"provider", "dstpFind1"}, {"sql", sql}, {"params", params}});
    }
    // The member login alone: the token the login window holds before the
    // person is known. Returns the token (empty on refusal).
    std::string memberLogin(const std::string& mid, const std::string& password) {
        const Reply r = post("Authenticate", json{{"mid", mid}, {"password", password}});
        if (r.status != 200) return {};
        m_token = r.body.at("token").get<std::string>();
        return m_token;
    }
    // The person login on the member's token; keeps and returns the person's
    // token (empty on refusal, the member's token kept).
    std::string userLogin(const std::string& user, const std::string& password,
                          bool admin = false) {
        const Reply r =
            post("UserLogin", json{{"user", user}, {"password", password}, {"admin", admin}});
        if (r.status != 200) return {};
        m_token = r.body.at("token").get<std::string>();
        return m_token;
    }
    // Signs in for data calls: on an application server, which runs SQL for a
    // person only, the member and then its administrator (ADMIN, whose
    // password the fixtures make "Adm-" + the member's unless given); on the
    // base server the member. Returns the token (empty on refusal).
    std::string authenticate(const std::string& mid, const std::string& password,
                             const std::string& adminPassword = {}) {
        if (memberLogin(mid, password).empty()) return {};
        if (m_class != "TServerMethods2") return m_token;
        if (userLogin("ADMIN", adminPassword.empty() ? "Adm-" + password : adminPassword, true)
                .empty()) {
            m_token.clear();
        }
        return m_token;
    }

private:
    std::string path(const std::string& call) const {
        return "/datasnap/rest/" + m_class + "/" + call;
    }
    static Reply toReply(const httplib::Result& res) {
        Reply r;
        if (!res) {
            r.body = json{{"transport", httplib::to_string(res.error())}};
            return r;
        }
        r.status = res->status;
        r.chunked = res->get_header_value("Transfer-Encoding") == "chunked";
        r.body = json::parse(res->body, nullptr, false);
        return r;
    }

    httplib::Client m_http;
    std::string m_class;
    std::string m_token;
};

}  // namespace pomini::servertest

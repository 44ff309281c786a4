#include "server/server.h"

#include <httplib.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <iomanip>
#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <unordered_map>

#include "db/roles.h"
#include "server/codec.h"
#include "server/named_queries.h"
#include "server/overdue.h"
#include "server/pool.h"
#include "server/rate_limit.h"
#include "server/session_watch.h"
#include "server/signup.h"
#include "server/slow_guard.h"
#include "server/sql_text.h"
#include "server/statement.h"
#include "server/tokens.h"

namespace pomini::server {

namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr const char* kClassBase = "TServerMethods1";
constexpr const char* kClassApp = "TServerMethods2";
constexpr int kMaxJsonDepth = 32;
// Pool key of the server's own login on the base database, where sessions and
// failed logins of every server are kept.
constexpr const char* kSharedPool = "@shared";

// Texts shown to the user by the client.
constexpr const char* kMsgBadJson = "요청 형식이 올바르지 않습니다.";
constexpr const char* kMsgBodyTooLarge = "요청이 너무 큽니다. (최대 %1 바이트)";
constexpr const char* kMsgAnswerTooLarge =
    "조회 결과가 너무 큽니다. (최대 %1 행, %2 바이트) 조회 조건을 줄여 주십시오.";
constexpr const char* kMsgLoginNeeded = "로그인이 필요합니다.";
constexpr const char* kMsgTokenInvalid =
    "로그인 정보가 만료되었거나 올바르지 않습니다. 다시 로그인하십시오.";
constexpr const char* kMsgLoginFailed = "회원 ID 또는 비밀번호가 틀립니다.";
constexpr const char* kMsgUserLoginFailed = "사용자 아이디 또는 비밀번호가 틀립니다.";
constexpr const char* kMsgUserDisabled = "%1 사용자는 프로그램 사용권한이 없습니다.";
constexpr const char* kMsgPersonNeeded =
    "사용자 로그인이 필요합니다. 회원 로그인만으로는 자료를 조회하거나 저장할 수 없습니다.";
constexpr const char* kMsgThrottled = "로그인 실패가 너무 많습니다. %1초 후에 다시 시도하십시오.";
constexpr const char* kMsgUnknownProvider = "알 수 없는 프로바이더입니다: %1";
constexpr const char* kMsgNoSql = "실행할 SQL 문이 없습니다.";
constexpr const char* kMsgManyStatements =
    "한 번에 하나의 SQL 문만 실행할 수 있습니다. (세미콜론으로 이어진 여러 문장은 허용되지 "
    "않습니다)";
constexpr const char* kMsgNotAllowed =
    "허용되지 않는 SQL 문입니다. (조회, 입력, 수정, 삭제 문만 실행할 수 있습니다)";
constexpr const char* kMsgTimeout = "SQL 실행 시간이 초과되었습니다. (제한 %1초)";
constexpr const char* kMsgDbDown = "데이터베이스에 연결할 수 없습니다. 잠시 후 다시 시도하십시오.";
constexpr const char* kMsgBusy = "서버가 바쁩니다. 잠시 후 다시 시도하십시오.";
constexpr const char* kMsgUnknownCall = "알 수 없는 호출입니다.";
constexpr const char* kMsgMethod = "이 호출에 맞지 않는 HTTP 방식입니다.";
constexpr const char* kMsgInternal = "서버 내부 오류가 발생했습니다.";
constexpr const char* kMsgUnknownQuery = "알 수 없는 조회입니다: %1";
constexpr const char* kMsgAnonLimit = "요청이 너무 많습니다. 잠시 후 다시 시도하십시오.";
constexpr const char* kMsgSignUpLimit =
    "회원가입 요청이 너무 많습니다. 잠시 후 다시 시도하십시오.";

const std::set<std::string, std::less<>>& providers() {
    static const std::set<std::string, std::less<>> names = {
        "dstpFind1",  "dstpFind2",  "dstpFind3", "dstpFind4",   "dstpFind5",   "dstpFind9",
        "dstpFind10", "dstpFindO4", "dstpOpen1", "dstpOpen2",   "dstpOpen3",   "dstpOpen4",
        "dstpOpen5",  "dstpOpen6",  "dstpOpen7", "dstpOpen10",  "dstpHOne",    "dstpFindMy",
        "dstpSite",   "dstpPuser",  "dstpSecNo", "dstpRFWorkI", "dstpMFlabor", "dstpMTlabor",
        "dspHOne",    "dspHNotice", "dspILabor", "dspIMem",     "dspINmconf",  "dstpServerDate",
    };
    return names;
}

std::string fill(std::string text, std::initializer_list<std::string> args) {
    int n = 1;
    for (const auto& a : args) {
        const std::string mark = "%" + std::to_string(n++);
        const auto pos = text.find(mark);
        if (pos != std::string::npos) text.replace(pos, mark.size(), a);
    }
    return text;
}

// What the log line of the running request says; one request per thread.
struct RequestNote {
    Clock::time_point start{};
    std::string call = "-";
    std::string provider = "-";
    std::string who = "-";
    long long rows = -1;
    std::string error;
};
thread_local RequestNote t_note;

// An answer that ends the request early.
struct HttpError {
    HttpError(int status_, std::string code_, std::string message_, std::string sqlstate_ = {})
        : status(status_),
          code(std::move(code_)),
          message(std::move(message_)),
          sqlstate(std::move(sqlstate_)) {}
    int status;
    std::string code;
    std::string message;
    std::string sqlstate;
    json extra = json::object();
};

void sendJson(httplib::Response& res, int status, const std::string& body) {
    res.status = status;
    res.set_content(body, "application/json; charset=utf-8");
}

// The same for a big answer, taken over rather than copied.
void sendJson(httplib::Response& res, int status, std::string&& body) {
    res.status = status;
    res.body = std::move(body);
    res.headers.erase("Content-Type");
    res.set_header("Content-Type", "application/json; charset=utf-8");
}

json errorJson(const HttpError& e) {
    json err = {{"code", e.code}, {"message", e.message}};
    if (!e.sqlstate.empty()) err["sqlstate"] = e.sqlstate;
    for (const auto& [k, v] : e.extra.items()) err[k] = v;
    return err;
}

void sendError(httplib::Response& res, const HttpError& e) {
    const json err = errorJson(e);
    t_note.error = e.code + (e.sqlstate.empty() ? "" : ":" + e.sqlstate);
    // An error text must never turn into a 500 of its own: bytes that are not UTF-8 are
    // replaced rather than thrown on.
    sendJson(res, e.status,
             json{{"error", err}}.dump(-1, ' ', false, json::error_handler_t::replace));
}

std::string nowUtcText() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

std::string isoUtc(std::chrono::system_clock::time_point tp) {
    const std::time_t t = std::chrono::system_clock::to_time_t(tp);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// The library listens with a backlog of 5; a burst of new connections beyond
// that waits for TCP retransmission or is reset. The socket is listened on
// again with the system's maximum once bound.
class HttpServer : public httplib::Server {
public:
    void widenBacklog() {
        const auto sock = svr_sock_.load();
        if (sock != INVALID_SOCKET) ::listen(sock, SOMAXCONN);
    }
};

}  // namespace

class PominiServer::Impl {
public:
    Impl(ServerConfig config, std::ostream& log)
        : m_config(std::move(config)),
          m_log(log),
          m_tokens(m_config.secret, m_config.tokenLifetime),
          m_signupPerAddress(m_config.signupPerAddress, m_config.signupWindow),
          m_signupTotal(m_config.signupTotal, m_config.signupWindow),
          m_signupRefused(m_config.signupRefusedPerAddress, m_config.signupWindow),
          m_anonPerAddress(m_config.anonPerAddress, m_config.anonWindow),
          m_guard({std::chrono::duration_cast<std::chrono::milliseconds>(m_config.requestRead),
                   std::chrono::milliseconds(2500), m_config.slowPerAddress,
                   std::chrono::milliseconds(250)}),
          m_pool([this](const std::string& role) { return connect(role); },
                 {static_cast<size_t>(m_config.poolPerMember),
                  static_cast<size_t>(m_config.poolTotal), m_config.poolWait, m_config.poolIdle}),
          m_overdue([this](const std::string& roles) { endOverdue(roles); },
                    {std::chrono::milliseconds(1000), overdueAge() + std::chrono::seconds(60)}),
          m_sessions([this] { return connect(kSharedPool, true); },
                     [this](const std::string& line) { writeLog(line); }) {
        m_adminRole = adminUser();
        setUpRoutes();
    }

    int bind() {
        int port = m_config.port;
        if (port == 0) {
            port = m_http.bind_to_any_port(m_config.listenAddress);
        } else if (!m_http.bind_to_port(m_config.listenAddress, port)) {
            port = -1;
        }
        if (port <= 0) {
            throw std::runtime_error("cannot listen on " + m_config.listenAddress + ":" +
                                     std::to_string(m_config.port));
        }
        m_http.widenBacklog();
        m_port = port;
        writeLog(std::string("listening ") + roleName(m_config.role) + " " +
                 m_config.listenAddress + ":" + std::to_string(port));
        return port;
    }

    void serve() {
        m_serving = true;
        m_guard.start(m_port);
        m_overdue.start();
        m_sessions.start();
        if (!m_stopRequested) m_http.listen_after_bind();
        m_sessions.stop();
        m_overdue.stop();
        m_guard.stop();
        m_serving = false;
        m_pool.clearIdle();
        writeLog("stopped");
    }

    // A stop that comes while serve() is only starting would find nothing to
    // stop yet and be lost; wait until it listens.
    void stop() {
        m_stopRequested = true;
        while (m_serving && !m_http.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        m_http.stop();
    }

    const ServerConfig& config() const { return m_config; }

private:
    // ---- database logins ----

    std::string adminUser() {
        char* err = nullptr;
        PQconninfoOption* opts = PQconninfoParse(m_config.database.c_str(), &err);
        if (!opts) {
            if (err) PQfreemem(err);
            throw ConfigError("setting 'database' is not a valid connection text");
        }
        std::string user = db::kServerRole;
        for (PQconninfoOption* o = opts; o->keyword; ++o) {
            if (!o->val || !*o->val) continue;
            if (std::string_view(o->keyword) == "user") user = o->val;
            if (std::string_view(o->keyword) == "password") m_adminHasPassword = true;
        }
        PQconninfoFree(opts);
        return user;
    }

    // `listener`: the connection that hears ended sessions, which sits idle
    // for hours; keepalives tell when the database went away without a word.
    db::Connection connect(const std::string& key, bool listener = false) {
        const bool shared = key == kSharedPool;
        const std::string role = shared ? m_adminRole : key;
        const std::string timeoutMs =
            std::to_string((role == db::kAnonRole ? m_config.anonTimeout : m_config.statementTimeout)
                               .count());
        db::ConnOverrides o = {
            {"user", role},
            {"client_encoding", "UTF8"},
            {"application_name", std::string("pomini-server ") + roleName(m_config.role) +
                                     (listener ? " sessions" : "")},
            {"options", "-c DateStyle=ISO,YMD -c statement_timeout=" + timeoutMs},
        };
        // Every login's password is derived from the secret, unless the
        // administrative one was given in the connection text.
        if (role != m_adminRole || !m_adminHasPassword) {
            o.push_back({"password", db::rolePassword(m_config.secret, role)});
        }
        if (!hasSetting("connect_timeout")) o.push_back({"connect_timeout", "5"});
        if (shared) o.push_back({"dbname", db::kBaseDb});
        if (listener) {
            for (const auto& [k, v] : db::ConnOverrides{{"keepalives", "1"},
                                                        {"keepalives_idle", "30"},
                                                        {"keepalives_interval", "10"},
                                                        {"keepalives_count", "3"}}) {
                if (!hasSetting(k.c_str())) o.push_back({k, v});
            }
        }
        return db::Connection(m_config.database, o);
    }

    bool hasSetting(const char* key) const {
        return m_config.database.find(key) != std::string::npos;
    }

    StatementLimits limits() const {
        // The database's own timeout fires first; ours is the backstop for a
        // session that turned its timeout off.
        return {m_config.maxAnswerRows, m_config.maxAnswerBytes,
                m_config.statementTimeout + std::chrono::milliseconds(500)};
    }

    ConnectionPool::Lease lease(const std::string& role, std::optional<size_t> perRole = {}) {
        try {
            return m_pool.acquire(role, perRole);
        } catch (const PoolBusy&) {
            throw HttpError{503, "busy", kMsgBusy};
        } catch (const db::DbError& e) {
            writeLog("database unreachable for " + role + ": " + e.message());
            throw HttpError{503, "db_unavailable", kMsgDbDown, "08001"};
        }
    }

    // The anonymous login has a small pool of its own: callers before login
    // cannot take the connections of members or of the logins.
    ConnectionPool::Lease sqlLease(const std::string& role) {
        if (role == db::kAnonRole) return lease(role, static_cast<size_t>(m_config.anonPool));
        m_overdue.served(role);
        return lease(role);
    }

    // Longer than any member request of this server may keep a transaction
    // open: its deadline, the cancel's way back and a margin.
    std::chrono::milliseconds overdueAge() const {
        return limits().timeout + std::chrono::seconds(2);
    }

    // Ends the member backends that outlived their request (see overdue.h).
    void endOverdue(const std::string& roles) {
        auto conn = adminLease();
        const std::string age = std::to_string(overdueAge().count()) + " milliseconds";
        StatementOutcome o =
            runStatement(*conn, "select pomini_end_overdue($1::text[], $2::interval)", {roles, age},
                         true, limits());
        if (o.discardConnection) conn.discard();
        if (o.status != StatementOutcome::Status::Ok) {
            writeLog("overdue sweep failed: " + o.message);
        } else if (o.rowsJson != "[[0]]") {
            writeLog("ended overdue database sessions " + o.rowsJson + " of " + roles);
        }
    }

    ConnectionPool::Lease adminLease() {
        return lease(m_adminRole, static_cast<size_t>(m_config.threads));
    }

    // One of the shared functions of the base database (sessions, failed
    // logins), as the server's own login; the answer's first value as text.
    std::string sharedCall(const char* sql, const db::Params& params) {
        auto conn = lease(kSharedPool, static_cast<size_t>(m_config.threads));
        StatementOutcome o = runStatement(*conn, sql, params, true, limits());
        if (o.discardConnection) conn.discard();
        if (o.status != StatementOutcome::Status::Ok) throw outcomeError(o);
        const json rows = json::parse(o.rowsJson);
        if (rows.empty() || rows[0].empty() || rows[0][0].is_null()) return {};
        return rows[0][0].is_string() ? rows[0][0].get<std::string>() : rows[0][0].dump();
    }

    // The name a session has in the database: a digest of the token's random
    // part under the secret, so that the table holds nothing a token can be
    // made from.
    std::string sessionId(const std::string& tokenId) const {
        return hmacSha256Hex(m_config.secret, "session " + tokenId);
    }

    // ---- HTTP plumbing ----

    void setUpRoutes() {
        const size_t threads = static_cast<size_t>(m_config.threads);
        m_http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
        m_http.set_payload_max_length(m_config.maxBodyBytes);
        // The library's default (SO_REUSEPORT) lets a second server bind the same
        // port and take half its connections; a port in use must be an error.
        m_http.set_socket_options([](socket_t sock) {
            int yes = 1;
            setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        });
        // Headers and body leave in separate writes; without this each answer
        // waits for the client's delayed acknowledgement.
        m_http.set_tcp_nodelay(true);
        // An idle kept-alive connection holds its thread; let it go soon.
        m_http.set_keep_alive_timeout(2);
        m_http.set_read_timeout(30, 0);
        m_http.set_write_timeout(30, 0);
        const std::string pattern = R"(/datasnap/rest/([A-Za-z0-9_]+)/([A-Za-z0-9_]+)/?)";
        m_http.set_pre_routing_handler([this, path = std::regex(pattern)](
                                           const httplib::Request& req, httplib::Response& res) {
            t_note = RequestNote{};
            t_note.start = Clock::now();
            // Only the calls' POST bodies are read, bounded, by the route
            // below; a body of any other request whose length the library
            // cannot bound beforehand is refused unread.
            if ((req.method != "POST" || !std::regex_match(req.path, path)) &&
                (req.has_header("Transfer-Encoding") || req.has_header("Content-Encoding"))) {
                sendError(res, {413, "too_large",
                                fill(kMsgBodyTooLarge, {std::to_string(m_config.maxBodyBytes)})});
                res.set_header("Connection", "close");
                return httplib::Server::HandlerResponse::Handled;
            }
            return httplib::Server::HandlerResponse::Unhandled;
        });
        // The library bounds a body only by its Content-Length: a chunked (or
        // compressed, or unannounced) one it would read whole, however big,
        // before any check of ours. Bodies are read here, and refused once
        // they pass max_body_bytes, before a byte more is kept.
        m_http.Post(pattern, [this](const httplib::Request& req, httplib::Response& res,
                                    const httplib::ContentReader& content) {
            std::string body;
            bool tooLarge = false;
            // A form upload is no call's body (the library would want a
            // reader per part): refused unread.
            const bool read = !req.is_multipart_form_data() &&
                              content([&](const char* data, size_t n) {
                if (n > m_config.maxBodyBytes - body.size()) {
                    tooLarge = true;
                    return false;
                }
                body.append(data, n);
                return true;
            });
            if (tooLarge || res.status == 413 || !read) {
                t_note.call = req.matches.size() > 2 ? req.matches[2].str() : "-";
                if (tooLarge || res.status == 413) {
                    sendError(res, {413, "too_large",
                                    fill(kMsgBodyTooLarge,
                                         {std::to_string(m_config.maxBodyBytes)})});
                } else {
                    sendError(res, {400, "bad_request", kMsgBadJson});
                }
                // The rest of the body is not read: the connection ends here.
                res.set_header("Connection", "close");
                return;
            }
            // The body as the library would have given it.
            const_cast<httplib::Request&>(req).body = std::move(body);
            handle(req, res, false);
        });
        m_http.Get(pattern, [this](const httplib::Request& req, httplib::Response& res) {
            handle(req, res, true);
        });
        m_http.set_error_handler([this](const httplib::Request&, httplib::Response& res) {
            if (!res.body.empty()) return;
            if (res.status == 413) {
                sendError(res, {413, "too_large",
                                fill(kMsgBodyTooLarge, {std::to_string(m_config.maxBodyBytes)})});
            } else if (res.status == 404) {
                sendError(res, {404, "unknown_call", kMsgUnknownCall});
            } else if (res.status == 400) {
                sendError(res, {400, "bad_request", kMsgBadJson});
            } else {
                sendError(res, {res.status, "http_error", kMsgMethod});
            }
        });
        m_http.set_exception_handler(
            [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
                sendError(res, {500, "internal", kMsgInternal});
            });
        m_http.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
            logRequest(req, res);
        });
    }

    // One write per line: the log may be an unbuffered stream.
    void writeLog(const std::string& line) {
        const std::string text = nowUtcText() + ' ' + line + '\n';
        std::lock_guard lock(m_logMutex);
        m_log.write(text.data(), static_cast<std::streamsize>(text.size()));
        m_log.flush();
    }

    // Call, provider, member, rows, status and time; never values, SQL,
    // passwords or tokens.
    void logRequest(const httplib::Request& req, const httplib::Response& res) {
        m_guard.answered(peerName(req));
        const RequestNote& n = t_note;
        const double ms =
            n.start == Clock::time_point{}
                ? 0.0
                : std::chrono::duration<double, std::milli>(Clock::now() - n.start).count();
        std::ostringstream line;
        line << roleName(m_config.role) << ' ' << req.method << ' ' << n.call
             << " provider=" << n.provider << " who=" << n.who
             << " rows=" << (n.rows < 0 ? std::string("-") : std::to_string(n.rows))
             << " status=" << res.status << " ms=" << std::fixed << std::setprecision(2) << ms;
        if (!n.error.empty()) line << " error=" << n.error;
        writeLog(line.str());
        t_note = RequestNote{};
    }

    static std::string peerName(const httplib::Request& req) {
        return req.remote_addr + ":" + std::to_string(req.remote_port);
    }

    void handle(const httplib::Request& req, httplib::Response& res, bool isGet) {
        m_guard.serving(peerName(req));
        const std::string cls = req.matches[1];
        const std::string call = req.matches[2];
        t_note.call = call;
        try {
            const bool known =
                cls == (m_config.role == Role::Base ? kClassBase : kClassApp) ||
                (m_config.role == Role::App && cls == kClassBase && call == "EchoString");
            if (!known) throw HttpError{404, "unknown_call", kMsgUnknownCall};
            using Handler = void (Impl::*)(const httplib::Request&, httplib::Response&);
            struct Route {
                const char* name;
                Handler handler;
                bool get;
                bool post;
            };
            static const Route routes[] = {
                {"Authenticate", &Impl::onAuthenticate, false, true},
                {"Open", &Impl::onOpen, false, true},
                {"Execute", &Impl::onExecute, false, true},
                {"ExecuteBatch", &Impl::onExecuteBatch, false, true},
                {"ServerDate", &Impl::onServerDate, true, true},
                {"EchoString", &Impl::onEcho, false, true},
                {"SignUp", &Impl::onSignUp, false, true},
                {"Renew", &Impl::onRenew, false, true},
                {"Logout", &Impl::onLogout, false, true},
                {"UserLogin", &Impl::onUserLogin, false, true},
            };
            for (const auto& r : routes) {
                if (call != r.name) continue;
                if (isGet ? !r.get : !r.post) throw HttpError{405, "method", kMsgMethod};
                (this->*r.handler)(req, res);
                return;
            }
            throw HttpError{404, "unknown_call", kMsgUnknownCall};
        } catch (const HttpError& e) {
            sendError(res, e);
        } catch (const db::DbError& e) {
            sendError(res, dbError(e.sqlstate(), e.message()));
        } catch (const std::exception&) {
            sendError(res, {500, "internal", kMsgInternal});
        }
    }

    static json parseBody(const httplib::Request& req) {
        if (jsonTooDeep(req.body, kMaxJsonDepth)) throw HttpError{400, "bad_json", kMsgBadJson};
        json body = json::parse(req.body, nullptr, false);
        if (body.is_discarded() || !body.is_object()) {
            throw HttpError{400, "bad_json", kMsgBadJson};
        }
        return body;
    }

    static std::string stringField(const json& body, const char* name, bool required) {
        const auto it = body.find(name);
        if (it == body.end() || it->is_null()) {
            if (required) {
                throw HttpError{400, "bad_request", std::string("필수 항목이 없습니다: ") + name};
            }
            return {};
        }
        if (!it->is_string()) {
            throw HttpError{400, "bad_request", std::string("문자열이어야 합니다: ") + name};
        }
        return it->get<std::string>();
    }

    static db::Params paramsField(const json& body) {
        db::Params params;
        const auto it = body.find("params");
        if (it == body.end() || it->is_null()) return params;
        if (!it->is_array()) throw HttpError{400, "bad_request", "params는 배열이어야 합니다."};
        try {
            for (const auto& v : *it) params.push_back(paramFromJson(v));
        } catch (const BadValue& e) {
            throw HttpError{400, "bad_param", e.what()};
        }
        return params;
    }

    HttpError dbError(const std::string& sqlstate, const std::string& message) const {
        // 08P01 is the database refusing what was sent (e.g. a parameter
        // count that does not match the statement), not a lost connection.
        const bool connection = sqlstate.starts_with("08") && sqlstate != "08P01";
        if (connection || sqlstate.starts_with("57P") || sqlstate == "53300") {
            return {503, "db_unavailable", kMsgDbDown, sqlstate};
        }
        return {400, "sql_error", message, sqlstate};
    }

    HttpError outcomeError(const StatementOutcome& o) const {
        using S = StatementOutcome::Status;
        switch (o.status) {
            case S::Timeout:
                return {504, "timeout",
                        fill(kMsgTimeout, {std::to_string(std::max<long long>(
                                              1, m_config.statementTimeout.count() / 1000))}),
                        "57014"};
            case S::TooLarge:
                return {413, "too_large",
                        fill(kMsgAnswerTooLarge, {std::to_string(m_config.maxAnswerRows),
                                                  std::to_string(m_config.maxAnswerBytes)})};
            case S::ConnectionLost:
                writeLogUnlocked("database connection lost: " + o.message);
                return {503, "db_unavailable", kMsgDbDown, o.sqlstate};
            default:
                return dbError(o.sqlstate, o.message);
        }
    }

    void writeLogUnlocked(const std::string& line) const {
        const_cast<Impl*>(this)->writeLog(line);
    }

    // ---- who is calling ----

    // The member (and person) of the bearer token; nullopt for an anonymous
    // call. A token that is present but not valid ends the request with 401,
    // and so does one whose session ended (logout, password change). A session
    // once found open is remembered until the database announces its end.
    std::optional<TokenSigner::Holder> callerSession(const httplib::Request& req) {
        const auto auth = req.get_header_value("Authorization");
        if (auth.empty()) {
            t_note.who = "anon";
            return std::nullopt;
        }
        constexpr std::string_view kBearer = "Bearer ";
        if (!auth.starts_with(kBearer)) throw HttpError{401, "unauthorized", kMsgTokenInvalid};
        auto verified = verifiedMember(auth.substr(kBearer.size()));
        if (!verified) throw HttpError{401, "unauthorized", kMsgTokenInvalid};
        const TokenSigner::Holder& holder = verified->holder;
        if (!m_sessions.known(verified->session, holder.mid, std::chrono::system_clock::now())) {
            const auto ticket = m_sessions.ticket();
            if (sharedCall("select pomini_session_valid($1, $2)",
                           {holder.mid, verified->session}) != "true") {
                throw HttpError{401, "unauthorized", kMsgTokenInvalid};
            }
            if (ticket) m_sessions.remember(*ticket, verified->session, holder.mid, holder.expires);
        }
        t_note.who = holder.person.user.empty() ? holder.mid
                                                 : holder.mid + "/" + holder.person.user;
        return holder;
    }

    struct Verified {
        TokenSigner::Holder holder;
        std::string session;  // sessionId() of the token
    };

    // Checking a seal costs more than the rest of a small request, and a
    // client sends the same token many times: seals already checked are kept,
    // with the session's name.
    std::optional<Verified> verifiedMember(const std::string& token) {
        const auto now = std::chrono::system_clock::now();
        {
            std::lock_guard lock(m_verifiedMutex);
            const auto it = m_verified.find(token);
            if (it != m_verified.end()) {
                if (now < it->second.holder.expires) return it->second;
                return std::nullopt;
            }
        }
        auto holder = m_tokens.open(token);
        if (!holder) return std::nullopt;
        Verified v{*holder, sessionId(holder->id)};
        std::lock_guard lock(m_verifiedMutex);
        if (m_verified.size() >= 10000) m_verified.clear();
        m_verified.emplace(token, v);
        if (now >= v.holder.expires) return std::nullopt;
        return v;
    }

    // Who runs the caller's SQL: the member's own login role, in the scope of
    // the person of the token (none for the member itself).
    struct SqlCaller {
        std::string role;
        TokenSigner::Person person;
    };

    // Free SQL needs a login; before it, the base server answers its named
    // queries only (onOpen). On an application server the member password
    // proves the company, not a person: a token without a person runs no SQL
    // text there (the login window's few reads before the person is known
    // are named queries, openMemberNamed). The base server has no persons;
    // its member token reads the member's own directory rows.
    SqlCaller sqlCaller(const httplib::Request& req) {
        const auto holder = callerSession(req);
        if (!holder) throw HttpError{401, "unauthorized", kMsgLoginNeeded};
        if (m_config.role == Role::App && holder->person.user.empty()) {
            throw HttpError{403, "person_needed", kMsgPersonNeeded};
        }
        return {db::memberRole(holder->mid), holder->person};
    }

    // A connection for the caller's SQL, in the caller's scope. This is the one
    // place where a connection is prepared for a request: the scope holds for
    // every transaction on it until the pool's reset clears it, and the
    // database refuses to enter a second one.
    ConnectionPool::Lease callerLease(const SqlCaller& c) {
        auto conn = sqlLease(c.role);
        if (c.person.user.empty()) return conn;
        StatementOutcome o = runStatement(*conn, "select pomini_enter_scope($1, $2)",
                                          {c.person.user, c.person.admin ? "true" : "false"}, true,
                                          limits());
        if (o.status == StatementOutcome::Status::Ok) return conn;
        conn.discard();
        // The token's user is gone (removed, or the administrator renamed).
        if (o.status == StatementOutcome::Status::DbError && o.sqlstate == "42501") {
            throw HttpError{401, "unauthorized", kMsgTokenInvalid};
        }
        // The user's use was switched off after the login.
        if (o.status == StatementOutcome::Status::DbError && o.sqlstate == "28000") {
            throw HttpError{403, "user_disabled", fill(kMsgUserDisabled, {c.person.user})};
        }
        throw outcomeError(o);
    }

    // ---- calls ----

    struct SqlRequest {
        std::string provider;
        std::string sql;  // the one statement, empty for a bare commit
        bool bareCommit = false;
        db::Params params;
    };

    static std::string checkProvider(const json& body) {
        const std::string provider = stringField(body, "provider", true);
        if (!providers().contains(provider)) {
            throw HttpError{400, "unknown_provider",
                            fill(kMsgUnknownProvider, {utf8Prefix(provider, 40)})};
        }
        t_note.provider = provider;
        return provider;
    }

    static SqlRequest sqlRequest(const json& item, bool allowEmpty) {
        SqlRequest r;
        const std::string sql = stringField(item, "sql", false);
        using Kind = StatementClass::Kind;
        const StatementClass c = classifyRemembered(sql);
        switch (c.kind) {
            case Kind::Empty:
                if (!allowEmpty) throw HttpError{400, "no_sql", kMsgNoSql};
                break;
            case Kind::Multiple:
                throw HttpError{400, "multiple_statements", kMsgManyStatements};
            case Kind::BareCommit:
                r.bareCommit = true;
                break;
            case Kind::Refused:
                throw HttpError{400, "statement_not_allowed", kMsgNotAllowed};
            case Kind::SyntaxError:
                // The database would answer the same, from the same parser.
                throw HttpError{400, "sql_error", c.message, "42601"};
            case Kind::Data:
                r.sql = sql;
                break;
        }
        r.params = paramsField(item);
        return r;
    }

    void onOpen(const httplib::Request& req, httplib::Response& res) {
        const json body = parseBody(req);
        const std::string provider = checkProvider(body);
        if (body.contains("query")) {
            if (m_config.role == Role::App) {
                openMemberNamed(req, res, body);
            } else {
                openNamed(req, res, body);
            }
            return;
        }
        SqlRequest sql = sqlRequest(body, provider == "dstpServerDate");
        const bool dateOnly = sql.sql.empty() && !sql.bareCommit;
        const SqlCaller who = dateOnly ? SqlCaller{} : sqlCaller(req);
        if (sql.bareCommit) {
            t_note.rows = 0;
            sendJson(res, 200, R"({"columns":[],"rows":[]})");
            return;
        }
        if (dateOnly) {
            // The date provider opened without command text.
            const std::string now = serverNow();
            t_note.rows = 1;
            std::string out = R"({"columns":[{"name":"now","type":"timestamp"}],"rows":[[)";
            appendJsonString(out, now);
            out += "]]}";
            sendJson(res, 200, out);
            return;
        }
        auto open = std::make_shared<OpenAnswer>(callerLease(who));
        open->run.emplace(*open->lease, sql.sql, sql.params, true, limits());
        StatementRun& run = *open->run;
        if (!run.readSome(kStreamAfterBytes)) {
            streamOpen(res, std::move(open));
            return;
        }
        StatementOutcome& o = run.outcome();
        if (o.discardConnection) open->lease.discard();
        if (o.status != StatementOutcome::Status::Ok) throw outcomeError(o);
        t_note.rows = o.rows;
        // The rows are most of the answer: the head goes in front of them in
        // their own buffer, so the answer is never copied whole.
        std::string out = std::move(o.rowsJson);
        const std::string head = "{\"columns\":" + o.columnsJson + ",\"rows\":";
        out.reserve(out.size() + head.size() + 1);
        out.insert(0, head);
        out += '}';
        sendJson(res, 200, std::move(out));
    }

    // An answer bigger than this leaves part by part while the database still
    // sends its rows, so that the client reads the first rows while the
    // server reads the last. Smaller ones (nearly all) go whole, with their
    // length.
    static constexpr size_t kStreamAfterBytes = 64u << 10;

    // A streamed answer's statement and the connection it runs on, kept until
    // the last part is written or the client has gone. A thread of its own
    // reads the rows while the parts already read are written, so that the
    // database never waits on the client: one that reads slowly costs the
    // server the memory the whole answer would have (within the answer
    // limits), never a statement held open at the client's pace.
    struct OpenAnswer {
        explicit OpenAnswer(ConnectionPool::Lease l) : lease(std::move(l)) {}
        ~OpenAnswer() {
            {
                std::lock_guard lock(mutex);
                stop = true;
            }
            if (reader.joinable()) reader.join();
            // A client gone before the end: the statement is cancelled and
            // its connection not kept.
            if (run && !run->ended()) lease.discard();
            run.reset();
        }

        // The reading thread: part by part until the statement has ended or
        // the client has gone.
        void readAll() {
            for (;;) {
                bool done = true;
                std::string part;
                try {
                    done = run->readSome(kStreamAfterBytes);
                    run->takeRows(part);
                } catch (...) {
                    run->fail("the answer could not be read");
                }
                std::lock_guard lock(mutex);
                if (!part.empty()) parts.push_back(std::move(part));
                ended = done;
                ready.notify_all();
                if (done || stop) return;
            }
        }

        ConnectionPool::Lease lease;
        std::optional<StatementRun> run;
        std::thread reader;
        std::mutex mutex;
        std::condition_variable ready;
        std::deque<std::string> parts;  // read, not yet written
        bool ended = false;             // the statement has ended: its outcome is final
        bool stop = false;              // the client has gone
        bool headSent = false;
    };

    // Writes the answer in chunks: the head and the rows read so far, then
    // each further part as it is read. The status (200) has left with the
    // first part, so a failure after it (a limit passed, the statement
    // timed out or failed on a later row) ends the answer with its error
    // after the rows: {"columns":..,"rows":[..],"error":{..,"status":n}}.
    // The client reads such an answer as the error it names.
    void streamOpen(httplib::Response& res, std::shared_ptr<OpenAnswer> open) {
        std::string first;
        open->run->takeRows(first);
        open->parts.push_back(std::move(first));
        OpenAnswer* const answer = open.get();
        open->reader = std::thread([answer] { answer->readAll(); });
        res.status = 200;
        res.set_chunked_content_provider(
            "application/json; charset=utf-8", [this, open](size_t, httplib::DataSink& sink) {
                StatementRun& run = *open->run;
                if (!open->headSent) {
                    open->headSent = true;
                    const std::string head =
                        "{\"columns\":" + run.outcome().columnsJson + ",\"rows\":";
                    if (!sink.write(head.data(), head.size())) return false;
                }
                std::deque<std::string> parts;
                bool ended = false;
                {
                    std::unique_lock lock(open->mutex);
                    open->ready.wait(lock, [&] { return !open->parts.empty() || open->ended; });
                    parts.swap(open->parts);
                    ended = open->ended;
                }
                for (const std::string& part : parts) {
                    if (!sink.write(part.data(), part.size())) return false;
                }
                if (!ended) return true;
                StatementOutcome& o = run.outcome();
                if (o.discardConnection) open->lease.discard();
                std::string tail = "}";
                if (o.status == StatementOutcome::Status::Ok) {
                    t_note.rows = o.rows;
                } else {
                    const HttpError e = outcomeError(o);
                    t_note.error = e.code + (e.sqlstate.empty() ? "" : ":" + e.sqlstate);
                    json err = errorJson(e);
                    err["status"] = e.status;
                    tail = ",\"error\":" +
                           err.dump(-1, ' ', false, json::error_handler_t::replace) + "}";
                }
                if (!sink.write(tail.data(), tail.size())) return false;
                sink.done();
                return true;
            });
    }

    // A named query of the base server, as the anonymous login whoever calls:
    // they read only what any client may read before login.
    void openNamed(const httplib::Request& req, httplib::Response& res, const json& body) {
        if (m_config.role != Role::Base) throw HttpError{404, "unknown_call", kMsgUnknownCall};
        const NamedQuery& q = namedQueryOf(body, findNamedQuery);
        const db::Params params = paramsOf(body, q);
        if (!m_anonPerAddress.take(req.remote_addr)) {
            HttpError e{429, "throttled", kMsgAnonLimit};
            e.extra["retry_after"] = m_config.anonWindow.count();
            throw e;
        }
        auto conn = sqlLease(db::kAnonRole);
        StatementLimits l = limits();
        l.timeout = m_config.anonTimeout + std::chrono::milliseconds(500);
        sendNamedAnswer(res, conn, q, params, l);
    }

    // The named query `body` asks for, found by `find`.
    static const NamedQuery& namedQueryOf(const json& body,
                                          const NamedQuery* (*find)(std::string_view)) {
        const std::string name = stringField(body, "query", true);
        const NamedQuery* q = find(name);
        if (!q) {
            throw HttpError{400, "unknown_query", fill(kMsgUnknownQuery, {name.substr(0, 40)})};
        }
        return *q;
    }

    static db::Params paramsOf(const json& body, const NamedQuery& q) {
        db::Params params = paramsField(body);
        if (static_cast<int>(params.size()) != q.params) {
            throw HttpError{400, "bad_param", "파라미터 개수가 맞지 않습니다."};
        }
        return params;
    }

    // Runs a named query on the lent connection and answers its rows.
    void sendNamedAnswer(httplib::Response& res, ConnectionPool::Lease& conn, const NamedQuery& q,
                         const db::Params& params, const StatementLimits& l) {
        StatementOutcome o = runStatement(*conn, q.sql, params, true, l);
        if (o.discardConnection) conn.discard();
        if (o.status != StatementOutcome::Status::Ok) throw outcomeError(o);
        t_note.rows = o.rows;
        std::string out = std::move(o.rowsJson);
        out.insert(0, "{\"columns\":" + o.columnsJson + ",\"rows\":");
        out += '}';
        sendJson(res, 200, std::move(out));
    }

    // A named query of the application server: what the login window reads
    // with the member's token before the person is known, as the member's own
    // login (its rows only) in the scope of the token's person, if any.
    void openMemberNamed(const httplib::Request& req, httplib::Response& res, const json& body) {
        const NamedQuery& q = namedQueryOf(body, findMemberQuery);
        const db::Params params = paramsOf(body, q);
        const auto holder = callerSession(req);
        if (!holder) throw HttpError{401, "unauthorized", kMsgLoginNeeded};
        auto conn = callerLease({db::memberRole(holder->mid), holder->person});
        sendNamedAnswer(res, conn, q, params, limits());
    }

    void onExecute(const httplib::Request& req, httplib::Response& res) {
        const json body = parseBody(req);
        checkProvider(body);
        SqlRequest sql = sqlRequest(body, false);
        const SqlCaller who = sqlCaller(req);
        if (sql.bareCommit) {
            t_note.rows = 0;
            sendJson(res, 200, R"({"affected":0})");
            return;
        }
        auto conn = callerLease(who);
        StatementOutcome o = runStatement(*conn, sql.sql, sql.params, false, limits());
        if (o.discardConnection) conn.discard();
        if (o.status != StatementOutcome::Status::Ok) throw outcomeError(o);
        t_note.rows = o.affected;
        sendJson(res, 200, json{{"affected", o.affected}}.dump());
    }

    void onExecuteBatch(const httplib::Request& req, httplib::Response& res) {
        const json body = parseBody(req);
        checkProvider(body);
        const auto it = body.find("statements");
        if (it == body.end() || !it->is_array()) {
            throw HttpError{400, "bad_request", "statements는 배열이어야 합니다."};
        }
        std::vector<SqlRequest> batch;
        for (const auto& item : *it) {
            if (!item.is_object()) {
                throw HttpError{400, "bad_request", "statements의 각 항목은 객체여야 합니다."};
            }
            batch.push_back(sqlRequest(item, false));
        }
        const SqlCaller who = sqlCaller(req);
        json affected = json::array();
        auto conn = callerLease(who);
        auto fail = [&](const StatementOutcome& o, long long index) {
            if (o.discardConnection) conn.discard();
            HttpError e = outcomeError(o);
            if (index >= 0) e.extra["index"] = index;
            return e;
        };
        // One deadline for the whole batch: each statement gets what is left.
        const auto deadline = Clock::now() + limits().timeout;
        auto left = [&] {
            StatementLimits l = limits();
            l.timeout = std::max(std::chrono::milliseconds(1),
                                 std::chrono::duration_cast<std::chrono::milliseconds>(
                                     deadline - Clock::now()));
            return l;
        };
        StatementOutcome o = runStatement(*conn, "begin", {}, false, limits());
        if (o.status != StatementOutcome::Status::Ok) throw fail(o, -1);
        long long total = 0;
        for (size_t i = 0; i < batch.size(); ++i) {
            // A commit inside the batch would split its one transaction.
            if (batch[i].bareCommit) {
                affected.push_back(0);
                continue;
            }
            o = runStatement(*conn, batch[i].sql, batch[i].params, false, left());
            if (o.status != StatementOutcome::Status::Ok) {
                throw fail(o, static_cast<long long>(i));
            }
            affected.push_back(o.affected);
            total += o.affected;
        }
        o = runStatement(*conn, "commit", {}, false, limits());
        if (o.status != StatementOutcome::Status::Ok) throw fail(o, -1);
        // "commit" of a transaction that failed inside reports success as a
        // rollback; the statements above all succeeded, so this cannot happen
        // unless the session was changed under us.
        t_note.rows = total;
        sendJson(res, 200, json{{"affected", affected}}.dump());
    }

    std::string serverNow() {
        auto conn = adminLease();
        StatementOutcome o = runStatement(
            *conn, "select to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS')", {}, true, limits());
        if (o.discardConnection) conn.discard();
        if (o.status != StatementOutcome::Status::Ok) throw outcomeError(o);
        // rowsJson is [["YYYY-MM-DD HH:MM:SS"]]
        return json::parse(o.rowsJson).at(0).at(0).get<std::string>();
    }

    void onServerDate(const httplib::Request&, httplib::Response& res) {
        t_note.provider = "dstpServerDate";
        const std::string now = serverNow();
        t_note.rows = 1;
        sendJson(res, 200, json{{"now", now}}.dump());
    }

    void onEcho(const httplib::Request& req, httplib::Response& res) {
        const json body = parseBody(req);
        const std::string value = stringField(body, "value", true);
        sendJson(res, 200, json{{"value", value}}.dump());
    }

    // Failed logins are counted in the base database (for every server) per
    // member, person ('' for the member login, "A:"/"U:" and the ID for the
    // user login) and address, with a wait that grows with each failure past
    // the limit: a mistype on one PC locks neither another PC nor another
    // person. A correct login clears that member's, person's and address's
    // count only.
    void checkLoginWait(const std::string& mid, const std::string& person,
                        const std::string& address) {
        const std::string wait = sharedCall(
            "select pomini_login_wait($1, $2, $3, $4, $5)",
            {mid, person, address, std::to_string(m_config.authFailLimit),
             std::to_string(m_config.authFailWindow.count())});
        if (!wait.empty() && wait != "0") {
            HttpError e{429, "throttled", fill(kMsgThrottled, {wait})};
            e.extra["retry_after"] = std::stoll(wait);
            throw e;
        }
    }

    void loginFailed(const std::string& mid, const std::string& person,
                     const std::string& address) {
        sharedCall("select pomini_login_failed($1, $2, $3, $4, $5)",
                   {mid, person, address, std::to_string(m_config.authFailLimit),
                    std::to_string(m_config.authFailWindow.count())});
    }

    void onAuthenticate(const httplib::Request& req, httplib::Response& res) {
        const json body = parseBody(req);
        std::string mid = stringField(body, "mid", true);
        const std::string password = stringField(body, "password", true);
        // The login screen sends the ID trimmed and in upper case; do the same
        // for other callers.
        const auto b = mid.find_first_not_of(' ');
        mid = b == std::string::npos ? std::string()
                                     : mid.substr(b, mid.find_last_not_of(' ') - b + 1);
        for (char& c : mid) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (!db::validMemberId(mid) || password.size() > 200) {
            throw HttpError{401, "login_failed", kMsgLoginFailed};
        }
        t_note.who = mid;
        const std::string& address = req.remote_addr;
        checkLoginWait(mid, "", address);
        bool ok = false;
        {
            auto conn = adminLease();
            StatementOutcome o = runStatement(*conn, "select pomini_check_member_password($1, $2)",
                                              {mid, password}, true, limits());
            if (o.discardConnection) conn.discard();
            if (o.status != StatementOutcome::Status::Ok) throw outcomeError(o);
            ok = o.rowsJson == "[[true]]";
        }
        if (!ok) {
            loginFailed(mid, "", address);
            throw HttpError{401, "login_failed", kMsgLoginFailed};
        }
        sharedCall("select pomini_login_succeeded($1, $2, $3)", {mid, "", address});
        sendToken(res, mid);
    }

    // A valid token for a fresh one of the same member, so that a session lasts
    // as long as the client keeps renewing; an expired or unknown token gets 401.
    void onRenew(const httplib::Request& req, httplib::Response& res) {
        const auto holder = callerSession(req);
        if (!holder) throw HttpError{401, "unauthorized", kMsgLoginNeeded};
        sendToken(res, holder->mid, holder->person);
        // The fresh token replaces the old one, which ends here. Ending it
        // rather than chaining renewed tokens to one session keeps a session
        // row per live token: Logout and a password
        // change end exactly the rows that are live, and a token copied before
        // a renewal is worth nothing after it. The client uses the fresh token
        // from its answer on.
        const std::string id = sessionId(holder->id);
        sharedCall("select pomini_session_close($1)", {id});
        m_sessions.forget(id);
    }

    // The person behind the member's session: the administrator (its ID and
    // password) or a program user, checked by the member database. The answer
    // is a fresh token that names the person, in place of the caller's; the
    // database then holds every request of it to that person's scope.
    void onUserLogin(const httplib::Request& req, httplib::Response& res) {
        if (m_config.role != Role::App) throw HttpError{404, "unknown_call", kMsgUnknownCall};
        const json body = parseBody(req);
        const std::string user = stringField(body, "user", true);
        const std::string password = stringField(body, "password", true);
        const auto admin = body.find("admin");
        if (admin != body.end() && !admin->is_boolean()) {
            throw HttpError{400, "bad_request", "admin은 참/거짓이어야 합니다."};
        }
        const bool isAdmin = admin != body.end() && admin->get<bool>();
        const auto holder = callerSession(req);
        if (!holder) throw HttpError{401, "unauthorized", kMsgLoginNeeded};
        if (!TokenSigner::validUser(user) || password.size() > 200) {
            throw HttpError{403, "login_failed", kMsgUserLoginFailed};
        }
        // Counted like the member login, per member, person and address (not
        // by the member database's in-session count, which one person's
        // mistypes would fill for everyone of the member).
        const std::string personKey = (isAdmin ? "A:" : "U:") + user;
        const std::string& address = req.remote_addr;
        checkLoginWait(holder->mid, personKey, address);
        std::string verdict;
        {
            // The server's own login: the member's sessions cannot call this
            // check, so it is no uncounted oracle for them.
            auto conn = adminLease();
            StatementOutcome o =
                runStatement(*conn, "select pomini_check_person_password($1, $2, $3, $4)",
                             {holder->mid, user, isAdmin ? "true" : "false", password}, true,
                             limits());
            if (o.discardConnection) conn.discard();
            if (o.status != StatementOutcome::Status::Ok) throw outcomeError(o);
            const json rows = json::parse(o.rowsJson);
            verdict = rows.empty() || !rows[0][0].is_string() ? "" : rows[0][0].get<std::string>();
        }
        if (verdict != "ok" && verdict != "off") {
            loginFailed(holder->mid, personKey, address);
            throw HttpError{403, "login_failed", kMsgUserLoginFailed};
        }
        sharedCall("select pomini_login_succeeded($1, $2, $3)",
                   {holder->mid, personKey, address});
        // A switched-off user gets no token.
        if (verdict == "off") {
            throw HttpError{403, "user_disabled", fill(kMsgUserDisabled, {user})};
        }
        // The person's token is a session of its own, and the member's token
        // it grew from ends here: what the member password alone opened
        // closes once a person is known.
        sendToken(res, holder->mid, TokenSigner::Person{user, isAdmin});
        const std::string id = sessionId(holder->id);
        sharedCall("select pomini_session_close($1)", {id});
        m_sessions.forget(id);
    }

    // "lifetime" (seconds) lets the client time its renewal without trusting
    // its own clock against "expires".
    void sendToken(httplib::Response& res, const std::string& mid,
                   const TokenSigner::Person& person = {}) {
        const auto issued = m_tokens.issue(mid, std::chrono::system_clock::now(), person);
        sharedCall("select pomini_session_open($1, $2, to_timestamp($3))",
                   {mid, sessionId(issued.id),
                    std::to_string(std::chrono::duration_cast<std::chrono::seconds>(
                                       issued.expires.time_since_epoch())
                                       .count())});
        sendJson(res, 200,
                 json{{"token", issued.token},
                      {"expires", isoUtc(issued.expires)},
                      {"lifetime", m_config.tokenLifetime.count()}}
                     .dump());
    }

    // Ends the caller's session: its token is refused from now on, by every
    // server.
    void onLogout(const httplib::Request& req, httplib::Response& res) {
        const auto holder = callerSession(req);
        if (!holder) throw HttpError{401, "unauthorized", kMsgLoginNeeded};
        const std::string id = sessionId(holder->id);
        sharedCall("select pomini_session_close($1)", {id});
        m_sessions.forget(id);
        sendJson(res, 200, R"({"ended":true})");
    }

    void onSignUp(const httplib::Request& req, httplib::Response& res) {
        const json body = parseBody(req);
        // Each sign-up that creates a member creates a login role: a few per
        // address, and a bound for the whole server against many addresses.
        // Forms that create nothing spend a budget of their own, per address
        // and larger, so that a few mistyped forms close sign-up neither for
        // their sender nor for everyone else.
        if (!m_signupPerAddress.allowed(req.remote_addr) || !m_signupTotal.allowed("") ||
            !m_signupRefused.allowed(req.remote_addr)) {
            throw HttpError{429, "throttled", kMsgSignUpLimit};
        }
        SignUpResult r = signUp(body, m_config);
        if (r.ok) {
            m_signupPerAddress.record(req.remote_addr);
            m_signupTotal.record("");
        } else {
            m_signupRefused.record(req.remote_addr);
        }
        if (!r.ok) throw HttpError{r.status, r.code, r.message, r.sqlstate};
        t_note.who = r.mid;
        sendJson(res, 200, json{{"mid", r.mid}}.dump());
    }

    ServerConfig m_config;
    std::ostream& m_log;
    std::mutex m_logMutex;
    TokenSigner m_tokens;
    std::mutex m_verifiedMutex;
    std::unordered_map<std::string, Verified> m_verified;
    RateLimiter m_signupPerAddress;
    RateLimiter m_signupTotal;
    RateLimiter m_signupRefused;
    RateLimiter m_anonPerAddress;
    SlowClientGuard m_guard;
    ConnectionPool m_pool;
    OverdueSweeper m_overdue;
    SessionWatch m_sessions;
    std::string m_adminRole;
    bool m_adminHasPassword = false;
    HttpServer m_http;
    int m_port = 0;
    std::atomic<bool> m_serving{false};
    std::atomic<bool> m_stopRequested{false};
};

PominiServer::PominiServer(ServerConfig config, std::ostream& log)
    : m_impl(std::make_unique<Impl>(std::move(config), log)) {}

PominiServer::~PominiServer() = default;

int PominiServer::bind() { return m_impl->bind(); }

void PominiServer::serve() { m_impl->serve(); }

void PominiServer::stop() { m_impl->stop(); }

const ServerConfig& PominiServer::config() const { return m_impl->config(); }

}  // namespace pomini::server

#pragma once
// The real stack for screen tests: a base and an application pomini-server on
// free loopback ports over the `pg` fixture's cluster, a member of the
// client tests with its users, and an admin connection to arrange rows.
#include <QString>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "db/connection.h"
#include "fixtures/pg_env.h"
#include "remote/client_config.h"
#include "server/server.h"

namespace pomini::clienttest {

inline constexpr const char* kMid = "CLIA";
inline constexpr const char* kMemberPw = "Cli-Mem1";
inline constexpr const char* kAdminPw = "Cli-Adm1";
inline constexpr const char* kSiteUser = "SITEU";  // bound to site 000001
inline constexpr const char* kHeadUser = "HEADU";  // head office, no site
inline constexpr const char* kOffUser = "OFFU";    // switched off (pnuse "1")
inline constexpr const char* kUserPw = "User-Pw1";

// A member a suite provisions for rows of its own.
struct Member {
    const char* mid;
    const char* password;
    const char* adminPassword;
    const char* companyName;
};

// One pomini-server serving on its own thread until stopped.
class RunningServer {
public:
    explicit RunningServer(server::ServerConfig config);
    ~RunningServer();
    int port() const { return m_port; }
    void stop();

private:
    std::ostringstream m_log;
    std::unique_ptr<server::PominiServer> m_server;
    int m_port = 0;
    std::thread m_thread;
};

class ClientStack {
public:
    // Provisions the member and its users (once per cluster) and starts both servers.
    ClientStack();
    ~ClientStack();

    remote::ClientConfig config() const;
    // Provisions `member` unless it exists.  Test processes provision in
    // turns, since several may start on a fresh cluster at once.
    void provisionMember(const Member& member);
    // SQL as the cluster's administrator on a database ("pomini_member", "pomini_base").
    db::Result admin(const char* database, const std::string& sql, const db::Params& params = {});
    void stopApp();
    void startApp();
    // Stops and starts the PostgreSQL server under the running servers, its
    // data kept.  Only on a cluster the test has to itself (its env file
    // given by POMINI_PG_ENV, not the shared fixture's): every other test
    // works on the shared one at the same time.  Throws when refused or failed.
    void stopDatabase();
    void startDatabase();
    // The cluster's env file.
    const testing::PgEnv& env() const { return m_env; }

private:
    void provision();

    testing::PgEnv m_env;
    std::string m_secret;
    std::unique_ptr<RunningServer> m_base;
    std::unique_ptr<RunningServer> m_app;
    int m_appPort = 0;
};

}  // namespace pomini::clienttest

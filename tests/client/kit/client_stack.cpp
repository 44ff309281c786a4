/*
 * Starts the real server pair that the client tests run against, on the fixture's PostgreSQL
 * cluster. The constructor provisions the shared member and its users, then runs a base server and
 * an app server, each serving on its own thread. The app server's port is kept after the first
 * start, so stopApp and startApp bring it back on the port that config() already gave out.
 * Provisioning takes a cluster-wide advisory lock, and rows that already exist are accepted.
 * stopDatabase and startDatabase pause and resume the cluster through a script, and they refuse
 * the shared cluster.
 */
#include "client_stack.h"

#include <QProcess>
#include <stdexcept>

#include "db/provision.h"
#include "db/roles.h"
#include "db/settings.h"

namespace pomini::clienttest {

RunningServer::RunningServer(server::ServerConfig config)
    : m_server(std::make_unique<server::PominiServer>(std::move(config), m_log)) {
    // bind runs before the serving thread starts, so port() is valid as soon as the constructor
    // returns.
    m_port = m_server->bind();
    m_thread = std::thread([this] { m_server->serve(); });
}

RunningServer::~RunningServer() { stop(); }

void RunningServer::stop() {
    // The thread is joinable only until the first stop, so an explicit stop followed by the
    // destructor's stop does nothing the second time.
    if (m_thread.joinable()) {
        m_server->stop();
        m_thread.join();
    }
}

namespace {

server::ServerConfig serverConfig(server::Role role, const testing::PgEnv& env,
                                  const std::string& secret, int port) {
    server::ServerConfig c;
    c.role = role;
    c.port = port;
    // The Base role connects to the base database and every other role to the member database,
    // always as user pomini_server.
    c.database = env.baseConninfo() + " user=pomini_server dbname=" +
                 (role == server::Role::Base ? db::kBaseDb : db::kMemberDb);
    c.secretFile = env.secretFile();
    c.secret = secret;
    c.threads = 4;
    // Many logins with wrong passwords run in one test session.
    c.authFailLimit = 1000;
    return c;
}

}  // namespace

ClientStack::ClientStack() : m_secret(db::readSecretFile(m_env.secretFile())) {
    provision();
    // Port 0 lets the server pick a free port.
    m_base = std::make_unique<RunningServer>(serverConfig(server::Role::Base, m_env, m_secret, 0));
    startApp();
}

ClientStack::~ClientStack() {
    m_app.reset();
    m_base.reset();
}

void ClientStack::startApp() {
    m_app = std::make_unique<RunningServer>(
        serverConfig(server::Role::App, m_env, m_secret, m_appPort));
    // The first call passes 0 and keeps the port that was picked. Later calls pass that port
    // again, so a restarted app server answers where clients were already pointed.
    m_appPort = m_app->port();
}

void ClientStack::stopApp() { m_app.reset(); }

namespace {

void pgcluster(const testing::PgEnv& env, const char* command) {
    const QByteArray envFile = qgetenv("POMINI_PG_ENV");
    // Refuses when POMINI_PG_ENV is unset or names the shared fixture's env file, because pausing
    // that cluster would stop every other test too.
    if (envFile.isEmpty() || envFile == QByteArray(POMINI_PG_ENV_FILE))
        throw std::runtime_error("the shared test cluster is never stopped");
    const int rc = QProcess::execute(QStringLiteral(POMINI_PGCLUSTER_SCRIPT),
                                     {QString::fromLatin1(command),
                                      QString::fromStdString(env.get("POMINI_PG_STATE"))});
    if (rc != 0) throw std::runtime_error(std::string("pgcluster.sh ") + command + " failed");
}

}  // namespace

void ClientStack::stopDatabase() { pgcluster(m_env, "pause"); }

void ClientStack::startDatabase() { pgcluster(m_env, "resume"); }

remote::ClientConfig ClientStack::config() const {
    remote::ClientConfig c;
    c.baseServer = QStringLiteral("127.0.0.1");
    c.signUpServer = QStringLiteral("127.0.0.1");
    c.basePort = m_base->port();
    c.appPort = m_appPort;
    c.timeoutMs = 10000;
    c.connectTimeoutMs = 2000;
    c.supportTel = QStringLiteral("02-000-0000");
    return c;
}

db::Result ClientStack::admin(const char* database, const std::string& sql,
                              const db::Params& params) {
    db::Connection conn(m_env.adminDsn(), {{"dbname", database}});
    return conn.exec(sql, params);
}

void ClientStack::provisionMember(const Member& member) {
    db::NewMember m;
    m.mid = member.mid;
    m.password = member.password;
    m.adminPassword = member.adminPassword;
    m.companyName = member.companyName;
    m.mserver = "127.0.0.1";
    db::Connection lock(m_env.adminDsn(), {{"dbname", db::kBaseDb}});
    // This is a session-level advisory lock held for as long as `lock` is connected. Test
    // processes that start together therefore provision one after another, not at the same time.
    lock.exec("select pg_advisory_lock(hashtext('pomini client test members'))");
    try {
        db::provisionMember({m_env.adminDsn(), m_secret}, m);
    } catch (const db::DbError& e) {
        // A unique violation (SQLSTATE 23505) means another process already provisioned this
        // member. Any other database error is thrown again.
        if (e.sqlstate() != "23505") throw;
    }
}

void ClientStack::provision() {
    provisionMember({kMid, kMemberPw, kAdminPw, "클라이언트건설"});
    // on conflict do nothing lets a second stack on the same cluster run this again without
    // failing.
    admin(db::kMemberDb,
          "insert into site (member_mid, scode, sname) values ($1, '000001', '강남현장') "
          "on conflict do nothing",
          {kMid});
    const struct {
        const char* puid;
        const char* name;
        const char* scode;
        const char* pnuse;
    } users[] = {{kSiteUser, "현장사용자", "000001", "0"},
                 {kHeadUser, "본사사용자", "", "0"},
                 {kOffUser, "중지사용자", "", "1"}};
    for (const auto& u : users) {
        admin(db::kMemberDb,
              "insert into puser (member_mid, puid, pupw, puname, puscode, pcomcode, pnuse, "
              "pjuno, pustate) values ($1, $2, $3, $4, $5, '00', $6, '0', '1') "
              "on conflict (member_mid, puid) do nothing",
              {kMid, u.puid, kUserPw, u.name, u.scode, u.pnuse});
    }
}

}  // namespace pomini::clienttest

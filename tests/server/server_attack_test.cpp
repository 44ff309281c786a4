// Attacks a member or an anonymous caller can try through the real servers,
// and what each must leave behind: nothing. After every attack the database
// is read as its administrator: the caller's backends, locks, large objects
// and settings.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>
#include <vector>

#include "server_harness.h"

namespace pomini::servertest {
namespace {

using server::Role;

// The database as its administrator sees it.
class Observer {
public:
    Observer() : m_admin(env().adminDsn(), {{"dbname", db::kBaseDb}}) {}

    // Backends of a login role in the whole cluster.
    long backends(const std::string& role) {
        return count("select count(*) from pg_stat_activity where usename = $1", {role});
    }
    long advisoryLocks(const std::string& role) {
        return count(
            "select count(*) from pg_locks l join pg_stat_activity a on a.pid = l.pid "
            "where l.locktype = 'advisory' and a.usename = $1",
            {role});
    }
    long largeObjects(const std::string& role) {
        return count(
            "select count(*) from pg_largeobject_metadata m join pg_roles r on r.oid = m.lomowner "
            "where r.rolname = $1",
            {role});
    }

private:
    long count(const std::string& sql, const db::Params& params = {}) {
        return std::stol(m_admin.exec(sql, params).text(0, 0));
    }
    db::Connection m_admin;
};

// A member of these tests alone: other tests' servers hold connections of
// the shared members at the same time.
constexpr const char* kMemberK = "SRVK";
constexpr const char* kPasswordK = "SrvK-pw3";

void ensureOwnMember(const char* mid = kMemberK, const char* password = kPasswordK) {
    ensureMember(mid, password);
}

class Attack : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureOwnMember(); }

    static Client member(const RunningServer& s) {
        Client c(s.port(), "TServerMethods2");
        EXPECT_FALSE(c.authenticate(kMemberK, kPasswordK).empty());
        return c;
    }
};

// Each text is one statement PostgreSQL would run that is neither a query nor
// a row change; a lexer of our own once let them through.
TEST_F(Attack, StatementFilterReadsSqlAsTheDatabaseDoes) {
    RunningServer app(testConfig(Role::App));
    Client a = member(app);
    const std::string refused[] = {
        "--x\rshow\nsearch_path",
        "--x\rset statement_timeout = 0\n",
        "--x\rdo $$ begin perform pg_sleep(0); end $$\n",
        "--x\rlisten pomini\n",
        "--x\rnotify pomini\n",
        "--x\rprepare p as select 1\n",
        "--x\rdiscard all\n",
        "--x\rcopy (select 1) to stdout\n",
        "analyse",
        "analyse site",
        "select 1 into pomini_taken",
        "select * into temp pomini_taken from site",
    };
    for (const auto& sql : refused) {
        for (const Reply& r : {a.open(sql), a.execute(sql)}) {
            EXPECT_EQ(r.status, 400) << sql << r.body;
            EXPECT_EQ(r.body["error"]["code"], "statement_not_allowed") << sql << r.body;
        }
    }
    const Reply two = a.open("select 1 --x\r; select 2");
    EXPECT_EQ(two.body["error"]["code"], "multiple_statements") << two.body;
    // A typing error still gets the database's own kind of answer.
    const Reply typo = a.open("selec 1");
    EXPECT_EQ(typo.status, 400);
    EXPECT_EQ(typo.body["error"]["sqlstate"], "42601") << typo.body;
    EXPECT_EQ(a.open("select 1 as \"intoClause\"").status, 200);
}

// Named links, large objects, advisory locks, notifications and settings: a
// member cannot keep any of them, and the next request finds the session as
// the server opened it.
TEST_F(Attack, NoRequestLeavesAnythingBehind) {
    server::ServerConfig config = testConfig(Role::App);
    config.poolPerMember = 2;
    RunningServer app(config);
    Client a = member(app);
    Observer db;
    const std::string role = db::memberRole(kMemberA);
    const std::string attacks[] = {
        "select count(*) from (select dblink_connect('k' || n, 'pomini_base') "
        "from generate_series(1, 3) n) s",
        "select dblink_connect_u('k', 'dbname=pomini_base')",
        "select dblink_send_query('k', 'select pg_sleep(5)')",
        "select lo_from_bytea(0, 'kept')",
        "select lo_creat(-1)",
        "select pg_advisory_lock(7093117)",
        "select pg_try_advisory_lock(7093117)",
        "select pg_notify('pomini', 'x')",
        "select set_config('statement_timeout', '0', false)",
        "select set_config('role', 'm_srva', false)",
        "select set_config('search_path', 'pg_temp', false)",
    };
    for (const auto& sql : attacks) {
        const Reply r = a.open(sql);
        EXPECT_EQ(r.status, 400) << sql << r.body;
        EXPECT_EQ(r.body["error"]["sqlstate"], "42501") << sql << r.body;
        EXPECT_LE(db.backends(role), 2) << "after: " << sql;
        EXPECT_EQ(db.largeObjects(role), 0) << "after: " << sql;
        EXPECT_EQ(db.advisoryLocks(role), 0) << "after: " << sql;
        const Reply s = a.open(
            "select current_setting('statement_timeout'), current_user::text, "
            "current_setting('search_path')");
        EXPECT_EQ(s.body["rows"], json::parse(R"([["1500ms","m_srvk","\"$user\", public"]])"))
            << "after: " << sql << s.body;
    }
    // The one-call link still works for members (screens read other databases).
    const Reply link = a.open("select n from dblink('pomini_base', 'select 1') as t(n int)");
    EXPECT_EQ(link.status, 200) << link.body;
    EXPECT_LE(db.backends(role), 2);
}

// Every member login has a connection limit and the timeouts that end what a
// session forgets, so that one member cannot take the others' connections.
TEST_F(Attack, MemberLoginsAreLimited) {
    db::Connection admin(env().adminDsn(), {{"dbname", db::kBaseDb}});
    for (const char* mid : {kMemberA, kMemberK}) {
        const auto r = admin.exec(
            "select rolconnlimit, array_to_string(rolconfig, ',') from pg_roles where rolname = $1",
            {db::memberRole(mid)});
        ASSERT_EQ(r.rows(), 1);
        EXPECT_EQ(r.text(0, 0), "24") << mid;
        for (const char* setting :
             {"statement_timeout=", "idle_in_transaction_session_timeout=", "idle_session_timeout="}) {
            EXPECT_NE(r.text(0, 1).find(setting), std::string::npos) << mid << r.text(0, 1);
        }
    }
}

// Password hashes, link passwords and other members' resident numbers stay
// out of a member session's reach; the checks still answer, and slow down
// after repeated failures.
TEST_F(Attack, SecretsStayOutOfAMembersReach) {
    RunningServer app(testConfig(Role::App));
    Client k = member(app);
    Client a(app.port(), "TServerMethods2");
    ASSERT_FALSE(a.authenticate(kMemberA, kPasswordA).empty());
    for (const char* sql : {"select mpw from member", "select mmspw from member",
                            "select pupw from puser", "select * from puser",
                            "select m.* from member m",
                            "select count(*) from member where mpw like '$2%'",
                            "select umoptions from pg_user_mappings",
                            "select * from information_schema.user_mapping_options",
                            "select reltuples from pg_class",
                            "select query from pg_stat_activity",
                            "select n_live_tup from pg_stat_user_tables"}) {
        const Reply r = k.open(sql);
        EXPECT_EQ(r.status, 400) << sql << r.body;
        EXPECT_EQ(r.body["error"]["sqlstate"], "42501") << sql << r.body;
    }
    EXPECT_EQ(k.open("select mid, mmsid from member").status, 200);
    for (const char* sql : {"update member set medate = '99991231'",
                            "update member set mchk = '9'",
                            "update member set mserver = 'elsewhere'", "delete from member"}) {
        const Reply r = k.execute(sql);
        EXPECT_EQ(r.body["error"]["sqlstate"], "42501") << sql << r.body;
    }
    EXPECT_EQ(k.execute("update member set mauthkey = mauthkey").status, 200);
    EXPECT_EQ(k.open("select relname from pg_class where relname = 'site'").status, 200);
    const Reply right = k.open("select pomini_check_admin_password($1)", {"Adm-SrvK-pw3"});
    EXPECT_EQ(right.body["rows"][0][0], true) << right.body;

    // Equal numbers of two members do not look equal, and one member's
    // ciphertext decrypts for no one else.
    const std::string number = "800101-1234567";
    const Reply ek = k.open("select pomini_juno_encrypt($1)", {number});
    const Reply ea = a.open("select pomini_juno_encrypt($1)", {number});
    ASSERT_EQ(ek.status, 200) << ek.body;
    const std::string cipher = ek.body["rows"][0][0];
    EXPECT_NE(cipher, ea.body["rows"][0][0].get<std::string>());
    ASSERT_EQ(k.execute("delete from site where scode = 'JUNO1'").status, 200);
    ASSERT_EQ(k.execute("insert into site (member_mid, scode, sname, ssecno) "
                        "values ($1, 'JUNO1', 'JUNO1', $2)",
                        {kMemberK, cipher})
                  .status,
              200);
    EXPECT_EQ(k.open("select pomini_juno_decrypt(ssecno) from site where scode = 'JUNO1'")
                  .body["rows"][0][0],
              number);
    EXPECT_TRUE(a.open("select pomini_juno_decrypt($1)", {cipher}).body["rows"][0][0].is_null());

    // The receiver of a notice marks it read and changes nothing else of it.
    ASSERT_EQ(a.execute("delete from usernotice where mid = $1 and tmid = $2", {kMemberA, kMemberK})
                  .status,
              200);
    ASSERT_EQ(a.execute("insert into usernotice (mid, sid, sdate, no, fid, userdesc, viewchk, tmid) "
                        "values ($1, 'ADMIN', '20260101', '1', 'ADMIN', 'hello', '0', $2)",
                        {kMemberA, kMemberK})
                  .status,
              200);
    const Reply rewrite = k.execute("update usernotice set userdesc = 'forged' where tmid = $1",
                                    {kMemberK});
    EXPECT_EQ(rewrite.body["error"]["sqlstate"], "42501") << rewrite.body;
    const Reply mark = k.execute("update usernotice set viewchk = '1' where tmid = $1", {kMemberK});
    EXPECT_EQ(mark.status, 200) << mark.body;
    EXPECT_EQ(mark.body["affected"], 1);

    // Guessing the administrator's password through the check stops after ten.
    int refused = 0;
    for (int i = 0; i < 12; ++i) {
        const Reply r = k.open("select pomini_check_admin_password($1)", {"guess"});
        if (r.status == 400 && r.body["error"]["sqlstate"] == "42501") ++refused;
    }
    EXPECT_EQ(refused, 2);
}

// Before login: fixed questions only, a few per address; and a batch, like
// one statement, ends at one deadline.
TEST_F(Attack, AnonymousCallersAreBoundedAndBatchesHaveOneDeadline) {
    server::ServerConfig config = testConfig(Role::Base);
    config.anonPerAddress = 5;
    RunningServer base(config);
    Client anon(base.port(), "TServerMethods1");
    EXPECT_EQ(anon.open("select pg_sleep(8)").status, 401);
    EXPECT_EQ(anon.post("ExecuteBatch",
                        json{{"provider", "dstpFind1"},
                             {"statements", json::array({json{{"sql", "select pg_sleep(8)"}}})}})
                  .status,
              401);
    std::vector<int> statuses;
    for (int i = 0; i < 6; ++i) {
        statuses.push_back(
            anon.post("Open", json{{"provider", "dstpFind1"}, {"query", "area_codes"}}).status);
    }
    EXPECT_EQ(statuses, (std::vector<int>{200, 200, 200, 200, 200, 429}));

    RunningServer app(testConfig(Role::App));  // statements may run 1.5 s
    Client k = member(app);
    const json sleep = json{{"sql", "select pg_sleep(1)"}};
    const Reply r = k.post("ExecuteBatch", json{{"provider", "dstpFind1"},
                                                {"statements", json::array({sleep, sleep, sleep})}});
    EXPECT_EQ(r.status, 504) << r.body;
}

// Connections that trickle their headers a line at a time cannot hold the
// workers: well-behaved clients are served while they stay open, and the
// slow ones are cut.
TEST_F(Attack, SlowClientsCannotHoldTheWorkers) {
    RunningServer app(testConfig(Role::App));  // 24 workers
    std::vector<int> slow;
    for (int i = 0; i < 80; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(app.port()));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        const std::string head = "POST /datasnap/rest/TServerMethods2/EchoString HTTP/1.1\r\n";
        ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
        slow.push_back(fd);
    }
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        while (!done) {
            for (const int fd : slow) ::send(fd, "X-Slow: 1\r\n", 11, MSG_NOSIGNAL);
            for (int i = 0; i < 10 && !done; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    const auto start = std::chrono::steady_clock::now();
    Client k = member(app);
    const Reply r = k.open("select 1");
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.status, 200) << r.body;
    EXPECT_LT(took, std::chrono::seconds(2));
    done = true;
    trickle.join();
    // All but a few of them were closed by the server.
    int closed = 0;
    for (const int fd : slow) {
        char c;
        const ssize_t n = ::recv(fd, &c, 1, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) ++closed;
        ::close(fd);
    }
    EXPECT_GE(closed, 70);
}

// A token lasts until its session ends: Logout ends one, a new password or
// the member's removal all of them, on every server at once.
TEST_F(Attack, TokensEndWithLogoutAndPasswordChange) {
    const char* mid = "SRVT";
    ensureOwnMember(mid, "SrvT-pw4");
    RunningServer app(testConfig(Role::App));
    RunningServer base(testConfig(Role::Base));
    Client a1(app.port(), "TServerMethods2");
    Client a2(app.port(), "TServerMethods2");
    Client b(base.port(), "TServerMethods1");
    ASSERT_FALSE(a1.authenticate(mid, "SrvT-pw4").empty());
    ASSERT_FALSE(a2.authenticate(mid, "SrvT-pw4").empty());
    ASSERT_FALSE(b.authenticate(mid, "SrvT-pw4").empty());

    EXPECT_EQ(a1.post("Logout", json::object()).status, 200);
    EXPECT_EQ(a1.open("select 1").status, 401);
    EXPECT_EQ(a1.post("Renew", json::object()).status, 401);
    EXPECT_EQ(a2.open("select 1").status, 200) << "another session of the member goes on";

    // A new password (written in the member database, copied to the directory)
    // ends all sessions, on every server.
    const Reply changed = a2.execute("update member set mpw = $1 where mid = $2", {"SrvT-pw5", mid});
    ASSERT_EQ(changed.status, 200) << changed.body;
    EXPECT_EQ(a2.open("select 1").status, 401);
    EXPECT_EQ(b.open("select 1").status, 401);
    Client again(app.port(), "TServerMethods2");
    EXPECT_TRUE(again.authenticate(mid, "SrvT-pw4").empty());
    ASSERT_FALSE(again.authenticate(mid, "SrvT-pw5").empty());
    EXPECT_EQ(again.open("select 1").status, 200);
    // Nor may a member rewrite where its logins go, or remove its directory row.
    Client bb(base.port(), "TServerMethods1");
    ASSERT_FALSE(bb.authenticate(mid, "SrvT-pw5").empty());
    for (const char* sql : {"update member set mserver = 'elsewhere'", "update member set mchk = '9'",
                            "delete from member"}) {
        const Reply r = bb.execute(sql);
        EXPECT_EQ(r.status, 400) << sql << r.body;
        EXPECT_EQ(r.body["error"]["sqlstate"], "42501") << sql;
    }
    EXPECT_EQ(again.execute("update member set mpw = $1 where mid = $2", {"SrvT-pw4", mid}).status,
              200);
}

// A session another server remembers as open is refused there as soon as it
// ends: the database announces the end, and a server that cannot hear the
// announcements (its listening connection was cut) asks the database again.
TEST_F(Attack, AnEndedSessionIsRefusedByAnotherServerAtOnce) {
    const char* mid = "SRVU";
    const char* password = "SrvU-pw6";
    ensureOwnMember(mid, password);
    RunningServer first(testConfig(Role::App));
    RunningServer second(testConfig(Role::App));
    db::Connection admin(env().adminDsn(), {{"dbname", db::kBaseDb}});
    for (const bool cut : {false, true}) {
        Client here(first.port(), "TServerMethods2");
        const std::string token = here.authenticate(mid, password);
        ASSERT_FALSE(token.empty());
        Client there(second.port(), "TServerMethods2");
        there.setToken(token);
        ASSERT_EQ(there.open("select 1").status, 200);
        ASSERT_EQ(there.open("select 1").status, 200);
        std::string cutAt;
        if (cut) {
            // Every server's listening connection, ours among them.
            cutAt = admin.exec("select now()::text").text(0, 0);
            const db::Result pids = admin.exec(
                "select array_agg(pid)::text from pg_stat_activity "
                "where application_name like 'pomini-server % sessions' "
                "and pg_terminate_backend(pid)");
            for (int i = 0; i < 500; ++i) {
                const db::Result left = admin.exec(
                    "select count(*) from pg_stat_activity where pid = any($1::int[])",
                    {pids.value(0, 0)});
                if (left.text(0, 0) == "0") break;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        EXPECT_EQ(here.post("Logout", json::object()).status, 200);
        EXPECT_EQ(there.open("select 1").status, 401) << (cut ? "listener cut" : "listening");
        EXPECT_EQ(here.open("select 1").status, 401);
        if (cut) {
            // Listening again, the server must not trust what it remembered
            // from before: the end was announced while nobody heard it.
            for (int i = 0; i < 500; ++i) {
                const db::Result back = admin.exec(
                    "select count(*) from pg_stat_activity "
                    "where application_name = 'pomini-server app sessions' "
                    "and backend_start > $1::timestamptz",
                    {cutAt});
                if (std::stoi(back.text(0, 0)) >= 2) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            EXPECT_EQ(there.open("select 1").status, 401) << "listening again";
        }
    }
}

// Failed logins count for every server of the cluster: a second server does
// not give more tries.
TEST_F(Attack, FailedLoginsCountOnEveryServer) {
    RunningServer app(testConfig(Role::App));
    RunningServer base(testConfig(Role::Base));
    Client onApp(app.port(), "TServerMethods2");
    Client onBase(base.port(), "TServerMethods1");
    const json wrong = {{"mid", "GHOST7"}, {"password", "guess"}};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(onApp.post("Authenticate", wrong).status, 401);
    const Reply r = onBase.post("Authenticate", wrong);
    EXPECT_EQ(r.status, 429) << r.body;
}

// Each sign-up makes a login role: only a few per address get through.
TEST_F(Attack, SignUpIsLimitedPerAddress) {
    server::ServerConfig config = testConfig(Role::App);
    config.signupPerAddress = 2;
    RunningServer app(config);
    Client anon(app.port(), "TServerMethods2");
    db::Connection admin(env().adminDsn(), {{"dbname", db::kBaseDb}});
    std::vector<int> statuses;
    std::vector<std::string> mids;
    for (int i = 0; i < 3; ++i) {
        const std::string mid = "SL" + std::to_string(::getpid() % 100000) + std::to_string(i);
        mids.push_back(mid);
        statuses.push_back(anon.post("SignUp", json{{"mid", mid},
                                                    {"mpw", "Sl-pw1"},
                                                    {"mmspw", "Adm-pw1"},
                                                    {"ename", "제한건설"}})
                               .status);
    }
    EXPECT_EQ(statuses, (std::vector<int>{200, 200, 429}));
    EXPECT_EQ(admin.exec("select 1 from pg_roles where rolname = $1", {db::memberRole(mids[2])})
                  .rows(),
              0);
}

}  // namespace
}  // namespace pomini::servertest

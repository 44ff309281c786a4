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
#include <fstream>
#include <sstream>
#include <cerrno>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "core/checks.h"
#include "server/codec.h"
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
    long backendsIn(const std::string& role, const std::string& database) {
        return count("select count(*) from pg_stat_activity where usename = $1 and datname = $2",
                     {role, database});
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

// A business number with a right check digit that no member holds yet.
std::string freshBusinessNumber() {
    static int n = 0;
    const long long head =
        100000000 + (static_cast<long long>(::getpid()) * 1000 + ++n +
                     std::chrono::system_clock::now().time_since_epoch() / std::chrono::seconds(1)) %
                        900000000;
    for (char last = '0'; last <= '9'; ++last) {
        const std::string digits = std::to_string(head) + last;
        if (core::fbJnoChk(digits)) return digits;
    }
    return {};
}

// One request from a local address of our choice (127.0.0.x), so that a
// test can be two PCs: the server tells its callers apart by address.
Reply postFrom(const char* source, int port, const std::string& path, const json& body,
               const std::string& token = {}) {
    Reply r;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        ADD_FAILURE() << "no connection from " << source;
        return r;
    }
    const std::string content = body.dump();
    std::string request = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                          "Content-Type: application/json\r\nConnection: close\r\n" +
                          "Content-Length: " + std::to_string(content.size()) + "\r\n";
    if (!token.empty()) request += "Authorization: Bearer " + token + "\r\n";
    request += "\r\n" + content;
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string answer;
    char buf[4096];
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) answer.append(buf, n);
    ::close(fd);
    const size_t space = answer.find(' ');
    const size_t head = answer.find("\r\n\r\n");
    if (space == std::string::npos || head == std::string::npos) return r;
    r.status = std::atoi(answer.c_str() + space + 1);
    r.body = json::parse(answer.substr(head + 4), nullptr, false);
    return r;
}

// A member of these tests alone: other tests' servers hold connections of
// the shared members at the same time.
constexpr const char* kMemberK = "SRVK";
constexpr const char* kPasswordK = "SrvK-pw3";

void ensureOwnMember(const char* mid = kMemberK, const char* password = kPasswordK) {
    ensureMember(mid, password);
}

// Connections that send a request line and then a header line a second, never
// finishing: what a slow or hostile client does to hold the workers.
class Tricklers {
public:
    Tricklers(int port, int count, const std::string& call) {
        for (int i = 0; i < count; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_port = htons(static_cast<uint16_t>(port));
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
                ::close(fd);
                ADD_FAILURE() << "trickler could not connect";
                continue;
            }
            const std::string head = "POST /datasnap/rest/" + call + " HTTP/1.1\r\n";
            ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
            m_fds.push_back(fd);
        }
        m_thread = std::thread([this] {
            while (!m_done) {
                for (const int fd : m_fds) ::send(fd, "X-Slow: 1\r\n", 11, MSG_NOSIGNAL);
                for (int i = 0; i < 10 && !m_done; ++i) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
            }
        });
    }
    ~Tricklers() {
        stop();
        for (const int fd : m_fds) ::close(fd);
    }
    void stop() {
        m_done = true;
        if (m_thread.joinable()) m_thread.join();
    }
    // How many of them the server has closed (after stop()).
    int closedByServer() const {
        int closed = 0;
        for (const int fd : m_fds) {
            char c;
            const ssize_t n = ::recv(fd, &c, 1, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) ++closed;
        }
        return closed;
    }

private:
    std::vector<int> m_fds;
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

// Anonymous callers asking the base server for a long sleep, each again a
// quarter second after every answer; notes what they were answered.
class Sleepers {
public:
    Sleepers(int port, int count) {
        for (int i = 0; i < count; ++i) {
            m_threads.emplace_back([this, port] {
                Client anon(port, "TServerMethods1");
                while (!m_done) {
                    const int status = anon.open("select pg_sleep(8)").status;
                    {
                        std::lock_guard lock(m_mutex);
                        m_statuses.insert(status);
                    }
                    for (int i = 0; i < 5 && !m_done; ++i) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    }
                }
            });
        }
    }
    ~Sleepers() { stop(); }
    void stop() {
        m_done = true;
        for (auto& t : m_threads) {
            if (t.joinable()) t.join();
        }
    }
    std::set<int> statuses() {
        std::lock_guard lock(m_mutex);
        return m_statuses;
    }

private:
    std::vector<std::thread> m_threads;
    std::atomic<bool> m_done{false};
    std::mutex m_mutex;
    std::set<int> m_statuses;
};

class Attack : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureOwnMember(); }

    static Client member(const RunningServer& s) {
        Client c(s.port(), "TServerMethods2");
        EXPECT_FALSE(c.authenticate(kMemberK, kPasswordK).empty());
        return c;
    }

    // The member's program users made anew by its administrator: `values` are
    // (puid, pupw, puname, puscode, pnuse) rows after the member's key $1.
    static void setUsers(Client& admin, const std::string& mid, const std::string& values) {
        ASSERT_EQ(admin.execute("delete from puser").status, 200);
        const Reply r = admin.execute(
            "insert into puser (member_mid, puid, pupw, puname, puscode, pnuse) values " + values,
            {mid});
        ASSERT_EQ(r.status, 200) << r.body;
    }
};

// Each text is one statement PostgreSQL would run that is neither a query nor
// a row change; a lexer of our own once let them through.
// The status of a token's next call once its session has ended elsewhere: the
// end reaches each server as the base database's announcement arrives on its
// listening connection, at once give or take that message's delivery.
int endsSoon(Client& c) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int status = c.open("select 1").status;
    while (status == 200 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        status = c.open("select 1").status;
    }
    return status;
}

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
    // A member of this test alone, so that the backends counted are this
    // server's and not those of tests running beside it.
    constexpr const char* kMemberN = "SRVN";
    constexpr const char* kPasswordN = "SrvN-pw5";
    ensureOwnMember(kMemberN, kPasswordN);
    Client a(app.port(), "TServerMethods2");
    ASSERT_FALSE(a.authenticate(kMemberN, kPasswordN).empty());
    Observer db;
    const std::string role = db::memberRole(kMemberN);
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
        EXPECT_EQ(s.body["rows"], json::parse(R"([["1500ms","m_srvn","\"$user\", public"]])"))
            << "after: " << sql << s.body;
    }
    // Nor does a link to another database.
    const Reply link = a.open("select n from dblink('pomini_base', 'select 1') as t(n int)");
    EXPECT_EQ(link.body["error"]["sqlstate"], "42501") << link.body;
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
    Tricklers slow(app.port(), 80, "TServerMethods2/EchoString");
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    const auto start = std::chrono::steady_clock::now();
    Client k = member(app);
    const Reply r = k.open("select 1");
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.status, 200) << r.body;
    EXPECT_LT(took, std::chrono::seconds(2));
    slow.stop();
    // All but a few of them were closed by the server.
    EXPECT_GE(slow.closedByServer(), 70);
}

// Slow connections on both servers and anonymous callers asking for sleeps, at
// once: a member still finds its entry, logs in on both servers and opens a
// query within 2 s, and no sleep ever runs.
TEST_F(Attack, MemberIsServedWhileSlowClientsAndSleepersRun) {
    RunningServer base(testConfig(Role::Base));
    RunningServer app(testConfig(Role::App));
    Tricklers slowBase(base.port(), 80, "TServerMethods1/Authenticate");
    Tricklers slowApp(app.port(), 80, "TServerMethods2/Open");
    Sleepers sleepers(base.port(), 32);
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));

    const auto start = std::chrono::steady_clock::now();
    Client onBase(base.port(), "TServerMethods1");
    const Reply entry = onBase.post(
        "Open", json{{"provider", "dstpFind1"}, {"query", "member_entry"}, {"params", {kMemberK}}});
    EXPECT_EQ(entry.status, 200) << entry.body;
    EXPECT_FALSE(onBase.authenticate(kMemberK, kPasswordK).empty());
    Client onApp = member(app);
    const Reply r = onApp.open("select count(*) from site");
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.status, 200) << r.body;
    EXPECT_LT(took, std::chrono::seconds(2));

    sleepers.stop();
    EXPECT_FALSE(sleepers.statuses().contains(200));
    EXPECT_TRUE(sleepers.statuses().contains(401));
}

// A statement text for another database was the one way a member's request
// could leave a session behind that heeds no cancel (the link's own, with its
// timeout turned off): no member runs one now, and ending sessions stays the
// servers' own right.
TEST_F(Attack, LinkedStatementsAreNoMembersToRun) {
    const char* mid = "SRVL";
    ensureOwnMember(mid, "SrvL-pw6");
    RunningServer app(testConfig(Role::App));
    Client l(app.port(), "TServerMethods2");
    ASSERT_FALSE(l.authenticate(mid, "SrvL-pw6").empty());
    Observer db;
    const std::string role = db::memberRole(mid);

    const Reply r = l.open(
        "select x from dblink('pomini_term', 'set statement_timeout = 0; "
        "select pg_sleep(100)') as t(x text)");
    EXPECT_EQ(r.body["error"]["sqlstate"], "42501") << r.body;
    EXPECT_EQ(db.backendsIn(role, db::kTermDb), 0);
    const Reply end = l.open("select pomini_end_overdue(array['m_srvk'], '1 second')");
    EXPECT_EQ(end.body["error"]["sqlstate"], "42501") << end.body;
    // What the member's screens read of the terminal database, they read
    // through the member database's own views.
    const Reply reads = l.open("select count(*) from term_plrfin");
    EXPECT_EQ(reads.status, 200) << reads.body;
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
    EXPECT_EQ(endsSoon(a2), 401);
    EXPECT_EQ(endsSoon(b), 401);
    Client again(app.port(), "TServerMethods2");
    EXPECT_TRUE(again.authenticate(mid, "SrvT-pw4").empty());
    ASSERT_FALSE(again.authenticate(mid, "SrvT-pw5", "Adm-SrvT-pw4").empty());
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
        EXPECT_EQ(endsSoon(there), 401) << (cut ? "listener cut" : "listening");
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
                                                    {"ename", "제한건설"},
                                                    {"eno", freshBusinessNumber()}})
                               .status);
    }
    EXPECT_EQ(statuses, (std::vector<int>{200, 200, 429}));
    EXPECT_EQ(admin.exec("select 1 from pg_roles where rolname = $1", {db::memberRole(mids[2])})
                  .rows(),
              0);
}

// Program users log in through the server and their tokens carry them: a
// site-bound user reaches only its site's rows whatever SQL it sends, cannot
// leave or widen its scope, cannot touch users or passwords, and cannot turn
// its token into another user's. The administrator and a head-office user
// still see everything.
TEST_F(Attack, ProgramUsersAreHeldToTheirScope) {
    const char* mid = "SRVU";
    ensureOwnMember(mid, "SrvU-pw6");
    RunningServer app(testConfig(Role::App));
    Client m(app.port(), "TServerMethods2");
    ASSERT_FALSE(m.authenticate(mid, "SrvU-pw6").empty());
    for (const char* table : {"pliworkday", "labor", "site", "puser"}) {
        ASSERT_EQ(m.execute(std::string("delete from ") + table).status, 200) << table;
    }
    for (const char* site : {"S1", "S2"}) {
        ASSERT_EQ(m.execute("insert into site (member_mid, scode, sname) values ($1, $2, $2)",
                            {mid, site})
                      .status,
                  200);
        ASSERT_EQ(m.execute("insert into labor (member_mid, lcomcode, ljuno, lname, lscode) "
                            "values ($1, '00', $2, $3, $4)",
                            {mid, std::string("J") + site, std::string("W") + site, site})
                      .status,
                  200);
    }
    // Both workers clocked in at S2 one day.
    ASSERT_EQ(m.execute("insert into pliworkday (member_mid, pliwdcomcode, pliwdnal, pliwdjuno, "
                        "pliwdscode) values ($1, '00', '20260302', 'JS1', 'S2'), "
                        "($1, '00', '20260302', 'JS2', 'S2')",
                        {mid})
                  .status,
              200);
    ASSERT_EQ(m.execute("insert into puser (member_mid, puid, pupw, puname, puscode, pnuse) values "
                        "($1, 'SITE1', 'Site1-pw', '현장', 'S1', '0'), "
                        "($1, 'HEADU', 'Head-pw', '본사', '', '0')",
                        {mid})
                  .status,
              200);

    auto login = [&](const std::string& user, const std::string& pw, bool admin) {
        Client c(app.port(), "TServerMethods2");
        c.memberLogin(mid, "SrvU-pw6");
        const Reply r =
            c.post("UserLogin", json{{"user", user}, {"password", pw}, {"admin", admin}});
        if (r.status == 200) c.setToken(r.body.at("token").get<std::string>());
        return std::make_pair(r.status, std::move(c));
    };
    EXPECT_EQ(login("SITE1", "site1-pw", false).first, 403) << "case matters";
    EXPECT_EQ(login("HEADU", "Site1-pw", false).first, 403) << "another user's password";
    EXPECT_EQ(login("ADMIN", "Site1-pw", true).first, 403);
    auto [siteStatus, site1] = login("SITE1", "Site1-pw", false);
    ASSERT_EQ(siteStatus, 200);

    auto column = [](const Reply& r) {
        std::vector<std::string> out;
        for (const auto& row : r.body.value("rows", json::array())) out.push_back(row[0]);
        return out;
    };
    const std::vector<std::string> own = {"WS1"}, all = {"WS1", "WS2"};
    EXPECT_EQ(column(site1.open("select lname from labor order by 1")), own);
    EXPECT_EQ(column(site1.open("select lname from labor where lscode = 'S2'")),
              std::vector<std::string>{});
    // Its own worker's arrival at another site is read, not written; another
    // site's worker's is not even read.
    EXPECT_EQ(column(site1.open("select pliwdjuno from pliworkday order by 1")),
              std::vector<std::string>{"JS1"});
    EXPECT_EQ(site1.execute("update pliworkday set pliwdbigo = 'X'").body["affected"], 0);
    // Other sites' names are read (the screens show them), not written.
    EXPECT_EQ(site1.execute("update site set sname = 'X' where scode = 'S2'").body["affected"], 0);
    EXPECT_EQ(site1.execute("delete from site where scode = 'S2'").body["affected"], 0);
    EXPECT_EQ(site1.execute("update labor set lname = 'X' where lscode = 'S2'").body["affected"], 0);
    EXPECT_EQ(site1.execute("update labor set lscode = 'S2' where lscode = 'S1'")
                  .body["error"]["sqlstate"],
              "42501");

    // Leaving the scope, and what is the administrator's.
    for (const char* sql : {"select pomini_enter_scope('HEADU', false)",
                            "select pomini_enter_scope('ADMIN', true)",
                            "select set_config('pomini.site', '', false)",
                            "set pomini.site = ''",
                            "update puser set puscode = '', pnuse = '0' where puid = 'SITE1'",
                            "update puser set pupw = 'mine' where puid = 'HEADU'",
                            "insert into puser (member_mid, puid, pupw) values ('SRVU', 'NEWU', 'x')",
                            "delete from puser where puid = 'HEADU'",
                            "update member set mmspw = 'mine'", "update member set mpw = 'mine'"}) {
        const Reply reply = site1.execute(sql);
        EXPECT_EQ(reply.status, 400) << sql << reply.body;
        if (reply.body["error"]["code"] == "sql_error") {
            EXPECT_EQ(reply.body["error"]["sqlstate"], "42501") << sql << reply.body;
        }
    }
    // A password changes with the old one proven in the same statement.
    EXPECT_EQ(site1.execute("update member set mmspw = $1 where pomini_prove_password('A', $2)",
                            {"mine", "guess"})
                  .body["affected"],
              0);
    EXPECT_EQ(site1.execute("update member set mmspw = $1 where pomini_prove_password('A', $1)",
                            {"Adm-SrvU-pw6"})
                  .body["affected"],
              1);
    // Workers come to the user's own site only, and through the chooser's
    // function, which shows its columns and no more.
    EXPECT_EQ(site1.execute("select pomini_move_worker('00', 'JS1', 'S2', 'SITE1', '')")
                  .body["error"]["sqlstate"],
              "42501");
    const Reply chooser = site1.open("select * from pomini_chooser_workers('00', '', 'S1')");
    EXPECT_EQ(column(chooser), std::vector<std::string>{"JS2"}) << chooser.body;
    EXPECT_EQ(chooser.body["columns"].size(), 14u);
    // The login's own marks stay the user's to write, through the owner
    // function; no session writes a sign-in key itself.
    EXPECT_EQ(site1.open("select pomini_set_session_key('42')").body["rows"][0][0], 1);
    EXPECT_EQ(site1.execute("update puser set puauthkey = '42', pustate = '0' where puid = 'SITE1'")
                  .body["error"]["sqlstate"],
              "42501");
    EXPECT_EQ(site1.execute("update member set mauthkey = 'X'").body["error"]["sqlstate"], "42501");

    // A token names its user under the seal: rewritten, it is refused.
    {
        Client probe(app.port(), "TServerMethods2");
        probe.memberLogin(mid, "SrvU-pw6");
        const Reply r =
            probe.post("UserLogin", json{{"user", "SITE1"}, {"password", "Site1-pw"}});
        ASSERT_EQ(r.status, 200);
        const std::string sealed = r.body["token"];
        const size_t dot = sealed.find('.');
        auto payload = server::base64Decode(
            [&] {
                std::string p = sealed.substr(0, dot);
                for (char& ch : p) ch = ch == '-' ? '+' : ch == '_' ? '/' : ch;
                while (p.size() % 4) p += '=';
                return p;
            }());
        ASSERT_TRUE(payload);
        ASSERT_NE(payload->find("\nU\nSITE1"), std::string::npos);
        for (const std::string forged : {"\nU\nHEADU", "\nA\nADMIN", ""}) {
            std::string p = *payload;
            p.replace(p.find("\nU\nSITE1"), 8, forged);
            std::string head = server::base64Encode(p);
            while (!head.empty() && head.back() == '=') head.pop_back();
            for (char& ch : head) ch = ch == '+' ? '-' : ch == '/' ? '_' : ch;
            Client forger(app.port(), "TServerMethods2");
            forger.setToken(head + sealed.substr(dot));
            EXPECT_EQ(forger.open("select lname from labor").status, 401) << forged;
        }
        // Renewed, the token still names its user.
        probe.setToken(sealed);
        const Reply renewed = probe.post("Renew", json::object());
        ASSERT_EQ(renewed.status, 200);
        probe.setToken(renewed.body["token"]);
        EXPECT_EQ(column(probe.open("select lname from labor order by 1")), own);
    }

    // Head office, the administrator and the member itself see every site;
    // the administrator manages the users.
    auto [headStatus, head] = login("HEADU", "Head-pw", false);
    auto [adminStatus, admin] = login("ADMIN", "Adm-SrvU-pw6", true);
    ASSERT_EQ(headStatus, 200);
    ASSERT_EQ(adminStatus, 200);
    EXPECT_EQ(column(head.open("select lname from labor order by 1")), all);
    EXPECT_EQ(column(admin.open("select lname from labor order by 1")), all);
    EXPECT_EQ(column(m.open("select lname from labor order by 1")), all);
    EXPECT_EQ(admin.execute("update puser set puscode = 'S2' where puid = 'SITE1'").body["affected"],
              1);
    EXPECT_EQ(column(site1.open("select lname from labor order by 1")),
              std::vector<std::string>{"WS2"})
        << "the scope follows the user's row";
    EXPECT_EQ(admin.execute("delete from puser where puid = 'SITE1'").status, 200);
    EXPECT_EQ(site1.open("select lname from labor").status, 401) << "a removed user's token";
}

// A program user's mistyped passwords on one PC lock neither another PC nor
// another person (the administrator above all), and a correct check of one
// password does not wipe the failures of another: failures are counted per
// member, person and address. The refusal says it is one and for how long.
TEST_F(Attack, FailedUserLoginsAreCountedPerPersonAndAddress) {
    const char* mid = "SRVTP";
    const char* password = "SrvTp-pw7";
    ensureOwnMember(mid, password);
    RunningServer app(testConfig(Role::App));  // three failures, then a wait
    Client m(app.port(), "TServerMethods2");
    ASSERT_FALSE(m.authenticate(mid, password).empty());
    ASSERT_EQ(m.execute("delete from puser").status, 200);
    ASSERT_EQ(m.execute("insert into puser (member_mid, puid, pupw, puname, puscode, pnuse) "
                        "values ($1, 'SITE1', 'Site1-pw', '현장', '', '0')",
                        {mid})
                  .status,
              200);
    const std::string path = "/datasnap/rest/TServerMethods2/UserLogin";
    auto userLogin = [&](const char* source, const char* user, const char* pw, bool admin) {
        // Each PC logs in as the member first, from its own address.
        const Reply token = postFrom(source, app.port(), "/datasnap/rest/TServerMethods2/Authenticate",
                                     json{{"mid", mid}, {"password", password}});
        EXPECT_EQ(token.status, 200) << source << token.body;
        return postFrom(source, app.port(), path,
                        json{{"user", user}, {"password", pw}, {"admin", admin}},
                        token.body.value("token", ""));
    };
    std::vector<int> statuses;
    Reply last;
    for (int i = 0; i < 10; ++i) {
        last = userLogin("127.0.0.1", "SITE1", "wrong", false);
        statuses.push_back(last.status);
    }
    EXPECT_EQ(statuses, (std::vector<int>{403, 403, 403, 429, 429, 429, 429, 429, 429, 429}));
    const json refusal = last.body.value("error", json::object());
    EXPECT_EQ(refusal.value("code", ""), "throttled") << last.body;
    const int wait = refusal.value("retry_after", 0);
    EXPECT_GT(wait, 0) << last.body;
    EXPECT_NE(refusal.value("message", "").find(std::to_string(wait) + "초"), std::string::npos)
        << last.body;
    // The right password from that PC waits too: the refusal is no answer on it.
    EXPECT_EQ(userLogin("127.0.0.1", "SITE1", "Site1-pw", false).status, 429);

    const struct {
        const char* source;
        const char* user;
        const char* pw;
        bool admin;
        int status;
    } others[] = {
        {"127.0.0.2", "ADMIN", "Adm-SrvTp-pw7", true, 200},   // another PC, the administrator
        {"127.0.0.1", "ADMIN", "Adm-SrvTp-pw7", true, 200},   // the same PC, another person
        {"127.0.0.2", "SITE1", "Site1-pw", false, 200},       // the same person on another PC
        {"127.0.0.3", "SITE1", "wrong", false, 403},          // a fresh count there
    };
    for (const auto& o : others) {
        const Reply r = userLogin(o.source, o.user, o.pw, o.admin);
        EXPECT_EQ(r.status, o.status) << o.source << " " << o.user << r.body;
    }

    // In a session: guessing the administrator's password between correct
    // checks of the member's password still ends after ten guesses.
    int refused = 0;
    for (int i = 0; i < 12; ++i) {
        const Reply known = m.open("select pomini_check_member_password($1)", {password});
        EXPECT_EQ(known.body["rows"][0][0], true) << known.body;
        const Reply r = m.open("select pomini_check_admin_password($1)", {"guess"});
        if (r.status == 400 && r.body["error"]["sqlstate"] == "42501") ++refused;
    }
    EXPECT_EQ(refused, 2);
    // The person behind the member session may still log in: those were the
    // session's own checks.
    EXPECT_EQ(userLogin("127.0.0.4", "ADMIN", "Adm-SrvTp-pw7", true).status, 200);
}

// The wait after the limit grows with each further failure, and a correct
// login clears only its own member's, person's and address's count.
TEST_F(Attack, LoginWaitGrowsAndClearsOnlyItsOwnCount) {
    db::Connection admin(env().adminDsn(), {{"dbname", db::kBaseDb}});
    const std::string mid = "GRW" + std::to_string(::getpid() % 100000);
    auto fail = [&](const char* person, const char* address, int times) {
        for (int i = 0; i < times; ++i) {
            admin.exec("select pomini_login_failed($1, $2, $3, 3, 300)", {mid, person, address});
        }
    };
    auto wait = [&](const char* person, const char* address) {
        return std::stoi(admin.exec("select pomini_login_wait($1, $2, $3, 3, 300)",
                                    {mid, person, address})
                             .text(0, 0));
    };
    fail("", "10.0.0.1", 2);
    EXPECT_EQ(wait("", "10.0.0.1"), 0);
    fail("", "10.0.0.1", 1);
    const int atLimit = wait("", "10.0.0.1");
    EXPECT_GT(atLimit, 250);
    EXPECT_LE(atLimit, 300);
    fail("", "10.0.0.1", 2);
    EXPECT_GT(wait("", "10.0.0.1"), 4 * 250) << "doubled twice";
    fail("U:SITE1", "10.0.0.1", 3);
    admin.exec("select pomini_login_succeeded($1, '', '10.0.0.1')", {mid});
    EXPECT_EQ(wait("", "10.0.0.1"), 0);
    EXPECT_GT(wait("U:SITE1", "10.0.0.1"), 0) << "another person's count stays";
    admin.exec("delete from pomini_login_failure where fail_mid = $1", {mid});
}

// A program user whose use is switched off gets no token, whatever the
// password, and is told so.
TEST_F(Attack, SwitchedOffUserGetsNoToken) {
    const char* mid = "SRVOFF";
    const char* password = "SrvOff-pw8";
    ensureOwnMember(mid, password);
    RunningServer app(testConfig(Role::App));
    Client m(app.port(), "TServerMethods2");
    ASSERT_FALSE(m.authenticate(mid, password).empty());
    ASSERT_EQ(m.execute("delete from puser").status, 200);
    ASSERT_EQ(m.execute("insert into puser (member_mid, puid, pupw, puname, puscode, pnuse) "
                        "values ($1, 'OFFU', 'Off-pw', '꺼짐', '', '1'), "
                        "($1, 'ONU', 'On-pw', '켜짐', '', '0')",
                        {mid})
                  .status,
              200);
    const struct {
        const char* user;
        const char* pw;
        int status;
        const char* code;
    } cases[] = {
        {"OFFU", "Off-pw", 403, "user_disabled"},
        {"OFFU", "wrong", 403, "login_failed"},  // nothing said about it without the password
        {"ONU", "On-pw", 200, nullptr},
    };
    for (const auto& c : cases) {
        Client u(app.port(), "TServerMethods2");
        ASSERT_FALSE(u.memberLogin(mid, password).empty());
        const Reply r = u.post("UserLogin", json{{"user", c.user}, {"password", c.pw}});
        EXPECT_EQ(r.status, c.status) << c.user << r.body;
        if (c.code) {
            EXPECT_EQ(r.body.value("error", json::object()).value("code", ""), c.code) << r.body;
            EXPECT_FALSE(r.body.contains("token"));
        }
    }
    Client u(app.port(), "TServerMethods2");
    ASSERT_FALSE(u.memberLogin(mid, password).empty());
    const Reply r = u.post("UserLogin", json{{"user", "OFFU"}, {"password", "Off-pw"}});
    EXPECT_NE(r.body.value("error", json::object()).value("message", "").find("사용권한이 없습니다"),
              std::string::npos)
        << r.body;
}

// The member password proves the company, not a person: its token opens the
// login window's reads and the person login, and no data call of the
// application server, before the person login or after it; the person login
// ends it.
TEST_F(Attack, MemberTokenRunsNoDataCall) {
    const char* mid = "SRVMT";
    const char* password = "SrvMt-pw3";
    ensureOwnMember(mid, password);
    RunningServer app(testConfig(Role::App));
    Client admin(app.port(), "TServerMethods2");
    ASSERT_FALSE(admin.authenticate(mid, password).empty());
    setUsers(admin, mid, "($1, 'SITE1', 'Site1-pw', '현장', 'S1', '0')");
    auto sql = [](const char* text) {
        return json{{"provider", "dstpFind1"}, {"sql", text}, {"params", json::array()}};
    };
    const struct {
        const char* call;
        json body;
    } refused[] = {
        {"Open", sql("select ename from enter")},
        // An answer big enough to leave in parts.
        {"Open", sql("select repeat('x', 70000) from generate_series(1, 3)")},
        {"Execute", sql("update enter set ename = ename")},
        {"Execute", sql("select pomini_enter_scope('ADMIN', true)")},
        {"ExecuteBatch",
         json{{"provider", "dstpFind1"},
              {"statements", json::array({json{{"sql", "update labor set lname = lname"}}})}}},
    };
    const struct {
        const char* call;
        json body;
    } window[] = {
        {"Open",
         json{{"provider", "dstpOpen1"}, {"query", "login_member"}, {"params", json::array()}}},
        {"Open", json{{"provider", "dstpOpen2"}, {"query", "login_user"}, {"params", {"SITE1"}}}},
        {"Open", json{{"provider", "dstpServerDate"}}},
    };
    Client m(app.port(), "TServerMethods2");
    const std::string memberToken = m.memberLogin(mid, password);
    ASSERT_FALSE(memberToken.empty());
    auto refusedAll = [&](Client& c, int status) {
        for (const auto& r : refused) {
            const Reply reply = c.post(r.call, r.body);
            EXPECT_EQ(reply.meaning(), status) << r.call << r.body << reply.body;
            EXPECT_FALSE(reply.body.contains("rows")) << r.call << reply.body;
            const json error = reply.body.value("error", json::object());
            if (status == 403) {
                EXPECT_NE(error.value("message", "").find("사용자 로그인"), std::string::npos)
                    << r.call << reply.body;
            }
        }
    };
    refusedAll(m, 403);
    for (const auto& w : window) {
        const Reply reply = m.post(w.call, w.body);
        EXPECT_EQ(reply.status, 200) << w.body << reply.body;
    }
    const Reply user = m.post("Open", window[1].body);
    ASSERT_EQ(user.body.value("rows", json::array()).size(), 1u) << user.body;
    // Renewed, it is still the member's token.
    const Reply renewed = m.post("Renew", json::object());
    ASSERT_EQ(renewed.status, 200) << renewed.body;
    const std::string memberToken2 = renewed.body.at("token");
    m.setToken(memberToken2);
    refusedAll(m, 403);

    // The person login ends the member's token: nothing of the window, no
    // second person login, no data call.
    ASSERT_FALSE(m.userLogin("SITE1", "Site1-pw").empty());
    EXPECT_EQ(m.open("select count(*) from labor").status, 200);
    for (const std::string& token : {memberToken, memberToken2}) {
        Client old(app.port(), "TServerMethods2");
        old.setToken(token);
        if (token == memberToken2) refusedAll(old, 401);
        EXPECT_EQ(old.post("Open", window[0].body).status, 401);
        EXPECT_EQ(old.post("UserLogin",
                           json{{"user", "ADMIN"}, {"password", "Adm-SrvMt-pw3"}, {"admin", true}})
                      .status,
                  401);
    }
}

// A user switched off (or removed) after the login is refused at the next
// call of the token he already holds, and served again once switched on.
TEST_F(Attack, UserSwitchedOffAfterLoginIsRefusedAtTheNextCall) {
    const char* mid = "SRVSO";
    const char* password = "SrvSo-pw4";
    ensureOwnMember(mid, password);
    RunningServer app(testConfig(Role::App));
    Client admin(app.port(), "TServerMethods2");
    ASSERT_FALSE(admin.authenticate(mid, password).empty());
    setUsers(admin, mid, "($1, 'ONU', 'On-pw', '켜짐', '', '0')");
    Client u(app.port(), "TServerMethods2");
    ASSERT_FALSE(u.memberLogin(mid, password).empty());
    ASSERT_FALSE(u.userLogin("ONU", "On-pw").empty());
    ASSERT_EQ(u.open("select 1").status, 200);
    const struct {
        const char* change;
        int status;
        const char* code;
    } steps[] = {
        {"update puser set pnuse = '1' where puid = 'ONU'", 403, "user_disabled"},
        {"update puser set pnuse = '0' where puid = 'ONU'", 200, nullptr},
        {"delete from puser where puid = 'ONU'", 401, "unauthorized"},
    };
    for (const auto& step : steps) {
        ASSERT_EQ(admin.execute(step.change).body.value("affected", 0), 1) << step.change;
        for (const Reply& r :
             {u.open("select count(*) from labor"), u.execute("update enter set ename = ename")}) {
            EXPECT_EQ(r.status, step.status) << step.change << r.body;
            if (step.code) {
                EXPECT_EQ(r.body["error"]["code"], step.code) << step.change << r.body;
            }
        }
    }
}

// A site-bound user reads his own user row only; a user without a site and
// the administrator read them all.
TEST_F(Attack, SiteUserReadsOnlyHisOwnUserRow) {
    const char* mid = "SRVPU";
    const char* password = "SrvPu-pw5";
    ensureOwnMember(mid, password);
    RunningServer app(testConfig(Role::App));
    Client admin(app.port(), "TServerMethods2");
    ASSERT_FALSE(admin.authenticate(mid, password).empty());
    setUsers(admin, mid,
             "($1, 'SITE1', 'Site1-pw', '현장1', 'S1', '0'), "
             "($1, 'SITE2', 'Site2-pw', '현장2', 'S2', '0'), "
             "($1, 'ADMIN', 'Adm-pw', '관리', '', '0'), ($1, 'HEADU', 'Head-pw', '본사', '', '0')");
    auto person = [&](const char* user, const char* pw) {
        Client c(app.port(), "TServerMethods2");
        EXPECT_FALSE(c.memberLogin(mid, password).empty());
        EXPECT_FALSE(c.userLogin(user, pw).empty()) << user;
        return c;
    };
    Client site1 = person("SITE1", "Site1-pw");
    Client head = person("HEADU", "Head-pw");
    // The user's ID is the first column, or the second of the login's read.
    auto ids = [](const Reply& r) {
        std::vector<std::string> out;
        const json columns = r.body.value("columns", json::array());
        const size_t at = !columns.empty() && columns[0].value("name", "") == "member_mid" ? 1 : 0;
        for (const auto& row : r.body.value("rows", json::array())) out.push_back(row[at]);
        return out;
    };
    using Ids = std::vector<std::string>;
    const Ids all = {"ADMIN", "HEADU", "SITE1", "SITE2"};
    const struct {
        Client* who;
        const char* sql;
        Ids rows;
    } cases[] = {
        {&site1, "select puid from puser order by 1", {"SITE1"}},
        {&site1, "select puid from puser where puid in ('ADMIN', 'SITE2', 'HEADU')", {}},
        {&head, "select puid from puser order by 1", all},
        {&admin, "select puid from puser order by 1", all},
    };
    for (const auto& c : cases) {
        const Reply r = c.who->open(c.sql);
        EXPECT_EQ(r.status, 200) << c.sql << r.body;
        EXPECT_EQ(ids(r), c.rows) << c.sql << r.body;
    }
    const Reply other = site1.post(
        "Open", json{{"provider", "dstpOpen2"}, {"query", "login_user"}, {"params", {"SITE2"}}});
    EXPECT_EQ(ids(other), Ids{}) << other.body;
    // What the site user's own work needs stays: his row and his sign-in mark.
    EXPECT_EQ(ids(site1.post(
                  "Open",
                  json{{"provider", "dstpOpen2"}, {"query", "login_user"}, {"params", {"SITE1"}}})),
              Ids{"SITE1"});
    EXPECT_EQ(site1.open("select pomini_set_session_key('7')").body["rows"][0][0], 1);
}

// Renew ends the token it replaces; Logout then ends the one session left,
// and a password change every session of the member, renewed ones included.
TEST_F(Attack, RenewEndsTheTokenItReplaces) {
    const char* mid = "SRVRN";
    ensureOwnMember(mid, "SrvRn-pw9");
    RunningServer app(testConfig(Role::App));
    RunningServer base(testConfig(Role::Base));
    // A token of the base server (the member's, without a person) is tried there.
    auto works = [&](const std::string& token, bool onBase = false) {
        Client c(onBase ? base.port() : app.port(), onBase ? "TServerMethods1" : "TServerMethods2");
        c.setToken(token);
        return c.open("select 1").status;
    };
    auto renew = [&](const std::string& token) {
        Client c(app.port(), "TServerMethods2");
        c.setToken(token);
        const Reply r = c.post("Renew", json::object());
        EXPECT_EQ(r.status, 200) << r.body;
        return r.body.value("token", "");
    };
    Client a(app.port(), "TServerMethods2");
    const std::string t0 = a.authenticate(mid, "SrvRn-pw9");
    ASSERT_FALSE(t0.empty());
    const std::string t1 = renew(t0);
    EXPECT_EQ(works(t0), 401) << "the token before the renewal";
    EXPECT_EQ(works(t1), 200);
    const std::string t2 = renew(t1);
    EXPECT_EQ(works(t1), 401);
    {
        Client c(app.port(), "TServerMethods2");
        c.setToken(t2);
        EXPECT_EQ(c.post("Logout", json::object()).status, 200);
    }
    for (const auto& t : {t0, t1, t2}) EXPECT_EQ(works(t), 401);

    // Two sessions, one renewed on the base server: a new password ends all.
    Client b(base.port(), "TServerMethods1");
    const std::string s1 = a.authenticate(mid, "SrvRn-pw9");
    const std::string s2 = b.authenticate(mid, "SrvRn-pw9");
    ASSERT_FALSE(s1.empty());
    ASSERT_FALSE(s2.empty());
    const std::string s1b = renew(s1);
    ASSERT_EQ(works(s1b), 200);
    ASSERT_EQ(works(s2, true), 200);
    Client changer(app.port(), "TServerMethods2");
    changer.setToken(s1b);
    ASSERT_EQ(changer.execute("update member set mpw = $1 where mid = $2", {"SrvRn-pwA", mid})
                  .status,
              200);
    for (const auto& t : {s1, s1b, s2}) {
        const bool onBase = t == s2;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        int status = works(t, onBase);
        while (status == 200 && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            status = works(t, onBase);
        }
        EXPECT_EQ(status, 401);
    }
    Client again(app.port(), "TServerMethods2");
    ASSERT_FALSE(again.authenticate(mid, "SrvRn-pwA", "Adm-SrvRn-pw9").empty());
    EXPECT_EQ(again.execute("update member set mpw = $1 where mid = $2", {"SrvRn-pw9", mid}).status,
              200);
}

// Sign-up forms that create nothing spend a budget of their own, not the
// budget of sign-ups; and every form needs a right business number.
TEST_F(Attack, RefusedSignUpsDoNotCloseSignUp) {
    server::ServerConfig config = testConfig(Role::App);
    config.signupPerAddress = 2;
    config.signupTotal = 2;
    config.signupRefusedPerAddress = 6;
    RunningServer app(config);
    Client anon(app.port(), "TServerMethods2");
    db::Connection admin(env().adminDsn(), {{"dbname", db::kBaseDb}});
    int serial = 0;
    auto form = [&](const json& eno) {
        json f = {{"mid", "RS" + std::to_string(::getpid() % 100000) + std::to_string(serial++)},
                  {"mpw", "Rs-pw1"},
                  {"mmspw", "Adm-pw1"},
                  {"ename", "거절건설"}};
        if (!eno.is_null()) f["eno"] = eno;
        return f;
    };
    const struct {
        json eno;
        int status;
    } refused[] = {
        {nullptr, 400},        // none
        {"", 400},             // empty
        {"   ", 400},          // blank
        {"123-45-67890", 400}, // wrong check digit
    };
    for (const auto& c : refused) {
        const json f = form(c.eno);
        const Reply r = anon.post("SignUp", f);
        EXPECT_EQ(r.status, c.status) << c.eno << r.body;
        EXPECT_EQ(r.body.value("error", json::object()).value("code", ""), "eno_invalid")
            << c.eno << r.body;
        EXPECT_EQ(admin.exec("select 1 from pg_roles where rolname = $1",
                             {db::memberRole(f["mid"].get<std::string>())})
                      .rows(),
                  0)
            << c.eno;
    }
    // The sign-ups' own budget is whole.
    const std::string eno = freshBusinessNumber();
    EXPECT_EQ(anon.post("SignUp", form(eno)).status, 200);
    db::Connection directory(env().adminDsn(), {{"dbname", db::kBaseDb}});
    directory.exec(
        "update enter set everified = now() where replace(eno, '-', '') = replace($1, '-', '')",
        {eno});
    EXPECT_EQ(anon.post("SignUp", form(eno)).status, 409) << "verified business number";
    EXPECT_EQ(anon.post("SignUp", form(freshBusinessNumber())).status, 200);

    // Refused forms have a limit of their own, per address.
    config.signupPerAddress = 20;
    config.signupTotal = 20;
    config.signupRefusedPerAddress = 2;
    RunningServer strict(config);
    Client mistyper(strict.port(), "TServerMethods2");
    std::vector<int> statuses;
    for (int i = 0; i < 3; ++i) {
        statuses.push_back(mistyper.post("SignUp", form("123-45-67890")).status);
    }
    EXPECT_EQ(statuses, (std::vector<int>{400, 400, 429}));
}

// One request whose body leaves in chunks, without a length: an EchoString
// of `bytes` bytes of escaped control characters. Sent from a thread of its
// own while the answer is read, so that a server that stops reading is no
// deadlock; the answer's status (0: none).
int sendChunked(int port, const std::string& method, size_t bytes) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval limit{20, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return 0;
    }
    std::thread sender([&] {
        auto chunk = [&](const std::string& data) {
            std::ostringstream size;
            size << std::hex << data.size();
            const std::string framed = size.str() + "\r\n" + data + "\r\n";
            return ::send(fd, framed.data(), framed.size(), MSG_NOSIGNAL) ==
                   static_cast<ssize_t>(framed.size());
        };
        const std::string head = method + " /datasnap/rest/TServerMethods1/EchoString HTTP/1.1\r\n"
                                 "Host: 127.0.0.1\r\nContent-Type: application/json\r\n"
                                 "Transfer-Encoding: chunked\r\n\r\n";
        if (::send(fd, head.data(), head.size(), MSG_NOSIGNAL) <= 0) return;
        std::string piece;
        for (int i = 0; i < 10000; ++i) piece += "\\u0001";
        if (!chunk("{\"value\":\"")) return;
        for (size_t sent = 0; sent < bytes; sent += piece.size()) {
            if (!chunk(piece)) return;
        }
        if (!chunk("\"}")) return;
        ::send(fd, "0\r\n\r\n", 5, MSG_NOSIGNAL);
    });
    std::string answer;
    char buf[4096];
    while (answer.find("\r\n") == std::string::npos) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        answer.append(buf, n);
    }
    ::shutdown(fd, SHUT_RDWR);
    sender.join();
    ::close(fd);
    const size_t space = answer.find(' ');
    return space == std::string::npos ? 0 : std::atoi(answer.c_str() + space + 1);
}

// Peak resident memory of this process (the server runs in it) in bytes
// since the last reset; the reset sets the peak to what is resident now.
long long peakResident(bool reset) {
    if (reset) {
        std::ofstream("/proc/self/clear_refs") << "5";
        return 0;
    }
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
    }
    return -1;
}

long long resident() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
    }
    return -1;
}

// A body beyond max_body_bytes is refused (413) while it is read, whether or
// not it announced its length: it is neither held whole nor converted.
TEST_F(Attack, OversizedBodiesAreRefusedWhileRead) {
    RunningServer app(testConfig(Role::App));  // bodies of at most 512 KiB
    const struct {
        const char* what;
        const char* method;
        size_t bytes;
        int status;
    } cases[] = {
        {"small, in chunks", "POST", 64 << 10, 200},
        {"large, in chunks", "POST", 24 << 20, 413},
        {"large, in chunks, another method", "PUT", 24 << 20, 413},
    };
    for (const auto& c : cases) {
        peakResident(true);
        const long long before = resident();
        EXPECT_EQ(sendChunked(app.port(), c.method, c.bytes), c.status) << c.what;
        const long long rise = peakResident(false) - before;
        // Far below the body: nothing beyond the limit was kept. (Not under the
        // address sanitizer: its allocator keeps freed blocks and shadow memory.)
#ifndef __SANITIZE_ADDRESS__
        EXPECT_LT(rise, static_cast<long long>(c.bytes) / 2 + (4 << 20)) << c.what;
#else
        (void)rise;
#endif
    }
    // The server still answers.
    Client k = member(app);
    EXPECT_EQ(k.open("select 1").status, 200);
}

}  // namespace
}  // namespace pomini::servertest

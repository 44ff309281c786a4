// The server as operators meet it: the database going away and coming back,
// SIGTERM while requests run, and many clients at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <regex>
#include <thread>
#include <vector>

#include "server_harness.h"

namespace pomini::servertest {
namespace {

namespace fs = std::filesystem;
using server::Role;

// Returns std::system's raw result; callers only compare it with 0, so any non-zero wait status
// counts as failure.
int run(const std::string& command) { return std::system(command.c_str()); }

// Gives a test a fresh directory under /tmp and removes it, with everything inside it, when the
// object goes out of scope.
struct TempDir {
    TempDir() {
        char name[] = "/tmp/pomini-srvtest-XXXXXX";
        // mkdtemp replaces the six X's in the buffer with a unique suffix, creates the directory
        // and returns the buffer, which path copies before the local array goes away.
        path = mkdtemp(name);
    }
    ~TempDir() { fs::remove_all(path); }
    std::string path;
};

// A cluster of this test alone, so that stopping it disturbs no other test.
class PrivateCluster {
public:
    // m_dir is constructed before this body runs, so the directory exists when the cluster script
    // is handed its path; ok() reports whether that start exited with status 0.
    PrivateCluster() {
        m_ok = run(std::string(POMINI_PGCLUSTER) + " start " + m_dir.path + " " + envFile() + " " +
                   POMINI_TOOL + " >/dev/null") == 0;
    }
    // The destructor body runs before the members are destroyed, so the cluster is stopped before
    // TempDir removes its directory.
    ~PrivateCluster() { run(std::string(POMINI_PGCLUSTER) + " stop " + m_dir.path); }
    bool ok() const { return m_ok; }
    // The same path is passed to the start script and later read by testing::PgEnv, which is how
    // the test gets the cluster's connection settings and member credentials.
    std::string envFile() const { return m_dir.path + "/pg.env"; }
    // stop and start go through a separate restart script on the same directory, so the cluster
    // can go down and come back within one test while the destructor still stops it at the end.
    bool stop() { return run(std::string(POMINI_PG_RESTART) + " stop " + m_dir.path) == 0; }
    bool start() { return run(std::string(POMINI_PG_RESTART) + " start " + m_dir.path) == 0; }

private:
    TempDir m_dir;
    bool m_ok = false;
};

TEST(ServerOperation, ServesAgainWhenTheDatabaseComesBack) {
    PrivateCluster cluster;
    ASSERT_TRUE(cluster.ok());
    const testing::PgEnv pg(cluster.envFile());
    RunningServer server(testConfig(Role::App, pg));
    Client c(server.port(), "TServerMethods2");
    ASSERT_FALSE(c.authenticate(pg.get("POMINI_MEMBER_A"), pg.get("POMINI_MEMBER_A_PASSWORD"),
                                pg.get("POMINI_MEMBER_A_ADMIN_PASSWORD"))
                     .empty());
    // A first successful open gives the server a working database connection before the restart.
    ASSERT_EQ(c.open("select 1").status, 200);

    // Idle pooled connections die with a restart; the next call must not fail.
    ASSERT_TRUE(cluster.stop());
    ASSERT_TRUE(cluster.start());
    EXPECT_EQ(c.open("select 2").status, 200);

    // With the database down, a query must be refused with 503 and code db_unavailable, and
    // ServerDate with 503, while EchoString must still answer 200.
    ASSERT_TRUE(cluster.stop());
    const Reply down = c.open("select 3");
    EXPECT_EQ(down.status, 503);
    EXPECT_EQ(down.error()["code"], "db_unavailable");
    EXPECT_EQ(c.get("ServerDate").status, 503);
    EXPECT_EQ(c.post("EchoString", json{{"value", "x"}}).status, 200) << "HTTP side stays up";

    // After the second start the same client, still holding its first token, must get 200 again
    // without logging in anew.
    ASSERT_TRUE(cluster.start());
    const Reply back = c.open("select 4");
    EXPECT_EQ(back.status, 200) << back.body;
    EXPECT_EQ(c.get("ServerDate").status, 200);
}

TEST(ServerOperation, SigtermFinishesRunningRequestsThenExits) {
    ensureMembers();
    TempDir dir;
    const std::string conf = dir.path + "/app.conf";
    const std::string log = dir.path + "/server.log";
    {
        const auto c = testConfig(Role::App);
        // port = 0 lets the system pick a free port, which the test then reads from the server's
        // log; a statement timeout of 10000 ms leaves the 1.5-second sleep below well within the
        // limit.
        std::ofstream(conf) << "port = 0\ndatabase = " << c.database
                            << "\nsecret_file = " << c.secretFile
                            << "\nstatement_timeout_ms = 10000\n";
    }
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // In the child, stderr is redirected to the log file before exec, so the server's
        // listening line lands where the parent polls for it.
        freopen(log.c_str(), "w", stderr);
        execl(POMINI_SERVER_BIN, POMINI_SERVER_BIN, "--role", "app", "--config", conf.c_str(),
              static_cast<char*>(nullptr));
        // Reached only if execl fails; _exit ends the child with status 127 without running the
        // exit handlers it inherited from the parent.
        _exit(127);
    }
    int port = 0;
    const std::regex listening(R"(listening app 127\.0\.0\.1:(\d+))");
    // Polls the log every 50 ms for up to 100 tries, about 5 seconds, and takes the port from the
    // first match of the listening line.
    for (int i = 0; i < 100 && port == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream in(log);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        std::smatch m;
        if (std::regex_search(text, m, listening)) port = std::stoi(m[1]);
    }
    ASSERT_GT(port, 0) << "server did not start";

    Client c(port, "TServerMethods2");
    ASSERT_FALSE(c.authenticate(kMemberA, kPasswordA).empty());
    // The slow query runs on its own client and connection in another thread, so it is in flight
    // when the signal arrives.
    auto slow = std::async(std::launch::async, [&] {
        Client s(port, "TServerMethods2");
        s.setToken(c.authenticate(kMemberA, kPasswordA));
        return s.open("select 'done' from pg_sleep(1.5)");
    });
    // Waiting 500 ms sends SIGTERM about a third of the way into the 1.5-second sleep.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(kill(pid, SIGTERM), 0);

    // The in-flight request must still complete and return its row, and then the process must exit
    // normally with status 0.
    const Reply finished = slow.get();
    EXPECT_EQ(finished.status, 200);
    EXPECT_EQ(finished.body["rows"][0][0], "done");
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // A fresh client is expected to get status 0; the message describes the failure case, where
    // the port still answered.
    EXPECT_EQ(Client(port, "TServerMethods2").get("ServerDate").status, 0) << "still listening";
}

// 50 clients of two members mixing reads and writes: every request answered.
// Many clients at once, each on its own kept-alive connection, half of them for each of
// two members: one-row opens, updates and two-statement batches in turn, and with
// `logins` a fresh login at the start of each client. Every answer is checked; prints
// calls per second and the median and 99th percentile of the calls' times.
void expectLoadLosesNothing(int clients, int perClient, bool logins) {
    ensureMembers();
    RunningServer server(testConfig(Role::App));
    // Both members log in once up front, and every thread starts from one of these tokens, thread
    // t taking tokens[t % 2].
    std::string tokens[2];
    {
        Client login(server.port(), "TServerMethods2");
        tokens[0] = login.authenticate(kMemberA, kPasswordA);
        tokens[1] = login.authenticate(kMemberB, kPasswordB);
        ASSERT_FALSE(tokens[0].empty() || tokens[1].empty());
    }
    const char* mids[2] = {kMemberA, kMemberB};
    const char* passwords[2] = {kPasswordA, kPasswordB};
    for (int m = 0; m < 2; ++m) {
        Client c(server.port(), "TServerMethods2");
        c.setToken(tokens[m]);
        // Each member gets (clients + 1) / 2 sites LD0, LD1 and so on, e.g. 25 for 50 clients; on
        // conflict do nothing makes a row that already exists no error.
        for (int i = 0; i < (clients + 1) / 2; ++i) {
            c.execute(
                "insert into site (member_mid, scode, sname) values ($1, $2, $2) "
                "on conflict do nothing",
                {mids[m], "LD" + std::to_string(i)});
        }
    }
    std::atomic<int> ok{0}, failed{0};
    std::mutex failuresMutex;
    std::map<std::string, int> failures;
    // One vector per thread, each written only by its own thread, so the timings need no lock
    // until they are merged after the joins.
    std::vector<std::vector<double>> latencies(clients);
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < clients; ++t) {
        threads.emplace_back([&, t] {
            Client c(server.port(), "TServerMethods2");
            c.setToken(tokens[t % 2]);
            // Threads 2k and 2k+1 use the same code LDk under different members; with 50 clients,
            // thread 49 is member B with LD24, the last site inserted for B.
            const std::string scode = "LD" + std::to_string(t / 2);
            for (int i = 0; i < perClient; ++i) {
                const auto t0 = std::chrono::steady_clock::now();
                bool good = false;
                Reply r;
                // With logins, each client's first call is a login that replaces the shared token;
                // r then stays default-constructed, so a failed login is grouped under that empty
                // reply.
                if (logins && i == 0) {
                    const std::string token = c.authenticate(mids[t % 2], passwords[t % 2]);
                    good = !token.empty();
                    if (good) c.setToken(token);
                } else if (i % 3 == 0) {
                    r = c.open("select scode, sname, sremark from site where scode = $1", {scode});
                    good = r.status == 200 && r.body["rows"].size() == 1 &&
                           r.body["rows"][0][0] == scode;
                } else if (i % 3 == 1) {
                    r = c.execute("update site set sremark = $1 where scode = $2",
                                  {std::to_string(i), scode});
                    good = r.status == 200 && r.body["affected"] == 1;
                } else {
                    const json statement = {
                        {"sql", "update site set sremark = $1 where scode = $2"},
                        {"params", {std::to_string(i), scode}}};
                    r = c.post("ExecuteBatch", json{{"provider", "dstpFind1"},
                                                    {"statements", {statement, statement}}});
                    good = r.status == 200 && r.body["affected"] == json::array({1, 1});
                }
                latencies[t].push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                        .count());
                (good ? ok : failed)++;
                if (!good) {
                    std::lock_guard lock(failuresMutex);
                    // Failures are grouped by status and the first 120 characters of the body, so
                    // many identical errors print as one line with a count.
                    failures[std::to_string(r.status) + " " + r.body.dump().substr(0, 120)]++;
                }
            }
        });
    }
    for (auto& th : threads) th.join();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::vector<double> all;
    for (const auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    // Takes the element at index size * percent / 100, capped at the last element; with 2000
    // sorted times p50 is element 1000 and p99 element 1980, and an empty list gives 0.
    const auto at = [&](size_t percent) {
        return all.empty() ? 0 : all[std::min(all.size() - 1, all.size() * percent / 100)];
    };
    std::cout << "load " << clients << " clients: " << all.size() << " calls in " << seconds
              << " s, " << static_cast<int>(all.size() / seconds) << " calls/s, p50 " << at(50)
              << " ms, p99 " << at(99) << " ms\n";
    for (const auto& [what, n] : failures) std::cout << n << " x " << what << '\n';
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(ok.load(), clients * perClient);
}

// 50 clients of 40 calls make 2000 calls in all, none of them a login.
TEST(ServerOperation, LoadOfFiftyClientsLosesNoRequest) { expectLoadLosesNothing(50, 40, false); }

// 200 clients of 50 calls make 10000 calls, and each client's first call is a fresh login.
TEST(ServerOperation, LoadOfTwoHundredClientsWithLoginsLosesNoCall) {
    expectLoadLosesNothing(200, 50, true);
}

}  // namespace
}  // namespace pomini::servertest

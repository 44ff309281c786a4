// The server's cost of an Open: the same query through HTTP/JSON and a pooled member
// login, beside the query sent straight through libpq in the same run.
//  - one row: the floor is what any remote call must pay at least, the query straight
//    through libpq plus one HTTP round trip on a kept-alive connection (EchoString, no
//    database); rounds of floor and Open taken in turn, so that a busy machine weighs
//    on both alike; prints "ratio server_open <median of the rounds>";
//  - a big answer (10,000 rows x 30 columns): prints "ratio big_answer <median>" and the
//    process's memory before and at its peak while the server answers it.
//
// Uses the cluster named by POMINI_PG_ENV (the env file of the test fixture), or
// starts a private one with tests/fixtures/pgcluster.sh and removes it at the end.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "bench_cluster.h"
#include "core/memory.h"
#include "db/connection.h"
#include "db/roles.h"
#include "db/settings.h"
#include "fixtures/pg_env.h"
#include "server/server.h"
#include "server/server_harness.h"

namespace {

using json = nlohmann::json;

std::unique_ptr<pomini::testing::PgEnv> g_env;
int g_port = 0;
std::string g_token;

const char* const kSql = "select mid, medate, mchk from member where mid = $1";

std::string member() { return g_env->get("POMINI_MEMBER_A"); }

void BM_OneRowOpen_Libpq(benchmark::State& state) {
    const std::string role = pomini::db::memberRole(member());
    const std::string secret = pomini::db::readSecretFile(g_env->secretFile());
    pomini::db::Connection conn(g_env->baseConninfo(),
                                {{"dbname", pomini::db::kMemberDb},
                                 {"user", role},
                                 {"password", pomini::db::rolePassword(secret, role)}});
    for (auto _ : state) {
        auto res = conn.exec(kSql, {member()});
        if (res.rows() != 1) state.SkipWithError("no row");
        benchmark::DoNotOptimize(res.text(0, 1));
    }
}

void BM_OneRowOpen_Server(benchmark::State& state) {
    httplib::Client http("127.0.0.1", g_port);
    http.set_keep_alive(true);
    http.set_tcp_nodelay(true);
    const httplib::Headers headers = {{"Authorization", "Bearer " + g_token}};
    const std::string body =
        json{{"provider", "dstpFind1"}, {"sql", kSql}, {"params", {member()}}}.dump();
    for (auto _ : state) {
        auto res =
            http.Post("/datasnap/rest/TServerMethods2/Open", headers, body, "application/json");
        if (!res || res->status != 200) {
            state.SkipWithError("request failed");
            break;
        }
        const json answer = json::parse(res->body);
        if (answer["rows"].size() != 1) state.SkipWithError("no row");
        benchmark::DoNotOptimize(answer["rows"][0][1]);
    }
}

// The HTTP round trip alone (no database), for reading the figures above.
void BM_EchoString_Server(benchmark::State& state) {
    httplib::Client http("127.0.0.1", g_port);
    http.set_keep_alive(true);
    http.set_tcp_nodelay(true);
    const std::string body = json{{"value", "DEMO"}}.dump();
    for (auto _ : state) {
        auto res = http.Post("/datasnap/rest/TServerMethods1/EchoString", body, "application/json");
        if (!res || res->status != 200) {
            state.SkipWithError("request failed");
            break;
        }
        benchmark::DoNotOptimize(json::parse(res->body));
    }
}

pomini::db::Connection memberConnection() {
    const std::string role = pomini::db::memberRole(member());
    const std::string secret = pomini::db::readSecretFile(g_env->secretFile());
    return pomini::db::Connection(g_env->baseConninfo(),
                                  {{"dbname", pomini::db::kMemberDb},
                                   {"user", role},
                                   {"password", pomini::db::rolePassword(secret, role)}});
}

// 10,000 rows of 30 columns: whole numbers, Korean texts, exact decimals, times.
std::string bigAnswerSql() {
    std::string sql = "select ";
    for (int c = 0; c < 30; ++c) {
        if (c) sql += ", ";
        const std::string n = std::to_string(c);
        switch (c % 4) {
            case 0:
                sql += "g * " + n + " as i" + n;
                break;
            case 1:
                sql += "'현장 ' || g || ' 근로자' as t" + n;
                break;
            case 2:
                sql += "(g * " + n + ")::numeric / 100 as n" + n;
                break;
            default:
                sql += "timestamp '2024-03-04 08:00' + g * interval '1 minute' as d" + n;
        }
    }
    return sql + " from generate_series(1, 10000) g";
}

// Seconds per call of f over `calls` calls.
double perCall(const std::function<void()>& f, int calls) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / calls;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Median of rounds of (through the server / straight), the two taken in turn.
double medianRatio(const std::function<void()>& direct, const std::function<void()>& viaServer,
                   int calls, int rounds) {
    std::vector<double> ratios;
    direct();
    viaServer();
    for (int r = 0; r < rounds; ++r) {
        const double d = perCall(direct, calls);
        const double s = perCall(viaServer, calls);
        ratios.push_back(s / d);
    }
    return median(ratios);
}

long statusKib(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::string(key).size());
    }
    return 0;
}

void printRatios() {
    pomini::db::Connection conn = memberConnection();
    httplib::Client http("127.0.0.1", g_port);
    http.set_keep_alive(true);
    http.set_tcp_nodelay(true);
    http.set_read_timeout(60, 0);
    const httplib::Headers headers = {{"Authorization", "Bearer " + g_token}};
    auto open = [&](const std::string& body) {
        auto res =
            http.Post("/datasnap/rest/TServerMethods2/Open", headers, body, "application/json");
        if (!res || res->status != 200) throw std::runtime_error("Open failed");
        return std::move(res->body);
    };

    const std::string oneRow =
        json{{"provider", "dstpFind1"}, {"sql", kSql}, {"params", {member()}}}.dump();
    const std::string echoBody = json{{"value", "DEMO"}}.dump();
    auto echo = [&] {
        auto res =
            http.Post("/datasnap/rest/TServerMethods1/EchoString", echoBody, "application/json");
        if (!res || res->status != 200) throw std::runtime_error("EchoString failed");
        benchmark::DoNotOptimize(json::parse(res->body));
    };
    auto query = [&] { benchmark::DoNotOptimize(conn.exec(kSql, {member()}).text(0, 1)); };
    auto viaServer = [&] { benchmark::DoNotOptimize(json::parse(open(oneRow))["rows"][0][1]); };
    const double small = medianRatio(
        [&] {
            query();
            echo();
        },
        viaServer, 400, 7);
    std::cout << "server_open: libpq " << perCall(query, 400) * 1e6 << " us, HTTP round trip "
              << perCall(echo, 400) * 1e6 << " us, Open " << perCall(viaServer, 400) * 1e6
              << " us\n";
    std::cout << "ratio server_open " << small << '\n';

    // The straight side reads every cell, as a client of libpq would.
    const std::string sql = bigAnswerSql();
    const std::string big = json{{"provider", "dstpFind1"}, {"sql", sql}}.dump();
    // Peak memory while the server answers the first time, before any big answer has
    // grown the heap (the answer's body received here is part of it).
    const long before = statusKib("VmRSS:");
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    const size_t answerBytes = open(big).size();
    const long peak = statusKib("VmHWM:");
    std::cout << "big_answer: answer " << answerBytes / 1024 << " KiB, RSS before " << before / 1024
              << " MiB, peak during " << peak / 1024 << " MiB ("
              << (peak - before) * 1024.0 / static_cast<double>(answerBytes) << "x the answer)\n";
    const double bigRatio = medianRatio(
        [&] {
            auto res = conn.exec(sql);
            size_t n = 0;
            for (int r = 0; r < res.rows(); ++r) {
                for (int c = 0; c < 30; ++c) n += res.text(r, c).size();
            }
            benchmark::DoNotOptimize(n);
        },
        [&] { benchmark::DoNotOptimize(open(big).size()); }, 3, 5);
    std::cout << "ratio big_answer " << bigRatio << '\n';

    // One value beyond the answer's byte limit (64 MiB) is refused before it is converted:
    // what remains is the database row libpq holds.
    const long beforeOversized = statusKib("VmRSS:");
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    auto refused =
        http.Post("/datasnap/rest/TServerMethods2/Open", headers,
                  json{{"provider", "dstpFind1"}, {"sql", "select repeat('x', 80 << 20)"}}.dump(),
                  "application/json");
    std::cout << "oversized value (80 MiB): status " << (refused ? refused->status : 0)
              << ", RSS before " << beforeOversized / 1024 << " MiB, peak during "
              << statusKib("VmHWM:") / 1024 << " MiB\n";
}

BENCHMARK(BM_OneRowOpen_Libpq)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_OneRowOpen_Server)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_EchoString_Server)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    // As the server program does.
    pomini::keepFreedMemoryForReuse();
    benchmark::Initialize(&argc, argv);
    int rc = 0;
    try {
        pomini::bench::BenchCluster cluster;
        g_env = std::make_unique<pomini::testing::PgEnv>(cluster.envFile());
        pomini::server::ServerConfig config;
        config.role = pomini::server::Role::App;
        config.port = 0;
        config.database =
            g_env->baseConninfo() + " user=pomini_server dbname=" + pomini::db::kMemberDb;
        config.secretFile = g_env->secretFile();
        config.secret = pomini::db::readSecretFile(config.secretFile);
        std::ostringstream log;
        pomini::server::PominiServer server(config, log);
        g_port = server.bind();
        std::thread serving([&server] { server.serve(); });
        {
            // The application server runs SQL for a person: the administrator.
            pomini::servertest::Client login(g_port, "TServerMethods2");
            g_token = login.authenticate(member(), g_env->get("POMINI_MEMBER_A_PASSWORD"),
                                         g_env->get("POMINI_MEMBER_A_ADMIN_PASSWORD"));
        }
        if (g_token.empty()) {
            std::cerr << "bench_server: login failed\n";
            rc = 1;
        } else {
            benchmark::RunSpecifiedBenchmarks();
            printRatios();
        }
        server.stop();
        serving.join();
    } catch (const std::exception& e) {
        std::cerr << "bench_server: " << e.what() << '\n';
        rc = 1;
    }
    benchmark::Shutdown();
    return rc;
}

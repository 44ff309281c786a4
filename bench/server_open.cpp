// The server's cost of a one-row Open: the same query through HTTP/JSON and a
// pooled member login, beside the query sent straight through libpq in the
// same run. Prints the ratio of the two.
//
// Uses the cluster named by POMINI_PG_ENV (the env file of the test fixture), or
// starts a private one with tests/fixtures/pgcluster.sh and removes it at the end.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "bench_cluster.h"
#include "db/connection.h"
#include "db/roles.h"
#include "db/settings.h"
#include "fixtures/pg_env.h"
#include "server/server.h"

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

BENCHMARK(BM_OneRowOpen_Libpq)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_OneRowOpen_Server)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_EchoString_Server)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);

// Keeps the time per iteration of each benchmark for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs) {
            if (r.run_type == Run::RT_Iteration)
                m_times[r.benchmark_name()] = r.GetAdjustedRealTime();
        }
    }
    double time(const std::string& name) const {
        const auto it = m_times.find(name);
        return it == m_times.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> m_times;
};

}  // namespace

int main(int argc, char** argv) {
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
            httplib::Client login("127.0.0.1", g_port);
            auto res = login.Post(
                "/datasnap/rest/TServerMethods2/Authenticate",
                json{{"mid", member()}, {"password", g_env->get("POMINI_MEMBER_A_PASSWORD")}}
                    .dump(),
                "application/json");
            if (res && res->status == 200) g_token = json::parse(res->body)["token"];
        }
        if (g_token.empty()) {
            std::cerr << "bench_server: login failed\n";
            rc = 1;
        } else {
            RatioReporter reporter;
            benchmark::RunSpecifiedBenchmarks(&reporter);
            const double direct = reporter.time("BM_OneRowOpen_Libpq/min_time:2.000/real_time");
            const double viaServer = reporter.time("BM_OneRowOpen_Server/min_time:2.000/real_time");
            if (direct > 0 && viaServer > 0) {
                std::cout << "one-row Open through the server / straight libpq: "
                          << viaServer / direct << "x (" << viaServer << " us vs " << direct
                          << " us)\n";
            }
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

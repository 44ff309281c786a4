// The worker register's list for a member with 10,000 workers: the screen's
// statement (the grid's columns and the site name) through the client
// connection, HTTP/JSON and a pooled member login, decoded as the client does,
// beside the same labor rows and columns, in the same order, read by a plain
// select straight through libpq in the same run.  Prints
// "ratio register_list <value>".  The form's read of one worker's whole row
// (its joins and attachment slots), done at each change of row, is measured
// beside them for reading the figures.
//
// Uses the cluster named by POMINI_PG_ENV, or starts a private one with
// tests/fixtures/pgcluster.sh and removes it at the end.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "bench_cluster.h"
#include "bench_ratio.h"
#include "core/memory.h"
#include "db/connection.h"
#include "db/roles.h"
#include "db/settings.h"
#include "fixtures/pg_env.h"
#include "fixtures/sign_in.h"
#include "remote/connection.h"
#include "remote/dataset.h"
#include "server/server.h"
#include "workers/labor_store.h"

namespace {

using pomini::db::Connection;

constexpr int kWorkers = 10000;

std::unique_ptr<pomini::testing::PgEnv> g_env;
std::unique_ptr<pomini::remote::Connection> g_client;

std::string member() { return g_env->get("POMINI_MEMBER_A"); }

Connection asAdmin() { return Connection(g_env->adminDsn(), {{"dbname", pomini::db::kMemberDb}}); }

// The member's workers, their sites and codes, foreigner rows and options,
// and attachments for every fifth worker, written set-based.
void seed() {
    auto admin = asAdmin();
    const std::string m = member();
    for (const char* t : {"laboruseradd", "laboroption", "laborisrnc", "laborphoto", "labor"}) {
        admin.exec(std::string("delete from ") + t + " where member_mid = $1", {m});
    }
    admin.exec("insert into site (member_mid, scode, sname, snuse) select $1, "
               "lpad(g::text, 6, '0'), '현장' || g, '0' from generate_series(1, 20) g "
               "on conflict do nothing",
               {m});
    admin.exec("insert into customer (member_mid, ccode, cname, cchk) select $1, "
               "lpad(g::text, 4, '0'), '외주' || g, '1' from generate_series(1, 30) g "
               "on conflict do nothing",
               {m});
    admin.exec("insert into occtype (member_mid, ocode, oname) select $1, lpad(g::text, 3, '0'), "
               "'직종' || g from generate_series(1, 15) g on conflict do nothing",
               {m});
    admin.exec("insert into bank (member_mid, bcode, bname) select $1, lpad(g::text, 2, '0'), "
               "'은행' || g from generate_series(1, 10) g on conflict do nothing",
               {m});
    admin.exec(
        "insert into labor (member_mid, lcomcode, ljuno, ljunochk, lname, lscode, lsucode, lccode, "
        "locode, linal, lupr, lbank, lbankno, ldepositor, lctel, lzipcode, laddr1, laddr2, "
        "rfcode, laboruse, lbygubn) select $1, '00', "
        "lpad((g % 999999)::text, 6, '0') || '-' || lpad(g::text, 7, '1'), '1', "
        "'근로자' || lpad((g * 7919 % $2)::text, 5, '0'), lpad((g % 20 + 1)::text, 6, '0'), "
        "'##########', lpad((g % 30 + 1)::text, 4, '0'), lpad((g % 15 + 1)::text, 3, '0'), "
        "'20260101', 150000 + g % 50 * 1000, lpad((g % 10 + 1)::text, 2, '0'), "
        "'110-' || g, '예금주' || g, '010-1234-' || lpad((g % 10000)::text, 4, '0'), '04524', "
        "'서울특별시 중구 세종대로 ' || g, g || '호', lpad(g::text, 8, '0'), '', '00' "
        "from generate_series(1, $2) g",
        {m, kWorkers});
    admin.exec("insert into laborisrnc (member_mid, licomcode, lijuno, lipassport, liforeign, "
               "listay, liyi5) select member_mid, lcomcode, ljuno, "
               "case when right(ljuno, 1) = '5' then 'M' || right(ljuno, 7) else '' end, "
               "case when right(ljuno, 1) = '5' then 'VNM' end, '00', '0' from labor "
               "where member_mid = $1",
               {m});
    admin.exec("insert into laboroption (member_mid, lcomcode, ljuno, lforchk, lp1) "
               "select member_mid, lcomcode, ljuno, '0', '' from labor where member_mid = $1",
               {m});
    admin.exec("insert into laboruseradd (member_mid, lucomcode, lujuno, luseq, lufname, "
               "lusendfname, updatetime) select member_mid, lcomcode, ljuno, s::text, "
               "'계약서' || s || '.pdf', '2026/' || ljuno || s, localtimestamp(0) from labor, "
               "generate_series(1, 2) s where member_mid = $1 and right(ljuno, 1) in ('0', '5')",
               {m});
    // The rows a run before left deleted would otherwise be read past by
    // every scan, and cleaned up in the middle of the timings.
    admin.exec("vacuum analyze labor, laborisrnc, laboroption, laboruseradd, site, customer, "
               "occtype, bank");
}

// The labor columns the list carries, the rows it lists, in its order.
const char* const kFloorSql =
    "select ljuno, lname, rfcode, lscode from labor where member_mid = $1 and lcomcode = $2 "
    "order by lname, ljuno";

void BM_RegisterList_Floor(benchmark::State& state) {
    const std::string role = pomini::db::memberRole(member());
    const std::string secret = pomini::db::readSecretFile(g_env->secretFile());
    Connection conn(g_env->baseConninfo(),
                    {{"dbname", pomini::db::kMemberDb},
                     {"user", role},
                     {"password", pomini::db::rolePassword(secret, role)}});
    for (auto _ : state) {
        auto res = conn.exec(kFloorSql, {member(), "00"});
        if (res.rows() != kWorkers) state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(res.text(kWorkers - 1, 1));
    }
}

QString memberId() { return QString::fromStdString(member()); }

// The screen's list statement through the client connection, the server
// and a pooled member login, read into rows by the client's own decoding.
void BM_RegisterList_Server(benchmark::State& state) {
    const QString sql = pomini::workers::laborListSql(pomini::workers::LaborFilter::InProgress,
                                                      pomini::workers::LaborOrder::ByName, false);
    for (auto _ : state) {
        const pomini::remote::QueryResult r =
            g_client->open(QStringLiteral("dstpFind1"), sql, {memberId(), QStringLiteral("00")});
        if (r.rows.size() != std::size_t(kWorkers)) {
            state.SkipWithError("wrong row count");
            break;
        }
        benchmark::DoNotOptimize(r.rows.back());
    }
}

// The whole "조회" of the screen for reading the figures: the store's list
// into a data set holding the screen's order (its keys and local order).
void BM_RegisterList_DataSet(benchmark::State& state) {
    pomini::workers::LaborStore store(*g_client, QString());
    pomini::remote::DataSet list;
    list.setIndexFieldNames(QStringLiteral("lname;ljuno"));
    for (auto _ : state) {
        if (!store.openList(list, memberId(), QStringLiteral("00"),
                            pomini::workers::LaborFilter::InProgress,
                            pomini::workers::LaborOrder::ByName, QString()) ||
            list.recordCount() != kWorkers) {
            state.SkipWithError("the list did not open");
            break;
        }
        benchmark::DoNotOptimize(list.valueAt(kWorkers - 1, 1));
    }
}

// The floor's select through the same client connection, for reading the
// figures above (how much is the way through the server, how much the
// register's own statement).
void BM_FloorSelect_Server(benchmark::State& state) {
    for (auto _ : state) {
        const pomini::remote::QueryResult r =
            g_client->open(QStringLiteral("dstpFind1"), QString::fromLatin1(kFloorSql),
                           {memberId(), QStringLiteral("00")});
        if (r.rows.size() != std::size_t(kWorkers)) {
            state.SkipWithError("wrong row count");
            break;
        }
        benchmark::DoNotOptimize(r.rows.back());
    }
}

// The form's read of one worker at a change of row (the 5,000th, who has
// two attachments).
void BM_RegisterRow_Server(benchmark::State& state) {
    pomini::workers::LaborStore store(*g_client, QString());
    pomini::remote::DataSet worker;
    for (auto _ : state) {
        if (!store.openWorker(worker, memberId(), QStringLiteral("00"),
                              QStringLiteral("005000-1115000")) ||
            worker.recordCount() != 1) {
            state.SkipWithError("the worker did not open");
            break;
        }
        benchmark::DoNotOptimize(worker.value(QStringLiteral("fname2")));
    }
}

BENCHMARK(BM_RegisterList_Floor)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_RegisterList_Server)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_RegisterList_DataSet)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_FloorSelect_Server)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_RegisterRow_Server)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    // As the client and the server programs both do.
    pomini::keepFreedMemoryForReuse();
    // The client connection waits for its answers in a local event loop.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    int rc = 0;
    try {
        pomini::bench::BenchCluster cluster;
        g_env = std::make_unique<pomini::testing::PgEnv>(cluster.envFile());
        seed();
        pomini::server::ServerConfig config;
        config.role = pomini::server::Role::App;
        config.port = 0;
        config.database =
            g_env->baseConninfo() + " user=pomini_server dbname=" + pomini::db::kMemberDb;
        config.secretFile = g_env->secretFile();
        config.secret = pomini::db::readSecretFile(config.secretFile);
        std::ostringstream log;
        pomini::server::PominiServer server(config, log);
        const int port = server.bind();
        std::thread serving([&server] { server.serve(); });
        g_client = std::make_unique<pomini::remote::Connection>(
            QStringLiteral("sckiTotal"), QStringLiteral("TServerMethods2"), port);
        bool in = false;
        try {
            g_client->connectServerPort(QStringLiteral("127.0.0.1"), port);
            in = pomini::testing::signInMemberA(*g_client, *g_env);
        } catch (const std::exception& e) {
            std::cerr << "bench_register: " << e.what() << '\n';
        }
        if (!in) {
            std::cerr << "bench_register: login failed\n";
            rc = 1;
        } else {
            pomini::bench::RatioReporter reporter;
            benchmark::RunSpecifiedBenchmarks(&reporter);
            reporter.printRatio("register_list", "BM_RegisterList_Server/",
                                "BM_RegisterList_Floor/");
        }
        g_client.reset();
        server.stop();
        serving.join();
    } catch (const std::exception& e) {
        std::cerr << "bench_register: " << e.what() << '\n';
        rc = 1;
    }
    benchmark::Shutdown();
    return rc;
}

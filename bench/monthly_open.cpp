// The monthly attendance sheet's "조회" for one site's month of 300 workers
// who each arrived and left on all 31 days (9,300 arrivals with departures):
// the screen's query through the client connection, pomini-server and a
// pooled member login into the sheet's data set, beside a floor measured in
// the same run (the month's arrival and departure times by one plain select
// straight through libpq).  Prints "ratio monthly_open <value>".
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
#include "monthly/month_sheet_store.h"
#include "monthly/week_time_store.h"
#include "remote/connection.h"
#include "remote/dataset.h"
#include "server/server.h"

namespace {

using pomini::db::Connection;

// The two counts give two expected sizes: 300 x 31 = 9,300 rows for the floor (one per worker and
// day), and 300 rows for the sheet and its libpq query (one per worker).
constexpr int kWorkers = 300;
constexpr int kDays = 31;
const char* const kSite = "000001";
// The month is written as YYYYMM, and the seeded days are this text plus two digits, "01" to "31".
// BM_WeekTime_Server passes 2026 and 3 on its own, so a change here must be made there as well.
const char* const kMonth = "202603";

// main sets both pointers before any benchmark runs. g_client is reset before the server stops.
std::unique_ptr<pomini::testing::PgEnv> g_env;
std::unique_ptr<pomini::remote::Connection> g_client;

std::string member() { return g_env->get("POMINI_MEMBER_A"); }

// The site, its codes, the workers and their month, written set-based.
void seed() {
    // The administrator connection writes the seed, so it does not depend on the member role's
    // rights.
    Connection admin(g_env->adminDsn(), {{"dbname", pomini::db::kMemberDb}});
    const std::string m = member();
    // Only this member's rows are deleted, so a rerun against a kept cluster starts from the same
    // counts. The codes below are kept by "on conflict do nothing" instead.
    for (const char* t : {"pliworkday", "ploworkday", "labor"}) {
        admin.exec(std::string("delete from ") + t + " where member_mid = $1", {m});
    }
    admin.exec(
        "insert into site (member_mid, scode, sname, snuse) values ($1, $2, '월별현장', '0') "
        "on conflict do nothing",
        {m, kSite});
    admin.exec(
        "insert into customer (member_mid, ccode, cname) select $1, lpad(g::text, 4, '0'), "
        "'외주' || g from generate_series(1, 10) g on conflict do nothing",
        {m});
    admin.exec(
        "insert into occtype (member_mid, ocode, oname) select $1, lpad(g::text, 3, '0'), "
        "'직종' || g from generate_series(1, 10) g on conflict do nothing",
        {m});
    // ljuno pads g to six digits, then pads g on the left with '1's to seven characters: g = 42
    // gives "000042-1111142". Since 7 and 300 share no factor, g * 7 % 300 takes every value
    // 0..299 once, so each name is unique but ordered differently from ljuno. g % 10 + 1 gives the
    // codes 0001..0010 and 001..010 seeded above.
    admin.exec(
        "insert into labor (member_mid, lcomcode, ljuno, lname, rfcode, linal, lccode, "
        "locode, lscode, lsucode) select $1, '00', lpad(g::text, 6, '0') || '-' || "
        "lpad(g::text, 7, '1'), '근로자' || lpad((g * 7 % $2)::text, 3, '0'), "
        "lpad(g::text, 8, '0'), '20260101', lpad((g % 10 + 1)::text, 4, '0'), "
        "lpad((g % 10 + 1)::text, 3, '0'), $3, '##########' "
        "from generate_series(1, $2) g",
        {m, kWorkers, kSite});
    // The day and its midnight from the month parameter $n.
    auto day = [](int n) { return "$" + std::to_string(n) + " || lpad(d::text, 2, '0')"; };
    // This builds the midnight of day d. For example, $3 = '202603' and d = 5 give
    // to_timestamp('20260305', 'YYYYMMDD').
    auto at = [&day](int n) { return "to_timestamp(" + day(n) + ", 'YYYYMMDD')::timestamp"; };
    // Each worker gets one arrival for each d from 1 to 31. The time is 07:00 plus d % 40 minutes,
    // so day 5 is 07:05. The second time is filled only on days 9, 18 and 27 (08:00); on other
    // days the CASE has no ELSE, so it stays null. Here the month is $3, so day(3) and at(3) are
    // used.
    admin.exec(
        "insert into pliworkday (member_mid, pliwdcomcode, pliwdnal, pliwdjuno, pliwdscode, "
        "pliwdsucode, pliwdccode, pliwdocode, pliwdintime, pliwdintimedir) "
        "select l.member_mid, '00', " +
            day(3) +
            ", l.ljuno, $2, '##########', l.lccode, "
            "l.locode, " +
            at(3) +
            " + interval '7 hours' + (d % 40) * interval '1 minute', "
            "case when d % 9 = 0 then " +
            at(3) +
            " + interval '8 hours' end "
            "from labor l, generate_series(1, " +
            std::to_string(kDays) +
            ") d "
            "where l.member_mid = $1",
        {m, kSite, kMonth});
    // Departures come at 17:00 plus d % 50 minutes, with 18:00 in the second column on days 7, 14,
    // 21 and 28. This insert has no site parameter, so the month is $2.
    admin.exec(
        "insert into ploworkday (member_mid, plowdcomcode, plowdnal, plowdjuno, "
        "plowdouttime, plowdouttimedir) "
        "select l.member_mid, '00', " +
            day(2) + ", l.ljuno, " + at(2) +
            " + interval '17 hours' + (d % 50) * interval '1 minute', "
            "case when d % 7 = 0 then " +
            at(2) +
            " + interval '18 hours' end "
            "from labor l, generate_series(1, " +
            std::to_string(kDays) +
            ") d "
            "where l.member_mid = $1",
        {m, kMonth});
    // Fresh statistics keep the planner from planning the timed queries on the empty-table
    // estimates left after the deletes.
    admin.exec("analyze labor, pliworkday, ploworkday, site, customer, occtype");
}

// The left join keeps arrivals that have no departure. Since every seeded arrival has one, the
// result is exactly 9,300 rows. The day bounds are compared as YYYYMMDD text.
const char* const kFloorSql =
    "select b.pliwdjuno, b.pliwdnal, b.pliwdintime, o.plowdouttime from pliworkday b "
    "left join ploworkday o on o.member_mid = b.member_mid and o.plowdcomcode = b.pliwdcomcode "
    "and o.plowdnal = b.pliwdnal and o.plowdjuno = b.pliwdjuno "
    "where b.member_mid = $1 and b.pliwdcomcode = '00' and b.pliwdscode = $2 "
    "and b.pliwdnal between $3 and $4";

// The benchmark logs in as the member's own role, with the password derived from the shared
// secret. The connection opens once, outside the loop, so only the query is timed.
void BM_MonthSheet_Floor(benchmark::State& state) {
    const std::string role = pomini::db::memberRole(member());
    const std::string secret = pomini::db::readSecretFile(g_env->secretFile());
    Connection conn(g_env->baseConninfo(), {{"dbname", pomini::db::kMemberDb},
                                            {"user", role},
                                            {"password", pomini::db::rolePassword(secret, role)}});
    const std::string month = kMonth;
    for (auto _ : state) {
        auto res = conn.exec(kFloorSql, {member(), kSite, month + "01", month + "31"});
        if (res.rows() != kWorkers * kDays) state.SkipWithError("wrong row count");
        // Reading the last row's departure text makes the whole result count as used.
        benchmark::DoNotOptimize(res.text(res.rows() - 1, 3));
    }
}

// One store and one data set are reused in every round. An exception closes the sheet, so the
// active check below stops the benchmark instead of timing a failed open.
void BM_MonthSheet_Server(benchmark::State& state) {
    pomini::monthly::MonthSheetStore store(*g_client);
    pomini::remote::DataSet sheet;
    const QString mid = QString::fromStdString(member());
    for (auto _ : state) {
        try {
            store.openSheet(sheet, mid, QStringLiteral("00"), QString::fromLatin1(kSite),
                            QString::fromLatin1(kMonth), pomini::monthly::SheetOrder::ByName);
        } catch (const std::exception&) {
            sheet.close();
        }
        if (!sheet.active() || sheet.recordCount() != kWorkers) {
            state.SkipWithError("the sheet did not open");
            break;
        }
        benchmark::DoNotOptimize(sheet.valueAt(kWorkers - 1, 4));
    }
}

// The sheet's own query straight through libpq, for reading the figures
// above (how much is the query, how much the way to the data set).
void BM_MonthSheet_Libpq(benchmark::State& state) {
    const std::string role = pomini::db::memberRole(member());
    const std::string secret = pomini::db::readSecretFile(g_env->secretFile());
    Connection conn(g_env->baseConninfo(), {{"dbname", pomini::db::kMemberDb},
                                            {"user", role},
                                            {"password", pomini::db::rolePassword(secret, role)}});
    // This is the same statement text the store sends, with the same parameters. The difference
    // from BM_MonthSheet_Server is therefore the path to the data set, not the query.
    const std::string sql =
        pomini::monthly::monthSheetSql(pomini::monthly::SheetOrder::ByName).toStdString();
    const std::string month = kMonth;
    for (auto _ : state) {
        auto res = conn.exec(sql, {member(), "00", kSite, month + "01", month + "31"});
        if (res.rows() != kWorkers) state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(res.text(kWorkers - 1, 4));
    }
}

// The weekly working hours of the same month (reported beside the sheet).
void BM_WeekTime_Server(benchmark::State& state) {
    pomini::monthly::WeekTimeStore store(*g_client);
    pomini::remote::DataSet weekly;
    const QString mid = QString::fromStdString(member());
    // This repeats kMonth as numbers.
    const auto weeks = pomini::core::monthWeeks(2026, 3);
    for (auto _ : state) {
        try {
            store.openWeekly(weekly, mid, QStringLiteral("00"), QString::fromLatin1(kSite), weeks,
                             false);
        } catch (const std::exception&) {
            weekly.close();
        }
        if (!weekly.active() || weekly.recordCount() != kWorkers) {
            state.SkipWithError("the weekly hours did not open");
            break;
        }
        benchmark::DoNotOptimize(weekly.valueAt(kWorkers - 1, 5));
    }
}

// Real time is used because most of the work runs in the server thread and the database, which the
// benchmark thread's CPU time would not count.
BENCHMARK(BM_MonthSheet_Floor)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_MonthSheet_Server)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_MonthSheet_Libpq)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_WeekTime_Server)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
    // As the client and the server programs both do.
    pomini::keepFreedMemoryForReuse();
    // The client connection waits for its answers in a local event loop.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    int rc = 0;
    try {
        // The cluster is declared first in the try block, so it outlives the server and the client
        // and is removed only at the end of the block.
        pomini::bench::BenchCluster cluster;
        g_env = std::make_unique<pomini::testing::PgEnv>(cluster.envFile());
        // The data is seeded before the server starts, so its pooled logins see the finished data.
        seed();
        pomini::server::ServerConfig config;
        config.role = pomini::server::Role::App;
        // Port 0 lets bind choose a free port. bind returns that port, which the client uses.
        config.port = 0;
        config.database =
            g_env->baseConninfo() + " user=pomini_server dbname=" + pomini::db::kMemberDb;
        config.secretFile = g_env->secretFile();
        config.secret = pomini::db::readSecretFile(config.secretFile);
        // The server's log is kept in memory and is never printed.
        std::ostringstream log;
        pomini::server::PominiServer server(config, log);
        const int port = server.bind();
        // serve blocks, so it runs on its own thread while this thread drives the client and the
        // benchmarks.
        std::thread serving([&server] { server.serve(); });
        g_client = std::make_unique<pomini::remote::Connection>(
            QStringLiteral("sckiTotal"), QStringLiteral("TServerMethods2"), port);
        // If connecting or signing in throws, "in" stays false, so either failure ends in "login
        // failed" and a return code of 1.
        bool in = false;
        try {
            g_client->connectServerPort(QStringLiteral("127.0.0.1"), port);
            in = pomini::testing::signInMemberA(*g_client, *g_env);
        } catch (const std::exception& e) {
            std::cerr << "bench_monthly_open: " << e.what() << '\n';
        }
        if (!in) {
            std::cerr << "bench_monthly_open: login failed\n";
            rc = 1;
        } else {
            pomini::bench::RatioReporter reporter;
            benchmark::RunSpecifiedBenchmarks(&reporter);
            // The ratio divides BM_MonthSheet_Server by BM_MonthSheet_Floor, matched by name
            // prefix. The libpq and weekly figures are printed but are not part of it.
            reporter.printRatio("monthly_open", "BM_MonthSheet_Server/", "BM_MonthSheet_Floor/");
        }
        // The client goes first, while the server still answers. The join must come before the
        // server leaves scope, because the thread holds a reference to it.
        g_client.reset();
        server.stop();
        serving.join();
    } catch (const std::exception& e) {
        std::cerr << "bench_monthly_open: " << e.what() << '\n';
        rc = 1;
    }
    benchmark::Shutdown();
    return rc;
}

// The daily screens' "조회" of one site-day with 500 workers (550 arrival and
// 500 departure reads with photos of 2 KB, and of 30 KB at a second site):
// start time, day preparation, the minutes of every waiting row and the list,
// through the client connection, pomini-server and a pooled member login,
// first (every read still pending) and repeated (nothing left to do).  Beside
// it a floor measured in the same run, straight through libpq: the same rows
// attached by one set-based statement, one statement writing the 500 minute
// values, and the list select.  Also pnmrfin alone against the attach floor.
// Prints "ratio day_query_500 <value>" (2 KB photos) and "ratio pnmrfin <value>",
// and the bytes of the list's answer.
//
// Uses the cluster named by POMINI_PG_ENV, or starts a private one with
// tests/fixtures/pgcluster.sh and removes it at the end.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "bench_cluster.h"
#include "bench_ratio.h"
#include "core/memory.h"
#include "daily/day_query.h"
#include "db/connection.h"
#include "db/roles.h"
#include "db/settings.h"
#include "fixtures/pg_env.h"
#include "fixtures/sign_in.h"
#include "remote/connection.h"
#include "remote/dataset.h"
#include "server/server.h"

namespace {

using pomini::db::Connection;

constexpr int kWorkers = 500;
const char* const kDate = "20260310";
// Site code and card prefix of the 2 KB and the 30 KB site.
const char* const kSite2 = "009002";
const char* const kSite30 = "009030";

std::unique_ptr<pomini::testing::PgEnv> g_env;
std::unique_ptr<pomini::remote::Connection> g_client;
int g_port = 0;

std::string member() { return g_env->get("POMINI_MEMBER_A"); }

Connection asAdmin(const std::string& db) { return Connection(g_env->adminDsn(), {{"dbname", db}}); }

Connection asMember() {
    const std::string role = pomini::db::memberRole(member());
    const std::string secret = pomini::db::readSecretFile(g_env->secretFile());
    return Connection(g_env->baseConninfo(), {{"dbname", pomini::db::kMemberDb},
                                             {"user", role},
                                             {"password", pomini::db::rolePassword(secret, role)}});
}

// One site with the default bands, its 500 workers and their reads: one
// arrival read each (one in ten twice) and one departure read, photos of
// `photoBytes` random bytes.
void seedSite(const std::string& site, const std::string& prefix, int photoBytes) {
    auto admin = asAdmin(pomini::db::kMemberDb);
    auto term = asAdmin(pomini::db::kTermDb);
    const std::string m = member();
    admin.exec("delete from labor where member_mid = $1 and lscode = $2", {m, site});
    admin.exec("insert into site (member_mid, scode, sname, snuse, syschk) values ($1, $2, $3, "
               "'0', '1') on conflict do nothing",
               {m, site, "벤치현장 " + site});
    admin.exec("select pomini_site_defaults($1, $2, 'BENCH')", {m, site});
    admin.exec("insert into customer (member_mid, ccode, cname) values ($1, '0001', '외주1') "
               "on conflict do nothing",
               {m});
    admin.exec("insert into occtype (member_mid, ocode, oname) values ($1, '001', '직종1') "
               "on conflict do nothing",
               {m});
    admin.exec("insert into labor (member_mid, lcomcode, ljuno, lname, lscode, lsucode, lccode, "
               "locode, rfcode) select $1, '00', $3 || '101-' || lpad(i::text, 7, '0'), "
               "'근로자' || lpad((i * 7 % $4)::text, 3, '0'), $2, '##########', '0001', '001', "
               "$3 || lpad(i::text, 4, '0') from generate_series(1, $4) i",
               {m, site, prefix, kWorkers});
    // A month of earlier days at the site, without photos, as a site in use
    // has: the day's rows are then a small share of the daily tables, and the
    // planner's picture of them does not swing with each run's delete.
    admin.exec("delete from pliworkday where member_mid = $1 and pliwdscode = $2", {m, site});
    admin.exec("insert into pliworkday (member_mid, pliwdcomcode, pliwdnal, pliwdjuno, "
               "pliwdscode, pliwdsucode, pliwdccode, pliwdocode, pliwdintime, pliwdtime1, "
               "pliwdworkmin, pliwdregcalc, pliwdusercalc) "
               "select $1::text, '00', to_char(d, 'YYYYMMDD'), ljuno, $2::text, lsucode, lccode, locode, "
               "d::date + time '07:30', rfcode, 480, d::date + time '20:00', 'BENCH' from labor, "
               "generate_series($3::text::date - 30, $3::text::date - 1, interval '1 day') d "
               "where member_mid = $1 and lscode = $2",
               {m, site, kDate});
    admin.exec("insert into ploworkday (member_mid, plowdcomcode, plowdnal, plowdjuno, "
               "plowdouttime, plowdtime2) "
               "select $1::text, '00', to_char(d, 'YYYYMMDD'), ljuno, d::date + time '17:30', rfcode "
               "from labor, generate_series($3::text::date - 30, $3::text::date - 1, interval '1 day') d "
               "where member_mid = $1 and lscode = $2 on conflict do nothing",
               {m, site, kDate});
    term.exec("delete from plrfin where member_mid = $1 and pliscode = $2", {m, site});
    term.exec("delete from plrfout where member_mid = $1 and ploscode = $2", {m, site});
    // gen_random_bytes gives at most 1 KB at a time.
    std::string pic = "gen_random_bytes(1024)";
    for (int k = 1; k < photoBytes / 1024; ++k) pic += " || gen_random_bytes(1024)";
    term.exec("insert into plrfin (member_mid, plinal, plirfcode, pliscode, plinpic, plintime) "
              "select $1, $3::text, $4 || lpad(i::text, 4, '0'), $2, " +
                  pic +
                  ", $3::text::date + time '07:00' + (i % 60) * interval '1 minute' "
                  "+ r * interval '3 minute' from generate_series(1, $5::int) i, "
                  "generate_series(0, 1) r where r = 0 or i % 10 = 0",
              {m, site, kDate, prefix, std::to_string(kWorkers)});
    term.exec("insert into plrfout (member_mid, plonal, plorfcode, ploscode, ploutpic, "
              "plouttime) select $1, $3::text, $4 || lpad(i::text, 4, '0'), $2, " +
                  pic +
                  ", $3::text::date + time '17:00' + (i % 90) * interval '1 minute' "
                  "from generate_series(1, $5::int) i",
              {m, site, kDate, prefix, std::to_string(kWorkers)});
    admin.exec("analyze labor, pliworkday, ploworkday, site, plsitetime");
    term.exec("analyze plrfin, plrfout");
}

// Every read pending again and no rows of the day: the state before the
// day's first query.
void resetSiteDay(const std::string& site) {
    static Connection member = asAdmin(pomini::db::kMemberDb);
    static Connection term = asAdmin(pomini::db::kTermDb);
    const std::string m = g_env->get("POMINI_MEMBER_A");
    term.exec("update plrfin set plichk = null where member_mid = $1 and pliscode = $2", {m, site});
    term.exec("update plrfout set plochk = null where member_mid = $1 and ploscode = $2",
              {m, site});
    member.exec("delete from ploworkday where member_mid = $1 and plowdnal = $2 and plowdjuno in "
                "(select ljuno from labor where member_mid = $1 and lscode = $3)",
                {m, kDate, site});
    member.exec("delete from pliworkday where member_mid = $1 and pliwdscode = $2 "
                "and pliwdnal = $3",
                {m, site, kDate});
    // Each run deletes and writes a site-day of rows with photos; without a
    // vacuum here the later benchmarks would write into the dead rows the
    // earlier ones left, and the order of the benchmarks would count.
    member.exec("vacuum pliworkday, ploworkday");
    term.exec("vacuum plrfin, plrfout");
}

// The set-based attach of bench_db's floor.
const char* const kAttachFloorSql =
    "with r as ("
    "  select 'I' as kind, plirfcode as card, plintime as at, plinpic as pic, regdate "
    "    from term_plrfin where member_mid = $1 and pliscode = $2 and plinal = $3 "
    "  union all "
    "  select 'O', plorfcode, plouttime, ploutpic, regdate "
    "    from term_plrfout where member_mid = $1 and ploscode = $2 and plonal = $3), "
    "w as (select r.*, l.ljuno, l.lsucode, l.lccode, l.locode from r join labor l "
    "        on l.member_mid = $1 and l.lcomcode = '00' and l.rfcode = r.card), "
    "a as (insert into pliworkday (member_mid, pliwdcomcode, pliwdnal, pliwdjuno, pliwdscode, "
    "        pliwdsucode, pliwdccode, pliwdocode, pliwdintime, pliwdinpic, pliwdtime1, "
    "        pliwdregdate) "
    "      select distinct on (ljuno) $1, '00', $3, ljuno, $2, lsucode, lccode, locode, at, pic, "
    "             card, regdate from w where kind = 'I' order by ljuno, at returning 1), "
    "o as (insert into ploworkday (member_mid, plowdcomcode, plowdnal, plowdjuno, plowdouttime, "
    "        plowdoutpic, plowdtime2, plowdregdate) "
    "      select distinct on (ljuno) $1, '00', $3, ljuno, at, pic, card, regdate "
    "        from w where kind = 'O' order by ljuno, at desc returning 1) "
    "select (select count(*) from a), (select count(*) from o)";

const char* const kMinutesFloorSql =
    "update pliworkday set pliwdworkmin = 420, pliwdregcalc = localtimestamp(0), "
    "pliwdusercalc = 'BENCH' where member_mid = $1 and pliwdcomcode = '00' and pliwdnal = $2 "
    "and pliwdscode = $3";

void BM_DayQuery_Floor(benchmark::State& state, const char* site) {
    auto conn = asMember();
    const std::string list =
        pomini::daily::dayListSql(pomini::daily::DayOrder::ByName).toStdString();
    for (auto _ : state) {
        state.PauseTiming();
        resetSiteDay(site);
        state.ResumeTiming();
        conn.exec(kAttachFloorSql, {member(), site, kDate});
        conn.exec(kMinutesFloorSql, {member(), kDate, site});
        auto res = conn.exec(list, {member(), "00", kDate, site});
        if (res.rows() != kWorkers) state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(res.text(kWorkers - 1, 9));
    }
}

void runDayQuery(benchmark::State& state, const char* site) {
    pomini::daily::DayQuery query(*g_client, QString::fromStdString(member()),
                                  QStringLiteral("00"), QStringLiteral("BENCH"));
    pomini::remote::DataSet list;
    query.run(list, QString::fromLatin1(kDate), QString::fromLatin1(site),
              pomini::daily::DayOrder::ByName);
    if (list.recordCount() != kWorkers) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(list.valueAt(kWorkers - 1, 9));
}

void BM_DayQuery_First(benchmark::State& state, const char* site) {
    for (auto _ : state) {
        state.PauseTiming();
        resetSiteDay(site);
        state.ResumeTiming();
        runDayQuery(state, site);
    }
}

// The first query's steps one by one (milliseconds, mean of 10), for reading
// where the time goes: start time, preparation (with the rows still waiting),
// minutes written, list.
void printSteps(const char* site) {
    using Clock = std::chrono::steady_clock;
    double spent[4] = {};
    const int runs = 10;
    for (int i = 0; i < runs; ++i) {
        resetSiteDay(site);
        pomini::ui::WorkTimeStore times(*g_client, QString::fromStdString(member()),
                                        QStringLiteral("00"), QStringLiteral("BENCH"));
        pomini::daily::DayStore store(*g_client);
        const pomini::daily::SiteDay day{QString::fromStdString(member()), QStringLiteral("00"),
                                         QString::fromLatin1(kDate), QString::fromLatin1(site)};
        pomini::remote::DataSet list;
        auto t0 = Clock::now();
        const pomini::ui::PlTime start = times.pPlTimeOpen(day.scode, day.date);
        auto t1 = Clock::now();
        std::vector<pomini::ui::WaitingRow> waiting;
        store.prepare(day, start.start, nullptr, &waiting);
        auto t2 = Clock::now();
        times.saveAllCalc(start, day.date, day.scode, waiting);
        auto t3 = Clock::now();
        store.openList(list, day, pomini::daily::DayOrder::ByName);
        auto t4 = Clock::now();
        const auto ms = [](auto a, auto b) {
            return std::chrono::duration<double, std::milli>(b - a).count();
        };
        spent[0] += ms(t0, t1);
        spent[1] += ms(t1, t2);
        spent[2] += ms(t2, t3);
        spent[3] += ms(t3, t4);
    }
    std::cout << "steps " << site << " start " << spent[0] / runs << " prepare " << spent[1] / runs
              << " minutes " << spent[2] / runs << " list " << spent[3] / runs << " ms\n";
}

void BM_DayQuery_Repeated(benchmark::State& state, const char* site) {
    resetSiteDay(site);
    runDayQuery(state, site);
    for (auto _ : state) runDayQuery(state, site);
}

void BM_Pnmrfin(benchmark::State& state, const char* site) {
    auto conn = asMember();
    for (auto _ : state) {
        state.PauseTiming();
        resetSiteDay(site);
        state.ResumeTiming();
        auto r = conn.exec("select pnmrfin($1, '00', $2, $3, '0800')", {member(), kDate, site});
        benchmark::DoNotOptimize(r.rows());
    }
}

void BM_Pnmrfin_Floor(benchmark::State& state, const char* site) {
    auto conn = asMember();
    for (auto _ : state) {
        state.PauseTiming();
        resetSiteDay(site);
        state.ResumeTiming();
        conn.exec(kAttachFloorSql, {member(), site, kDate});
    }
}

BENCHMARK_CAPTURE(BM_DayQuery_Floor, 2kb, kSite2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_DayQuery_First, 2kb, kSite2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_DayQuery_Repeated, 2kb, kSite2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_Pnmrfin_Floor, 2kb, kSite2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_Pnmrfin, 2kb, kSite2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_DayQuery_Floor, 30kb, kSite30)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_DayQuery_First, 30kb, kSite30)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_DayQuery_Repeated, 30kb, kSite30)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_Pnmrfin_Floor, 30kb, kSite30)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_Pnmrfin, 30kb, kSite30)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The list's answer as the server sends it, in bytes.
std::size_t listAnswerBytes(const char* site) {
    httplib::Client http("127.0.0.1", g_port);
    const httplib::Headers headers = {
        {"Authorization", "Bearer " + g_client->token().toStdString()}};
    const QJsonObject body{
        {QStringLiteral("provider"), QStringLiteral("dstpOpen1")},
        {QStringLiteral("sql"), pomini::daily::dayListSql(pomini::daily::DayOrder::ByName)},
        {QStringLiteral("params"),
         QJsonArray{QString::fromStdString(member()), QStringLiteral("00"),
                    QString::fromLatin1(kDate), QString::fromLatin1(site)}}};
    auto res = http.Post("/datasnap/rest/TServerMethods2/Open",
                         headers, QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(),
                         "application/json");
    return res && res->status == 200 ? res->body.size() : 0;
}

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
        seedSite(kSite2, "D", 2048);
        seedSite(kSite30, "E", 30 * 1024);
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
        g_client = std::make_unique<pomini::remote::Connection>(
            QStringLiteral("sckiTotal"), QStringLiteral("TServerMethods2"), g_port);
        bool in = false;
        try {
            g_client->connectServerPort(QStringLiteral("127.0.0.1"), g_port);
            in = pomini::testing::signInMemberA(*g_client, *g_env);
        } catch (const std::exception& e) {
            std::cerr << "bench_day_query: " << e.what() << '\n';
        }
        if (!in) {
            std::cerr << "bench_day_query: login failed\n";
            rc = 1;
        } else {
            pomini::bench::RatioReporter reporter;
            benchmark::RunSpecifiedBenchmarks(&reporter);
            reporter.printRatio("day_query_500", "BM_DayQuery_First/2kb",
                       "BM_DayQuery_Floor/2kb");
            reporter.printRatio("day_query_500_repeated", "BM_DayQuery_Repeated/2kb",
                       "BM_DayQuery_Floor/2kb");
            reporter.printRatio("day_query_500_30kb", "BM_DayQuery_First/30kb",
                       "BM_DayQuery_Floor/30kb");
            reporter.printRatio("pnmrfin", "BM_Pnmrfin/2kb", "BM_Pnmrfin_Floor/2kb");
            reporter.printRatio("pnmrfin_30kb", "BM_Pnmrfin/30kb", "BM_Pnmrfin_Floor/30kb");
            std::cout << "list answer bytes " << listAnswerBytes(kSite2) << '\n';
            printSteps(kSite2);
            printSteps(kSite30);
        }
        g_client.reset();
        server.stop();
        serving.join();
    } catch (const std::exception& e) {
        std::cerr << "bench_day_query: " << e.what() << '\n';
        rc = 1;
    }
    benchmark::Shutdown();
    return rc;
}

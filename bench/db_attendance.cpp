// Day preparation and workmon upkeep against a real cluster, each beside a floor
// measured in the same run: the same rows written by one set-based statement.
//
// Uses the cluster named by POMINI_PG_ENV (the env file of the test fixture), or
// starts a private one with tests/fixtures/pgcluster.sh and removes it at the end.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <random>
#include <string>

#include "bench_cluster.h"
#include "db/connection.h"
#include "db/roles.h"
#include "db/settings.h"
#include "fixtures/pg_env.h"

namespace {

using pomini::db::Connection;
using pomini::db::Param;

// Member, site and date shared by the seeding, the reset, both pnmrfin benchmarks and the count
// check, so changing one moves them all.
const std::string kMid = "MEMA";
const std::string kSite = "BENCH01";
const std::string kDate = "20260310";
constexpr int kWorkers = 500;
// Equals 400 workers × 25 days; both writers take the day as 1 + i / 400, so i = 9999 lands on day
// 25.
constexpr int kDailyRows = 10000;

std::unique_ptr<pomini::testing::PgEnv> g_env;

// The secret file is read once, on the first call, into a function-local static, so g_env must
// already be set by then.
Connection asMember(const std::string& db) {
    const std::string role = pomini::db::memberRole(kMid);
    static const std::string secret = pomini::db::readSecretFile(g_env->secretFile());
    return Connection(
        g_env->baseConninfo(),
        {{"dbname", db}, {"user", role}, {"password", pomini::db::rolePassword(secret, role)}});
}

Connection asAdmin(const std::string& db) {
    return Connection(g_env->adminDsn(), {{"dbname", db}});
}

// Each run writes other workers: rows rolled back by an earlier run stay in the
// indexes until vacuum, and looking them up again would slow later runs only.
std::string workerNumber(int run, int i) {
    // run % 10000 keeps the prefix at four digits: run 3 and i 42 give 950003-0000042.
    char buf[24];
    std::snprintf(buf, sizeof buf, "95%04d-%07d", run % 10000, i);
    return buf;
}

// 500 workers of one site, each with an arrival read (one in ten twice), a
// departure read and 2 KB photos.
void prepareSiteDay() {
    auto member = asMember(pomini::db::kMemberDb);
    auto term = asMember(pomini::db::kTermDb);
    // Deleting the site's workers first keeps the count at exactly 500 when the cluster was seeded
    // by an earlier run.
    member.exec("delete from labor where member_mid = $1 and lscode = $2", {kMid, kSite});
    member.exec(
        "insert into labor (member_mid, lcomcode, ljuno, lname, lscode, lsucode, lccode, locode, "
        "rfcode) "
        "select $1, '00', '950101-' || lpad(i::text, 7, '0'), '근로자', $2, '##########', '####', "
        "'001', "
        "       'B' || lpad(i::text, 7, '0') "
        "  from generate_series(1, $3::int) i",
        {kMid, kSite, std::to_string(kWorkers)});
    term.exec("delete from plrfin where member_mid = $1 and pliscode = $2", {kMid, kSite});
    term.exec("delete from plrfout where member_mid = $1 and ploscode = $2", {kMid, kSite});
    // Each worker i arrives at 07:00 plus i % 60 minutes. The cross join with r keeps r = 1 only
    // for multiples of ten, which adds a second read three minutes later: i = 10 reads at 07:10
    // and 07:13, giving 550 arrival rows.
    term.exec(
        "insert into plrfin (member_mid, plinal, plirfcode, pliscode, plinpic, plintime) "
        "select $1, $3::text, 'B' || lpad(i::text, 7, '0'), $2, gen_random_bytes(1024) || "
        "gen_random_bytes(1024), "
        "       $3::text::date + time '07:00' + (i % 60) * interval '1 minute' + r * interval '3 "
        "minute' "
        "  from generate_series(1, $4::int) i, generate_series(0, 1) r where r = 0 or i % 10 = 0",
        {kMid, kSite, kDate, std::to_string(kWorkers)});
    // One departure per worker, at 17:00 plus i % 90 minutes, so i = 95 leaves at 17:05.
    term.exec(
        "insert into plrfout (member_mid, plonal, plorfcode, ploscode, ploutpic, plouttime) "
        "select $1, $3::text, 'B' || lpad(i::text, 7, '0'), $2, gen_random_bytes(1024) || "
        "gen_random_bytes(1024), "
        "       $3::text::date + time '17:00' + (i % 90) * interval '1 minute' "
        "  from generate_series(1, $4::int) i",
        {kMid, kSite, kDate, std::to_string(kWorkers)});
    // Statistics as a running system has them (autovacuum), not those of tables
    // created a second ago.
    asAdmin(pomini::db::kMemberDb).exec("analyze labor, pliworkday, ploworkday, workday, workmon");
    asAdmin(pomini::db::kTermDb).exec("analyze plrfin, plrfout");
}

// Clears the read marks and deletes the site's day rows. Departure rows are matched to the site
// through the workers' numbers in labor, and arrival rows are deleted for every date at the site.
void resetSiteDay(Connection& member, Connection& term) {
    term.exec("update plrfin set plichk = null where member_mid = $1 and pliscode = $2",
              {kMid, kSite});
    term.exec("update plrfout set plochk = null where member_mid = $1 and ploscode = $2",
              {kMid, kSite});
    member.exec(
        "delete from ploworkday where member_mid = $1 and plowdnal = $2 and plowdjuno in "
        "(select ljuno from labor where member_mid = $1 and lscode = $3)",
        {kMid, kDate, kSite});
    member.exec("delete from pliworkday where member_mid = $1 and pliwdscode = $2", {kMid, kSite});
}

// Both connections are opened once. Only the pnmrfin call is timed, because the reset runs with
// the timer paused.
void BM_Pnmrfin_SiteDay500Workers(benchmark::State& state) {
    auto member = asMember(pomini::db::kMemberDb);
    auto term = asMember(pomini::db::kTermDb);
    for (auto _ : state) {
        state.PauseTiming();
        resetSiteDay(member, term);
        state.ResumeTiming();
        auto r = member.exec("select pnmrfin($1, '00', $2, $3, '0800')", {kMid, kDate, kSite});
        benchmark::DoNotOptimize(r.rows());
    }
    // After the loop, counts the site's arrival rows that have a time and compares the text with
    // "500".
    const auto n = member.exec(
        "select count(*) filter (where pliwdintime is not null) from pliworkday "
        "where member_mid = $1 and pliwdscode = $2",
        {kMid, kSite});
    if (n.text(0, 0) != std::to_string(kWorkers)) state.SkipWithError("arrival rows missing");
}

// Floor: the same arrival and departure rows fetched through the link and
// written by one statement, without choosing, checking or marking reads.
void BM_Pnmrfin_Floor_OneStatement(benchmark::State& state) {
    auto member = asMember(pomini::db::kMemberDb);
    auto term = asMember(pomini::db::kTermDb);
    for (auto _ : state) {
        state.PauseTiming();
        resetSiteDay(member, term);
        state.ResumeTiming();
        // r unions arrivals and departures from the term_ tables, and w joins them to labor by
        // card. a keeps each worker's earliest arrival (distinct on ljuno, ordered by at), so 550
        // reads give 500 rows. o keeps the latest departure (at desc).
        member.exec(
            "with r as ("
            "  select 'I' as kind, plirfcode as card, plintime as at, plinpic as pic, regdate "
            "    from term_plrfin where member_mid = $1 and pliscode = $2 and plinal = $3 "
            "  union all "
            "  select 'O', plorfcode, plouttime, ploutpic, regdate "
            "    from term_plrfout where member_mid = $1 and ploscode = $2 and plonal = $3), "
            "w as (select r.*, l.ljuno, l.lsucode, l.lccode, l.locode from r join labor l "
            "        on l.member_mid = $1 and l.lcomcode = '00' and l.rfcode = r.card), "
            "a as (insert into pliworkday (member_mid, pliwdcomcode, pliwdnal, pliwdjuno, "
            "pliwdscode, "
            "        pliwdsucode, pliwdccode, pliwdocode, pliwdintime, pliwdinpic, pliwdtime1, "
            "pliwdregdate) "
            "      select distinct on (ljuno) $1, '00', $3, ljuno, $2, lsucode, lccode, locode, "
            "at, pic, "
            "             card, regdate from w where kind = 'I' order by ljuno, at returning 1), "
            "o as (insert into ploworkday (member_mid, plowdcomcode, plowdnal, plowdjuno, "
            "plowdouttime, "
            "        plowdoutpic, plowdtime2, plowdregdate) "
            "      select distinct on (ljuno) $1, '00', $3, ljuno, at, pic, card, regdate "
            "        from w where kind = 'O' order by ljuno, at desc returning 1) "
            "select (select count(*) from a), (select count(*) from o)",
            {kMid, kSite, kDate});
    }
}

// Every value is fixed except the date and the worker number.
const char* kInsertDay =
    "insert into workday (member_mid, wdcomcode, wdnal, wdjuno, wdscode, wdsucode, wdccode, "
    "wdocode, "
    " wdupr, wdwor1, wdkum, wddt) values ($1, '00', $2, $3, 'BENCHW', '##########', '####', '001', "
    " 150000, 1, 150000, '1')";

// 400 workers x 25 days of one month at one site.
void insertRowByRow(Connection& conn, int run) {
    // i / 400 picks the day and i % 400 the worker, so i = 401 is 20260302, worker 1.
    for (int i = 0; i < kDailyRows; ++i) {
        char date[16];
        std::snprintf(date, sizeof date, "202603%02d", 1 + i / 400);
        conn.exec(kInsertDay, {kMid, date, workerNumber(run, i % 400)});
    }
}

// The prefix is the first six characters of workerNumber(run, 0), for example 950003, so the
// numbers match those the row-by-row writer makes.
void insertSetBased(Connection& conn, int run) {
    conn.exec(
        "insert into workday (member_mid, wdcomcode, wdnal, wdjuno, wdscode, wdsucode, wdccode, "
        "wdocode, "
        " wdupr, wdwor1, wdkum, wddt) "
        "select $1, '00', '202603' || lpad((1 + i / 400)::text, 2, '0'), "
        "       $3 || '-' || lpad((i % 400)::text, 7, '0'), 'BENCHW', '##########', '####', '001', "
        "       150000, 1, 150000, '1' from generate_series(0, $2::int - 1) i",
        {kMid, std::to_string(kDailyRows), workerNumber(run, 0).substr(0, 6)});
}

// RowByRow picks the writer. Upkeep picks the member login with triggers active, or the admin
// login with triggers off for the session.
template <bool RowByRow, bool Upkeep>
void BM_Workday10000(benchmark::State& state) {
    // Without upkeep: the owner writes with triggers switched off for the session.
    auto conn = Upkeep ? asMember(pomini::db::kMemberDb) : asAdmin(pomini::db::kMemberDb);
    // Each template instantiation has its own counter, starting at 1 on its first iteration.
    static int run = 0;
    for (auto _ : state) {
        ++run;
        // Each iteration runs in one transaction that is rolled back, so workday never grows
        // between iterations. The set local setting also ends with the rollback.
        conn.exec("begin");
        if (!Upkeep) conn.exec("set local session_replication_role = replica");
        if (RowByRow)
            insertRowByRow(conn, run);
        else
            insertSetBased(conn, run);
        // The check and the rollback run with the timer paused, so neither is counted.
        state.PauseTiming();
        if (Upkeep) {
            const auto n =
                conn.exec("select count(*), sum(wmil) from workmon where wmscode = 'BENCHW'");
            // With upkeep on, the site needs 400 workmon rows whose wmil sums to 10000, the number
            // of daily rows written.
            if (n.text(0, 0) != "400" || n.text(0, 1) != "10000")
                state.SkipWithError("workmon wrong");
        }
        conn.exec("rollback");
        state.ResumeTiming();
    }
    // Reports rows per second.
    state.SetItemsProcessed(state.iterations() * kDailyRows);
}

// Real time is used because the work happens in the server process, whose CPU time this process
// does not see.
BENCHMARK(BM_Pnmrfin_SiteDay500Workers)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);
BENCHMARK(BM_Pnmrfin_Floor_OneStatement)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);
// Name replaces the name that would otherwise come from the template arguments.
BENCHMARK(BM_Workday10000<true, true>)
    ->Name("BM_Workmon_10000DailyRows_RowByRow_OneTransaction")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_Workday10000<false, true>)
    ->Name("BM_Workmon_10000DailyRows_Floor_OneStatement")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_Workday10000<true, false>)
    ->Name("BM_Workday_10000DailyRows_RowByRow_NoUpkeep")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_Workday10000<false, false>)
    ->Name("BM_Workday_10000DailyRows_OneStatement_NoUpkeep")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    int rc = 0;
    try {
        // The cluster lives in the try block, so a private one is stopped and removed once the
        // benchmarks return or a later step throws.
        pomini::bench::BenchCluster cluster;
        g_env = std::make_unique<pomini::testing::PgEnv>(cluster.envFile());
        // Seeding must come first, since both pnmrfin benchmarks read these workers and reads.
        prepareSiteDay();
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& e) {
        std::cerr << "bench_db: " << e.what() << '\n';
        rc = 1;
    }
    benchmark::Shutdown();
    return rc;
}

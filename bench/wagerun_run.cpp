// The labour cost aggregation run ("집계작업") of one site-month of 300
// workers who each arrived and left on all 31 days (9,300 arrivals), end to
// end through the client connection and pomini-server, beside
//  - the floor: the same daily wage rows and minute updates written
//    set-based straight through libpq as the member, upkeep of the statement
//    rows on (delete the month, one insert, one update, one transaction);
//  - the per-row design the run replaces: per date a calendar, settings and
//    day query, per arrival an insert, a select and two updates, each its own
//    request through the same server (run once: it is slow).
// All three must leave equal rows. Prints "ratio aggregation_floor <value>"
// (ours over the floor) and "ratio aggregation_vs_per_row <value>" (ours over
// the per-row design).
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
#include "core/text.h"
#include "core/wage.h"
#include "core/worktime.h"
#include "core/workunits.h"
#include "db/connection.h"
#include "db/roles.h"
#include "db/settings.h"
#include "fixtures/pg_env.h"
#include "fixtures/sign_in.h"
#include "remote/connection.h"
#include "remote/dataset.h"
#include "server/server.h"
#include "wagerun/aggregation.h"

namespace {

using pomini::db::Connection;

// The run must leave kWorkers × kDays = 300 × 31 = 9,300 daily wage rows, the count
// BM_Aggregation_Ours checks on every iteration; 31 days fits March, so each generated date from
// 20260301 to 20260331 is a real day.
constexpr int kWorkers = 300;
constexpr int kDays = 31;
const char* const kSite = "000001";
const char* const kMonth = "202603";

// g_env and g_client are set in main before any benchmark runs; BM_Aggregation_Ours and
// BM_Aggregation_PerRow share the one signed-in client.
std::unique_ptr<pomini::testing::PgEnv> g_env;
std::unique_ptr<pomini::remote::Connection> g_client;
// Keys are "ours", "floor" and "per-row"; main reports the rows as equal only when all three are
// present and the same.
std::map<std::string, std::string> g_rows;  // design -> the rows it left

std::string member() { return g_env->get("POMINI_MEMBER_A"); }

// Admin connection to the member database, used to seed the data, to fingerprint the rows and to
// create and drop the floor's copy tables.
Connection admin() { return Connection(g_env->adminDsn(), {{"dbname", pomini::db::kMemberDb}}); }

// The floor's connection: it logs in as the member's own role, with the password derived from the
// secret file. This is why BM_Aggregation_Ours grants that role select on the copy tables.
Connection asMember() {
    const std::string role = pomini::db::memberRole(member());
    const std::string secret = pomini::db::readSecretFile(g_env->secretFile());
    return Connection(g_env->baseConninfo(), {{"dbname", pomini::db::kMemberDb},
                                              {"user", role},
                                              {"password", pomini::db::rolePassword(secret, role)}});
}

// The site with the default bands, the workers at 200,000 a day and their
// month; every ninth arrival and seventh departure also corrected by hand.
void seed() {
    Connection a = admin();
    const std::string m = member();
    // Clears every row the member has in these tables, so each start begins from the same data
    // whatever an earlier run left.
    for (const char* t : {"pliworkday", "ploworkday", "labor", "workday", "workmon", "wagerun"}) {
        a.exec(std::string("delete from ") + t + " where member_mid = $1", {m});
    }
    // The conflict clause lets the site row from an earlier start stay without an error.
    a.exec("insert into site (member_mid, scode, sname, snuse) values ($1, $2, '집계현장', '0') "
           "on conflict do nothing",
           {m, kSite});
    a.exec("select pomini_site_defaults($1, $2, 'BENCH')", {m, kSite});
    // Workers g = 1 to 300 get ljuno lpad(g,6,'0') || '-' || lpad(g,7,'1'); for g = 7 that is
    // "000007-1111117", with rfcode "00000007", which the time formulas below use as the number 7.
    a.exec("insert into labor (member_mid, lcomcode, ljuno, lname, rfcode, linal, lupr) "
           "select $1, '00', lpad(g::text, 6, '0') || '-' || lpad(g::text, 7, '1'), "
           "'근로자' || g, lpad(g::text, 8, '0'), '20260101', 200000 "
           "from generate_series(1, $2) g",
           {m, std::to_string(kWorkers)});
    // day(n) yields SQL that appends the two-digit day to parameter $n; with $n = '202603' and d =
    // 5 it gives '20260305'. at(n) turns that into midnight of that day.
    auto day = [](int n) { return "$" + std::to_string(n) + " || lpad(d::text, 2, '0')"; };
    auto at = [&day](int n) { return "to_timestamp(" + day(n) + ", 'YYYYMMDD')::timestamp"; };
    const std::string days = std::to_string(kDays);
    // The arrival is 07:30 plus (d + rfcode) % 40 minutes; worker 7 on day 5 gets (5 + 7) % 40 =
    // 12, which is 07:42. On days 9, 18 and 27 every worker also gets a corrected 07:50. Worked
    // minutes start at 0.
    a.exec("insert into pliworkday (member_mid, pliwdcomcode, pliwdnal, pliwdjuno, pliwdscode, "
           "pliwdsucode, pliwdintime, pliwdintimedir, pliwdworkmin) "
           "select l.member_mid, '00', " + day(3) + ", l.ljuno, $2, '##########', " + at(3) +
               " + interval '7 hours 30 minutes' + ((d + l.rfcode::int) % 40) * interval '1 minute', "
               "case when d % 9 = 0 then " + at(3) + " + interval '7 hours 50 minutes' end, 0 "
               "from labor l, generate_series(1, " + days + ") d where l.member_mid = $1",
           {m, kSite, kMonth});
    // The departure is 17:30 plus (3d + rfcode) % 50 minutes; worker 7 on day 5 gets (15 + 7) % 50
    // = 22, which is 17:52. On days 7, 14, 21 and 28 it is corrected to 18:05. Here the month is
    // $2, not $3.
    a.exec("insert into ploworkday (member_mid, plowdcomcode, plowdnal, plowdjuno, "
           "plowdouttime, plowdouttimedir) "
           "select l.member_mid, '00', " + day(2) + ", l.ljuno, " + at(2) +
               " + interval '17 hours 30 minutes' + ((d * 3 + l.rfcode::int) % 50) * interval '1 minute', "
               "case when d % 7 = 0 then " + at(2) + " + interval '18 hours 5 minutes' end "
               "from labor l, generate_series(1, " + days + ") d where l.member_mid = $1",
           {m, kMonth});
    // Refreshes planner statistics after the bulk inserts, before any timed run.
    a.exec("analyze labor, pliworkday, ploworkday, workday, workmon");
}

// The rows a design left: every daily wage row of the month and the minutes
// of its arrivals, as one text (stamps left out).
std::string rowsLeft() {
    Connection a = admin();
    // Fingerprints the month's daily wage rows as an md5 over one ordered text plus the row count.
    // coalesce keeps the result non-null when the month has no rows. Stamps such as wdupdatedate
    // are left out, because they differ between designs.
    const auto r = a.exec(
        "select md5(coalesce(string_agg(concat_ws('|', wdnal, wdjuno, wdsucode, wdupr, wdwor1, "
        "wdwor2, wdwor3, wdwor11, wdwor12, wdwor13, wdkum, wdsd1, wdsd2, wdsd3, wdgj1, wdgj2, "
        "wdgj3, wdgab, wdju, wddt), ',' order by wdnal, wdjuno), '')) || ' ' || count(*) "
        "from workday where member_mid = $1 and wdscode = $2",
        {member(), kSite});
    // The worked minutes, cast to int, so each design must leave the same whole minutes on every
    // arrival.
    const auto p = a.exec(
        "select md5(string_agg(concat_ws('|', pliwdnal, pliwdjuno, pliwdworkmin::int), ',' "
        "order by pliwdnal, pliwdjuno)) from pliworkday where member_mid = $1",
        {member()});
    const auto w = a.exec(
        "select md5(coalesce(string_agg(concat_ws('|', wmjuno, wmil, wmtwor1, wmkum, wmgab, wmju), "
        "',' order by wmjuno), '')) from workmon where member_mid = $1",
        {member()});
    // The three fingerprints are joined by spaces, so main compares one string per design.
    return r.text(0, 0) + " " + p.text(0, 0) + " " + w.text(0, 0);
}

// The same request is used on every iteration. The per-row design reads the corrected (…dir) time
// where one is set and the plain time otherwise, and main's row check holds it to the result of
// this request.
pomini::wagerun::RunRequest request() {
    pomini::wagerun::RunRequest r;
    r.member = QString::fromStdString(member());
    r.site = QString::fromLatin1(kSite);
    r.yyyymm = QString::fromLatin1(kMonth);
    r.source = pomini::wagerun::TimeSource::Corrected;
    r.user = QStringLiteral("BENCH");
    return r;
}

void BM_Aggregation_Ours(benchmark::State& state) {
    for (auto _ : state) {
        const auto result = pomini::wagerun::runAggregation(*g_client, request());
        // Any count other than 9,300 stops the benchmark with an error; the rows are still
        // fingerprinted below.
        if (result.rows != kWorkers * kDays) {
            state.SkipWithError("wrong row count");
            break;
        }
    }
    // The snapshot is taken right after this design's last run, before the floor or the per-row
    // design rewrites the month.
    g_rows["ours"] = rowsLeft();
    // The floor writes exactly these rows.
    Connection a = admin();
    a.exec("drop table if exists bench_wagerun_rows, bench_wagerun_minutes");
    // The copies hold exactly what the run left. The minutes copy keeps only arrivals the run
    // updated (pliwdusercalc set), and the floor replays them.
    a.exec("create table bench_wagerun_rows as select * from workday where member_mid = $1",
           {member()});
    a.exec("create table bench_wagerun_minutes as select pliwdnal, pliwdjuno, pliwdworkmin "
           "from pliworkday where member_mid = $1 and pliwdusercalc is not null",
           {member()});
    const std::string role = pomini::db::memberRole(member());
    // Needed because the floor connects as the member role, not as admin.
    a.exec("grant select on bench_wagerun_rows, bench_wagerun_minutes to " + role);
}

void BM_Aggregation_Floor(benchmark::State& state) {
    Connection conn = asMember();
    const std::string m = member();
    for (auto _ : state) {
        // Delete, insert and update form one transaction per iteration, so each iteration rewrites
        // the whole month as one unit of work.
        conn.exec("begin");
        conn.exec("delete from workmon where member_mid = $1 and wmcomcode = '00' and "
                  "wmscode = $2 and left(wmnal, 6) = $3",
                  {m, kSite, kMonth});
        // left(wdnal, 6) matches the yyyymm prefix of the yyyymmdd date, so only this month's rows
        // at this site go.
        conn.exec("delete from workday where member_mid = $1 and wdcomcode = '00' and "
                  "wdscode = $2 and left(wdnal, 6) = $3",
                  {m, kSite, kMonth});
        // Re-inserts the rows BM_Aggregation_Ours left, so this benchmark needs that one to have
        // run first in the same process.
        conn.exec("insert into workday select * from bench_wagerun_rows");
        conn.exec("update pliworkday p set pliwdworkmin = b.pliwdworkmin, "
                  "pliwdregcalc = current_timestamp, pliwdusercalc = 'BENCH' "
                  "from bench_wagerun_minutes b where p.member_mid = $1 and "
                  "p.pliwdcomcode = '00' and p.pliwdscode = $2 and p.pliwdnal = b.pliwdnal "
                  "and p.pliwdjuno = b.pliwdjuno",
                  {m, kSite});
        conn.exec("commit");
    }
    g_rows["floor"] = rowsLeft();
}

// The run as a series of requests, one calculation per arrival on the client.
void BM_Aggregation_PerRow(benchmark::State& state) {
    using pomini::remote::Params;
    using pomini::remote::DataSet;
    namespace core = pomini::core;
    pomini::remote::Connection& c = *g_client;
    const QString mid = QString::fromStdString(member());
    const QString site = QString::fromLatin1(kSite);
    const QString month = QString::fromLatin1(kMonth);
    const QString open = QStringLiteral("dstpOpen1");
    // A null cell becomes an empty QString; any other cell is rendered by DataSet::textOf for its
    // column type. Later checks rely on isEmpty() meaning null.
    const auto text = [](const pomini::remote::QueryResult& r, std::size_t row, int col) {
        const QVariant& v = r.rows[row][static_cast<std::size_t>(col)];
        return v.isNull() ? QString()
                          : DataSet::textOf(v, r.columns[static_cast<std::size_t>(col)].type);
    };
    // Reads only the first result row into a ColumnRow keyed by column name.
    const auto columnRow = [&](const pomini::remote::QueryResult& r) {
        core::ColumnRow out;
        for (std::size_t i = 0; i < r.columns.size(); ++i)
            out.setText(r.columns[i].name.toStdString(), text(r, 0, static_cast<int>(i)).toStdString());
        return out;
    };
    for (auto _ : state) {
        const auto nm = c.open(open, QStringLiteral("select * from nmconf where member_mid = $1"), {mid});
        core::ColumnRow nmconf = nm.rows.empty() ? core::ColumnRow() : columnRow(nm);
        // A missing nmconf row or an empty nckumcut both end up as "0".
        if (core::fbEmpty(nmconf.text("nckumcut"))) nmconf.setText("nckumcut", "0");
        // Picks the latest 'G' rate date not after the month, as text compared with '202603'. Only
        // the first row, in bycode order, is used; with no rows the default TaxRow stays.
        const auto taxes = c.open(
            open, QStringLiteral("select bygkumk::text, byrate1::text, byrate2::text, byrate3::text "
                                 "from boyuntax where bygubn = 'G' and bydate = (select max(bydate) "
                                 "from boyuntax where bygubn = 'G' and bydate <= $1) order by bycode"),
            {month});
        core::TaxRow tax;
        if (!taxes.rows.empty()) {
            tax = {text(taxes, 0, 0).toDouble(), text(taxes, 0, 1).toDouble(),
                   text(taxes, 0, 2).toDouble(), text(taxes, 0, 3).toStdString()};
        }
        // Both deletes go as separate requests with no surrounding begin, unlike the floor.
        c.execute(open, QStringLiteral("delete from workday where member_mid = $1 and wdcomcode = '00' "
                                       "and wdscode = $2 and left(wdnal, 6) = $3"),
                  {mid, site, month});
        c.execute(open, QStringLiteral("delete from workmon where member_mid = $1 and wmcomcode = '00' "
                                       "and wmscode = $2 and left(wmnal, 6) = $3"),
                  {mid, site, month});
        for (int d = 1; d <= kDays; ++d) {
            // The date is the month plus the zero-padded day: d = 5 gives "20260305".
            const QString date = month + QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0'));
            // The same month calendar is fetched again for each of the 31 dates; that repeat is
            // part of the per-row cost being measured.
            const auto plday = c.open(open, QStringLiteral("select * from plday where member_mid = $1 "
                                                           "and bdyyyymm = $2"),
                                      {mid, month});
            std::optional<core::ColumnRow> cal;
            if (!plday.rows.empty()) cal = columnRow(plday);
            const core::DayType type = core::fiDayType(date.toStdString(), cal ? &*cal : nullptr);
            // The settings table name comes from the day type, so different kinds of day read
            // different band settings.
            const auto settings = c.open(
                open,
                QStringLiteral("select * from %1 where member_mid = $1 and scode = $2")
                    .arg(QString::fromStdString(core::settingsTable(type))),
                {mid, site});
            std::optional<core::ColumnRow> row;
            if (!settings.rows.empty()) row = columnRow(settings);
            const core::BandTable bands = core::buildBandTable(date.toStdString(), row ? &*row : nullptr);
            // Every arrival of the date at the site, with the worker's rate and the departure,
            // each time preferring the corrected value. The left join keeps arrivals without a
            // departure, whose out text is then empty.
            const auto day = c.open(
                open,
                QStringLiteral(
                    "select p.pliwdjuno, p.pliwdsucode, p.pliwdccode, p.pliwdocode, p.pliwdsecno, "
                    "p.pliwddumy, l.lupr::text, to_char(coalesce(p.pliwdintimedir, p.pliwdintime), "
                    "'YYYY-MM-DD HH24:MI:SS'), to_char(coalesce(o.plowdouttimedir, o.plowdouttime), "
                    "'YYYY-MM-DD HH24:MI:SS') from pliworkday p join labor l on l.member_mid = "
                    "p.member_mid and l.lcomcode = p.pliwdcomcode and l.ljuno = p.pliwdjuno "
                    "left join ploworkday o on o.member_mid = p.member_mid and o.plowdcomcode = "
                    "p.pliwdcomcode and o.plowdnal = p.pliwdnal and o.plowdjuno = p.pliwdjuno "
                    "where p.member_mid = $1 and p.pliwdcomcode = '00' and p.pliwdnal = $2 and "
                    "p.pliwdscode = $3 order by p.pliwdnal, p.pliwdjuno"),
                {mid, date, site});
            for (std::size_t i = 0; i < day.rows.size(); ++i) {
                const QString juno = text(day, i, 0);
                const QString rate = text(day, i, 6);
                const QString in = text(day, i, 7);
                const QString out = text(day, i, 8);
                // The row is inserted before any calculation, so an arrival without both times
                // still leaves a daily wage row carrying only the rate.
                c.execute(open,
                          QStringLiteral(
                              "insert into workday (member_mid, wdcomcode, wdnal, wdjuno, wdscode, "
                              "wdsucode, wdccode, wdocode, wdupr, wdbigo, wddt, wdchk, wdsecno, "
                              "wddumy, wdupdateid, wdupdatedate) values ($1, '00', $2, $3, $4, $5, "
                              "$6, $7, $8::numeric, '', '1', '', $9, $10, 'BENCH', current_timestamp)"),
                          {mid, date, juno, site, text(day, i, 1), text(day, i, 2), text(day, i, 3),
                           rate, text(day, i, 4), text(day, i, 5)});
                // Without both times there are no units, no wage update and no minutes update for
                // this arrival.
                if (in.isEmpty() || out.isEmpty()) continue;
                const core::DayUnits u = core::dayUnits(bands, core::fsTimePoint(in.toStdString()),
                                                        core::fsTimePoint(out.toStdString()));
                // The read-back is passed only to DoNotOptimize; it stays in the timing as the
                // per-arrival select of this design.
                const auto stored = c.open(
                    open, QStringLiteral("select * from workday where member_mid = $1 and wdcomcode = '00' "
                                         "and wdnal = $2 and wdjuno = $3 and wdscode = $4"),
                    {mid, date, juno, site});
                benchmark::DoNotOptimize(stored.rows.size());
                core::WageRow w;
                // The values line up by position with the field list "wdupr;wdwor1;wdwor2;wdwor3":
                // the rate first, then each unit. The format 'g', 15 keeps up to 15 significant
                // digits.
                QString values = rate;
                for (double v : u.units) values += u';' + QString::number(v, 'g', 15);
                core::pSumWDay(w, "wdupr;wdwor1;wdwor2;wdwor3", values.toStdString(), {}, tax, nmconf);
                const auto num = [](double v) { return QString::number(v, 'g', 15); };
                // Parameters $5 to $7 are reused, so wdwor11 to wdwor13 always equal wdwor1 to
                // wdwor3.
                c.execute(open,
                          QStringLiteral("update workday set wdwor1 = $5::numeric, wdwor2 = $6::numeric, "
                                         "wdwor3 = $7::numeric, wdkum = $8::numeric, wdgab = $9::numeric, "
                                         "wdju = $10::numeric, wdwor11 = $5::numeric, wdwor12 = $6::numeric, "
                                         "wdwor13 = $7::numeric where member_mid = $1 and wdcomcode = '00' "
                                         "and wdnal = $2 and wdjuno = $3 and wdscode = $4"),
                          {mid, date, juno, site, num(w.at("wdwor1")), num(w.at("wdwor2")),
                           num(w.at("wdwor3")), num(w.at("wdkum")), num(w.at("wdgab")),
                           num(w.at("wdju"))});
                // The stamp 'BENCH' matches the user the floor writes, so the stamp columns can
                // differ between designs but the fingerprinted minutes must not.
                c.execute(open,
                          QStringLiteral("update pliworkday set pliwdworkmin = $5, pliwdregcalc = "
                                         "current_timestamp, pliwdusercalc = 'BENCH' where member_mid = $1 "
                                         "and pliwdcomcode = '00' and pliwdnal = $2 and pliwdjuno = $3 "
                                         "and pliwdscode = $4"),
                          {mid, date, juno, site, u.minutes});
            }
        }
    }
    g_rows["per-row"] = rowsLeft();
}

// Benchmarks run in registration order. Ours must come first, because it creates the copy tables
// the floor reads; the per-row design runs once because it is slow.
BENCHMARK(BM_Aggregation_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_Aggregation_Floor)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_Aggregation_PerRow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    // As the client and the server programs both do.
    pomini::keepFreedMemoryForReuse();
    // The Qt application object exists before the client connection and the server are created.
    QCoreApplication app(argc, argv);
    // Removes the benchmark's own flags from argc and argv.
    benchmark::Initialize(&argc, argv);
    int rc = 0;
    try {
        pomini::bench::BenchCluster cluster;
        // Reads the environment file of the cluster the BenchCluster provides.
        g_env = std::make_unique<pomini::testing::PgEnv>(cluster.envFile());
        seed();
        pomini::server::ServerConfig config;
        config.role = pomini::server::Role::App;
        // Port 0 lets bind() choose a free port, which it returns for the client.
        config.port = 0;
        config.database =
            g_env->baseConninfo() + " user=pomini_server dbname=" + pomini::db::kMemberDb;
        config.secretFile = g_env->secretFile();
        config.secret = pomini::db::readSecretFile(config.secretFile);
        // The server's statement timeout and the client's timeout are both two minutes.
        config.statementTimeout = std::chrono::milliseconds(120000);
        std::ostringstream log;
        pomini::server::PominiServer server(config, log);
        const int port = server.bind();
        // The server runs on its own thread, since the benchmarks block this one; stop() followed
        // by join() ends it.
        std::thread serving([&server] { server.serve(); });
        g_client = std::make_unique<pomini::remote::Connection>(
            QStringLiteral("sckiTotal"), QStringLiteral("TServerMethods2"), port);
        g_client->setTimeoutMs(120000);
        // Stays false if connecting throws; the error is printed and then reported as a failed
        // login, with exit code 1.
        bool in = false;
        try {
            g_client->connectServerPort(QStringLiteral("127.0.0.1"), port);
            in = pomini::testing::signInMemberA(*g_client, *g_env);
        } catch (const std::exception& e) {
            std::cerr << "bench_wagerun: " << e.what() << '\n';
        }
        if (!in) {
            std::cerr << "bench_wagerun: login failed\n";
            rc = 1;
        } else {
            pomini::bench::RatioReporter reporter;
            benchmark::RunSpecifiedBenchmarks(&reporter);
            // The size check makes a run that filtered out or skipped any benchmark report the
            // rows as unequal.
            const bool equal = g_rows.size() == 3 && g_rows["ours"] == g_rows["floor"] &&
                               g_rows["ours"] == g_rows["per-row"];
            std::cout << "rows equal " << (equal ? "yes" : "no") << '\n';
            for (const auto& [design, rows] : g_rows) std::cout << "  " << design << ' ' << rows << '\n';
            if (!equal) rc = 1;
            reporter.printRatio("aggregation_floor", "BM_Aggregation_Ours", "BM_Aggregation_Floor");
            reporter.printRatio("aggregation_vs_per_row", "BM_Aggregation_Ours",
                                "BM_Aggregation_PerRow");
        }
        // The client is closed while the server is still serving, before stop() and join().
        g_client.reset();
        server.stop();
        serving.join();
        // The copy tables would otherwise stay in the member database after the floor benchmark.
        admin().exec("drop table if exists bench_wagerun_rows, bench_wagerun_minutes");
    } catch (const std::exception& e) {
        std::cerr << "bench_wagerun: " << e.what() << '\n';
        // Any failure in setup, seeding or teardown gives exit code 1; Shutdown still runs.
        rc = 1;
    }
    benchmark::Shutdown();
    return rc;
}

// The labour cost aggregation run and the explanation of a daily wage row,
// through the application server and the member database: a site with the
// default bands (08:00; 12, 13, 15, 16, 18 o'clock; 180/0/120/0/120 minutes;
// 0.5/0/0.2/0/0.3 units), the seed tax row and workers at 200,000 a day.
#include <QJsonArray>
#include <algorithm>
#include <chrono>
#include <QJsonDocument>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <thread>

#include "remote/connection.h"
#include "remote/remote_error.h"
#include "db/roles.h"
#include "fixtures/pg_env.h"
#include "fixtures/sign_in.h"
#include "screen_kit.h"
#include "wagerun/aggregation.h"
#include "wagerun/wagerun_store.h"

using namespace pomini;
using namespace pomini::clienttest;

namespace {

// The member, its sign-in password, the run's site, a second site no run here targets, and the
// month every run aggregates.
const char* const kMidW = "WRUN";
const char* const kPw = "Wrun-Mem1";
const char* const kSite = "W00001";
const char* const kOther = "W00002";
const char* const kMonth = "202603";
// Resident numbers of the three seeded workers; status texts must show them only masked.
const char* const kA = "800101-1000001";
const char* const kB = "800101-1000002";
const char* const kC = "800101-1000003";

}  // namespace

// Every slot starts from init's emptied member rows and seeded sites and workers, adds arrivals,
// runs the aggregation through the application server and checks the rows it leaves.
class TestAggregation : public ScreenTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void runBuildsTheDayRows();
    void answerChoosesTheTimesAndExplanationNamesTheBand();
    void failedWriteLeavesTheMonthAsItWas();
    void noArrivalsDeletesNothing();
    void unregisteredArrivalsEmptyTheMonth();
    void laterRateAndBandsAreNoHandEdit();
    void unreachableTerminalNamesTheCause();
    void secondRunWaitsForTheFirst();
    void terminalReadsArePreparedFirst();
    void taxTableInForce();
    void commandLine();

private:
    // Runs kSite's kMonth as user RUNNER, the id later found in wdupdateid and pliwdusercalc; when
    // texts is given, each progress text is appended to it.
    wagerun::RunResult run(wagerun::TimeSource source = wagerun::TimeSource::Terminal,
                           std::vector<QString>* texts = nullptr);
    // Inserts an arrival row and, when out is given, a departure row. outDir adds a corrected
    // departure stamped by FIXER; without it the corrected columns stay null and only the terminal
    // time exists.
    void arrival(const char* juno, const char* date, const char* in, const char* out,
                 const char* outDir = nullptr);
    // Every row of the member's month in the three tables, as text.
    QString snapshot(bool withStamps);

    // Signed in as the member's administrator in initTestCase and reset before the servers stop in
    // cleanupTestCase.
    std::unique_ptr<remote::Connection> m_conn;
};

// The member is provisioned once per test binary; a failed administrator sign-in aborts the whole
// case, since every run goes through this connection.
void TestAggregation::initTestCase() {
    startScreenTests();
    m_stack->provisionMember({kMidW, kPw, "Wrun-Adm1", "집계시험건설"});
    const auto config = m_stack->config();
    m_conn = std::make_unique<remote::Connection>(QStringLiteral("sckiTotal"),
                                                  QStringLiteral("TServerMethods2"), config.appPort);
    m_conn->connectServerPort(QStringLiteral("127.0.0.1"), config.appPort);
    QVERIFY(pomini::testing::signInAsAdministrator(*m_conn, QString::fromLatin1(kMidW),
                                                   QString::fromLatin1(kPw),
                                                   QStringLiteral("Wrun-Adm1")));
}

void TestAggregation::cleanupTestCase() {
    m_conn.reset();
    stopScreenTests();
}

// Deletes the member's rows from the run's tables, from subconst (keyed by site_member_mid) and
// from the terminal database's raw reads, which live in a separate database and need the admin
// call.
void TestAggregation::init() {
    for (const char* t : {"pliworkday", "ploworkday", "workday", "workmon", "wagerun", "labor",
                          "site", "plsitetime", "plsitetime2", "plsitetime3", "pltimetitle",
                          "plday"}) {
        sql(std::string("delete from ") + t + " where member_mid = $1", {kMidW});
    }
    sql("delete from subconst where site_member_mid = $1", {kMidW});
    m_stack->admin("pomini_term", "delete from plrfin where member_mid = $1", {kMidW});
    m_stack->admin("pomini_term", "delete from plrfout where member_mid = $1", {kMidW});
    // Both sites get the default bands through pomini_site_defaults, so the worked numbers in the
    // slots hold for kSite.
    for (const char* s : {kSite, kOther}) {
        sql("insert into site (member_mid, scode, sname, snuse) values ($1, $2, $3, '0')",
            {kMidW, s, std::string("집계현장") + s});
        sql("select pomini_site_defaults($1, $2, 'T')", {kMidW, s});
    }
    // n is incremented before use, giving workers 1 to 3 the cards CARD0001 to CARD0003; CARD0001
    // is worker A's, which terminalReadsArePreparedFirst relies on.
    int n = 0;
    for (const char* j : {kA, kB, kC}) {
        sql("insert into labor (member_mid, lcomcode, ljuno, lname, rfcode, lupr, lscode) "
            "values ($1, '00', $2, $3, $4, 200000, $5)",
            {kMidW, j, std::string("근로자") + std::to_string(++n),
             "CARD000" + std::to_string(n), kSite});
    }
}

wagerun::RunResult TestAggregation::run(wagerun::TimeSource source, std::vector<QString>* texts) {
    wagerun::RunRequest r;
    r.member = QString::fromLatin1(kMidW);
    r.site = QString::fromLatin1(kSite);
    r.yyyymm = QString::fromLatin1(kMonth);
    r.source = source;
    r.user = QStringLiteral("RUNNER");
    return wagerun::runAggregation(*m_conn, r, [texts](int, int, const QString& text) {
        if (texts) texts->push_back(text);
    });
}

void TestAggregation::arrival(const char* juno, const char* date, const char* in,
                              const char* out, const char* outDir) {
    // "20260303" becomes "2026-03-03 ", and the time is appended to form the timestamp the insert
    // casts.
    const std::string d = date;
    const std::string day = d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2) + " ";
    sql("insert into pliworkday (member_mid, pliwdcomcode, pliwdnal, pliwdjuno, pliwdscode, "
        "pliwdsucode, pliwdintime, pliwdtime1) values ($1, '00', $2, $3, $4, '##########', "
        "$5::timestamp, 'CARDIN')",
        {kMidW, date, juno, kSite, day + in});
    // A null out leaves the worker without a departure, as for kC below.
    if (out) {
        sql("insert into ploworkday (member_mid, plowdcomcode, plowdnal, plowdjuno, plowdouttime, "
            "plowdouttimedir, plowduserdir, plowdregdir, plowdtime2) values ($1, '00', $2, $3, "
            "$4::timestamp, $5::timestamp, $6, $7::timestamp, 'CARDOUT')",
            {kMidW, date, juno, day + out,
             outDir ? db::Param(day + outDir) : db::Param(nullptr),
             outDir ? db::Param("FIXER") : db::Param(nullptr),
             outDir ? db::Param("2026-03-03 09:00:00") : db::Param(nullptr)});
    }
}

// Renders the member's workday, workmon and pliworkday rows as pipe-separated text in a fixed
// order. Without stamps two runs compare equal on values alone; with stamps the update date,
// update id and calc stamps are included, so an equal snapshot proves nothing was rewritten at
// all.
QString TestAggregation::snapshot(bool withStamps) {
    const std::string stamp = withStamps ? ", wdupdatedate::text, wdupdateid" : "";
    const std::string calc = withStamps ? ", pliwdregcalc::text, pliwdusercalc" : "";
    const auto rows = [&](const std::string& q) {
        const db::Result r = sql(q, {kMidW});
        QString out;
        for (int i = 0; i < r.rows(); ++i) {
            for (int c = 0; c < r.columns(); ++c)
                out += QString::fromStdString(r.text(i, c)) + u'|';
            out += u'\n';
        }
        return out;
    };
    return rows("select wdnal, wdjuno, wdscode, wdsucode, wdupr, wdwor1, wdwor2, wdwor3, wdwor11, "
                "wdwor12, wdwor13, wdkum, wdsd1, wdsd2, wdsd3, wdgj1, wdgj2, wdgj3, wdgab, wdju, "
                "wddt, wdsecno" + stamp +
                " from workday where member_mid = $1 order by wdnal, wdjuno, wdscode") +
           rows("select wmnal, wmjuno, wmscode, wmil, wmtwor1, wmwor2, wmupr, wmkum, wmgab, wmju, "
                "wmbkum from workmon where member_mid = $1 order by wmnal, wmjuno, wmscode") +
           rows("select pliwdnal, pliwdjuno, pliwdscode, pliwdworkmin" + calc +
                " from pliworkday where member_mid = $1 order by pliwdnal, pliwdjuno");
}

// One day of three workers: full day, late arrival, no departure.
void TestAggregation::runBuildsTheDayRows() {
    // With the default bands, A (07:55 to 18:02) covers all three timed bands: 180 + 120 + 120 =
    // 420 minutes and 0.5 + 0.2 + 0.3 = 1 unit, so 200,000. B arrives at 08:01, after the first
    // band starts, and keeps only 240 minutes and 0.2 + 0.3 = 0.5 units, 100,000. C has no
    // departure and gets 0 units.
    arrival(kA, "20260303", "07:55:00", "18:02:00");
    arrival(kB, "20260303", "08:01:00", "18:02:00");
    arrival(kC, "20260303", "07:55:00", nullptr);
    std::vector<QString> texts;
    const auto result = run(wagerun::TimeSource::Terminal, &texts);
    QCOMPARE(result.rows, 3);
    QVERIFY(!result.nothingToDo);

    struct Row {
        const char* juno;
        const char* minutes;  // "" = the arrival left untouched
        const char* units;
        const char* kum;
        const char* gab;
        const char* ju;
    };
    // The tax columns come from the seed tax row: 1350 and 130 at 200,000 and none at 100,000.
    const Row rows[] = {
        {kA, "420", "1", "200000", "1350", "130"},
        {kB, "240", "0.5", "100000", "0", "0"},
        {kC, "", "0", "0", "0", "0"},
    };
    for (const Row& r : rows) {
        const db::Result d = sql(
            "select wdupr::float8::text, wdwor1::float8::text, wdwor11::float8::text, "
            "wdkum::float8::text, wdgab::float8::text, wdju::float8::text, wddt, wdupdateid "
            "from workday where member_mid = $1 and wdscode = $2 and wdnal = '20260303' "
            "and wdjuno = $3",
            {kMidW, kSite, r.juno});
        QCOMPARE(d.rows(), 1);
        QCOMPARE(d.text(0, 0), std::string("200000"));
        QCOMPARE(d.text(0, 1), std::string(r.units));
        QCOMPARE(d.text(0, 2), std::string(r.units));  // the run's own units kept beside
        QCOMPARE(d.text(0, 3), std::string(r.kum));
        QCOMPARE(d.text(0, 4), std::string(r.gab));
        QCOMPARE(d.text(0, 5), std::string(r.ju));
        QCOMPARE(d.text(0, 6), std::string("1"));
        QCOMPARE(d.text(0, 7), std::string("RUNNER"));
        const db::Result p = sql(
            "select pliwdworkmin::int::text, coalesce(pliwdusercalc, '') from pliworkday "
            "where member_mid = $1 and pliwdjuno = $2",
            {kMidW, r.juno});
        // An untouched arrival reads back as 0 minutes with no calc user; a computed one carries
        // its minutes and RUNNER.
        QCOMPARE(p.text(0, 0), std::string(*r.minutes ? r.minutes : "0"));
        QCOMPARE(p.text(0, 1), std::string(*r.minutes ? "RUNNER" : ""));
    }
    // The statement rows follow; the status text never shows a full resident number.
    QCOMPARE(value("select count(*) from workmon where member_mid = $1", {kMidW}), QStringLiteral("3"));
    QVERIFY(!texts.empty());
    QCOMPARE(texts.front(), QStringLiteral("자료 여는 중"));
    // The tail of A's resident number must appear in no status text, while at least one text shows
    // the date with the masked number.
    for (const QString& t : texts) QVERIFY2(!t.contains(QStringLiteral("1000001")), qPrintable(t));
    QVERIFY(std::any_of(texts.begin(), texts.end(), [](const QString& t) {
        return t.contains(QStringLiteral("2026-03-03 800101-1******"));
    }));
}

void TestAggregation::answerChoosesTheTimesAndExplanationNamesTheBand() {
    // A's corrected departure, 17:59, falls before the fifth band ends at 18:00. The terminal
    // answer uses 18:02: 420 minutes, 1 unit, 200,000. The corrected answer drops the fifth band's
    // 120 minutes and 0.3 units: 300 minutes, 0.7 units, 140,000.
    arrival(kA, "20260303", "07:55:00", "18:02:00", "17:59:00");
    struct Case {
        wagerun::TimeSource source;
        const char* minutes;
        const char* units;
        const char* kum;
    };
    const Case cases[] = {
        {wagerun::TimeSource::Terminal, "420", "1", "200000"},
        {wagerun::TimeSource::Corrected, "300", "0.7", "140000"},
    };
    // Each run rebuilds the month, so the join finds one row either way, holding only the values
    // of the latest run.
    for (const Case& c : cases) {
        run(c.source);
        const db::Result d = sql(
            "select w.wdwor1::float8::text, w.wdkum::float8::text, p.pliwdworkmin::int::text "
            "from workday w join pliworkday p on p.member_mid = w.member_mid "
            "and p.pliwdnal = w.wdnal and p.pliwdjuno = w.wdjuno and p.pliwdscode = w.wdscode "
            "where w.member_mid = $1",
            {kMidW});
        QCOMPARE(d.rows(), 1);
        QCOMPARE(d.text(0, 0), std::string(c.units));
        QCOMPARE(d.text(0, 1), std::string(c.kum));
        QCOMPARE(d.text(0, 2), std::string(c.minutes));
    }

    // The last run answered No: the explanation uses the corrected departure.
    QJsonObject e = wagerun::explainDay(*m_conn, QString::fromLatin1(kMidW),
                                        QString::fromLatin1(kSite), QStringLiteral("20260303"),
                                        QString::fromLatin1(kA));
    const QJsonObject times = e[QStringLiteral("times")].toObject();
    QCOMPARE(times[QStringLiteral("source")].toString(), QStringLiteral("corrected"));
    QCOMPARE(times[QStringLiteral("departure")].toString(), QStringLiteral("2026-03-03 17:59:00"));
    QCOMPARE(times[QStringLiteral("departureCorrectedBy")].toString(), QStringLiteral("FIXER"));
    QCOMPARE(times[QStringLiteral("departureCard")].toString(), QStringLiteral("CARDOUT"));
    QCOMPARE(e[QStringLiteral("settingsTable")].toString(), QStringLiteral("plsitetime"));
    QCOMPARE(e[QStringLiteral("minutes")].toInt(), 300);
    bool sawBand5 = false;
    // Only kind 1 bands are checked: the fifth is listed but not counted, since A left before its
    // end, and every other one is counted.
    for (const auto& b : e[QStringLiteral("bands")].toArray()) {
        const QJsonObject band = b.toObject();
        if (band[QStringLiteral("kind")].toInt() != 1) continue;
        if (band[QStringLiteral("band")].toInt() == 5) {
            sawBand5 = true;
            QCOMPARE(band[QStringLiteral("start")].toString(), QStringLiteral("2026-03-03 16:00"));
            QCOMPARE(band[QStringLiteral("end")].toString(), QStringLiteral("2026-03-03 18:00"));
            QVERIFY(!band[QStringLiteral("counted")].toBool());
            QCOMPARE(band[QStringLiteral("why")].toString(), QStringLiteral("left before the band end"));
        } else {
            QVERIFY(band[QStringLiteral("counted")].toBool());
        }
    }
    QVERIFY(sawBand5);
    const QJsonObject steps = e[QStringLiteral("steps")].toObject();
    // U is the units used, and wdkum = 200,000 × 0.7 = 140,000; no tax is taken at that amount.
    QCOMPARE(steps[QStringLiteral("U")].toDouble(), 0.7);
    QCOMPARE(steps[QStringLiteral("wdkum")].toDouble(), 140000.0);
    QCOMPARE(steps[QStringLiteral("T")].toDouble(), 140000.0);
    QCOMPARE(steps[QStringLiteral("wdgab")].toDouble(), 0.0);
    QCOMPARE(e[QStringLiteral("tax")].toObject()[QStringLiteral("bydate")].toString(),
             QStringLiteral("20000101"));
    QCOMPARE(e[QStringLiteral("run")].toObject()[QStringLiteral("answer")].toString(),
             QStringLiteral("N"));
    QCOMPARE(e[QStringLiteral("changedByHand")].toBool(), false);

    // A hand edit after the run shows.
    sql("update workday set wdwor1 = 1, wdkum = 200000 where member_mid = $1", {kMidW});
    e = wagerun::explainDay(*m_conn, QString::fromLatin1(kMidW), QString::fromLatin1(kSite),
                            QStringLiteral("20260303"), QString::fromLatin1(kA));
    QCOMPARE(e[QStringLiteral("changedByHand")].toBool(), true);
    QCOMPARE(e[QStringLiteral("stored")].toObject()[QStringLiteral("wdwor11")].toDouble(), 0.7);
    // No arrival there: nothing to explain.
    QVERIFY(wagerun::explainDay(*m_conn, QString::fromLatin1(kMidW), QString::fromLatin1(kSite),
                                QStringLiteral("20260304"), QString::fromLatin1(kA))
                .isEmpty());
}

void TestAggregation::failedWriteLeavesTheMonthAsItWas() {
    for (const char* day : {"20260303", "20260304"}) {
        arrival(kA, day, "07:55:00", "18:02:00");
        arrival(kB, day, "08:01:00", "18:02:00");
    }
    // His row of the same date at another site, which nothing here may touch.
    sql("insert into workday (member_mid, wdcomcode, wdnal, wdjuno, wdscode, wdupr, wdwor1, wdkum) "
        "values ($1, '00', '20260303', $2, $3, 150000, 1, 150000)",
        {kMidW, kA, kOther});
    // A second run on unchanged inputs gives the same values; stamps are left out because each run
    // writes its own.
    run();
    const QString firstRun = snapshot(false);
    run();
    QCOMPARE(snapshot(false), firstRun);  // the same inputs give the same rows

    // Hand edits, then a run whose write fails on its last row.
    sql("update workday set wdkum = 123450 where member_mid = $1 and wdjuno = $2 and wdscode = $3 "
        "and wdnal = '20260304'",
        {kMidW, kA, kSite});
    sql("update workmon set wmbkum = 100000 where member_mid = $1 and wmjuno = $2", {kMidW, kB});
    sql("update pliworkday set pliwdworkmin = 7 where member_mid = $1 and pliwdjuno = $2 "
        "and pliwdnal = '20260303'",
        {kMidW, kB});
    const QString before = snapshot(true);
    // The trigger refuses only B's row of the 4th, so the run's earlier deletes and inserts go
    // through before it fails; the equal snapshot then shows all of that write was undone
    // together.
    sql("create function wrun_fail() returns trigger language plpgsql as $$ begin "
        "if new.member_mid = 'WRUN' and new.wdjuno = '800101-1000002' and new.wdnal = '20260304' "
        "then raise exception 'the last row fails'; end if; return new; end $$");
    sql("create trigger wrun_fail before insert on workday for each row execute function wrun_fail()");
    QString message;
    // If run throws nothing, message stays empty and the startsWith check below fails.
    try {
        run();
    } catch (const remote::RemoteError& e) {
        message = e.message();
    }
    // The trigger is dropped before any check, so a failing check cannot leave it in place for the
    // later slots.
    sql("drop trigger wrun_fail on workday");
    sql("drop function wrun_fail()");
    QVERIFY2(message.startsWith(QStringLiteral("집계작업을 저장하지 못했습니다.")), qPrintable(message));
    QCOMPARE(snapshot(true), before);

    // Run again: rebuilt as the first time, the other site's row untouched.
    run();
    QCOMPARE(snapshot(false), firstRun);
    QCOMPARE(value("select wdkum::float8::text from workday where member_mid = $1 and wdscode = $2",
                   {kMidW, kOther}),
             QStringLiteral("150000"));
}

void TestAggregation::noArrivalsDeletesNothing() {
    // An existing row of the 5th with no arrivals in the month: a run with nothing to aggregate
    // must keep it and write no wagerun record.
    sql("insert into workday (member_mid, wdcomcode, wdnal, wdjuno, wdscode, wdupr, wdwor1, wdkum) "
        "values ($1, '00', '20260305', $2, $3, 200000, 1, 200000)",
        {kMidW, kA, kSite});
    const auto result = run();
    QVERIFY(result.nothingToDo);
    QCOMPARE(result.rows, 0);
    QCOMPARE(value("select count(*) from workday where member_mid = $1", {kMidW}), QStringLiteral("1"));
    QCOMPARE(value("select count(*) from wagerun where member_mid = $1", {kMidW}), QStringLiteral("0"));
}

// Arrivals only of workers no longer in the register: the run is no "nothing
// to do"; the month's earlier rows go, none are written.
void TestAggregation::unregisteredArrivalsEmptyTheMonth() {
    arrival(kA, "20260303", "07:55:00", "18:02:00");
    arrival(kB, "20260304", "07:55:00", "18:02:00");
    // The two arrivals give two rows; once the register is emptied, the run still deletes those
    // two but writes none, and records 0 rows in wagerun.
    QCOMPARE(run().rows, 2);
    sql("delete from labor where member_mid = $1", {kMidW});
    const auto result = run();
    QVERIFY(!result.nothingToDo);
    QCOMPARE(result.rows, 0);
    QCOMPARE(result.deleted, 2);
    QCOMPARE(value("select count(*) from workday where member_mid = $1", {kMidW}), QStringLiteral("0"));
    QCOMPARE(value("select count(*) from workmon where member_mid = $1", {kMidW}), QStringLiteral("0"));
    QCOMPARE(value("select wrrows from wagerun where member_mid = $1", {kMidW}), QStringLiteral("0"));
}

// The explanation compares the stored row with what its own run used: a
// later rate or band change shows in "computed" but is no hand edit; a hand
// edit still is.
void TestAggregation::laterRateAndBandsAreNoHandEdit() {
    arrival(kA, "20260303", "07:55:00", "18:02:00");
    run();
    // The explanation is fetched anew after each change, so it reflects the data at that moment.
    const auto explain = [&] {
        return wagerun::explainDay(*m_conn, QString::fromLatin1(kMidW), QString::fromLatin1(kSite),
                                   QStringLiteral("20260303"), QString::fromLatin1(kA));
    };
    struct Change {
        const char* what;
        const char* sql;
    };
    // The changes accumulate: the band change is checked with the new rate already in place, and
    // the recorded values must still be the run's own.
    const Change changes[] = {
        {"rate", "update labor set lupr = 250000 where member_mid = $1"},
        {"bands", "update plsitetime set wrgong11 = 0.7 where member_mid = $1"},
    };
    for (const Change& c : changes) {
        sql(c.sql, {kMidW});
        const QJsonObject e = explain();
        QVERIFY2(!e[QStringLiteral("changedByHand")].toBool(), c.what);
        QVERIFY2(e[QStringLiteral("changedColumns")].toArray().isEmpty(), c.what);
        const QJsonObject recorded = e[QStringLiteral("recorded")].toObject();
        QCOMPARE(recorded[QStringLiteral("rate")].toString(), QStringLiteral("200000"));
        QCOMPARE(recorded[QStringLiteral("units")].toArray().first().toDouble(), 1.0);
        QCOMPARE(recorded[QStringLiteral("tax")].toObject()[QStringLiteral("bydate")].toString(),
                 QStringLiteral("20000101"));
        QCOMPARE(recorded[QStringLiteral("wage")].toObject()[QStringLiteral("wdkum")].toDouble(),
                 200000.0);
    }
    // Today's computation follows the new rate.
    QCOMPARE(explain()[QStringLiteral("computed")].toObject()[QStringLiteral("wdupr")].toDouble(),
             250000.0);
    // A hand edit of the amount alone, stamped as the run's own write.
    sql("update workday set wdkum = 190000 where member_mid = $1", {kMidW});
    const QJsonObject e = explain();
    // Only the edited column is named, even with the earlier rate and band changes still in place.
    QVERIFY(e[QStringLiteral("changedByHand")].toBool());
    QCOMPARE(e[QStringLiteral("changedColumns")].toArray(), QJsonArray{QStringLiteral("wdkum")});
}

// The terminal database out of reach (its link pointed at a database that
// is not there): the run names the cause and writes nothing. The link is the
// cluster's, so this case runs only on a cluster of its own
// (client_wagerun_terminal_down).
void TestAggregation::unreachableTerminalNamesTheCause() {
    // Moving the foreign server's database would affect every test using the cluster, so this runs
    // only when the environment variable marks a cluster of its own.
    if (qEnvironmentVariableIsEmpty("POMINI_WRUN_OWN_CLUSTER"))
        QSKIP("runs on a cluster of its own: client_wagerun_terminal_down");
    arrival(kA, "20260303", "07:55:00", "18:02:00");
    run();
    // A hand edit first, so an equal snapshot proves the failed run rewrote nothing.
    sql("update workday set wdkum = 123450 where member_mid = $1", {kMidW});
    const QString before = snapshot(true);
    // Repoints the member database's foreign server link_term at another database name.
    const auto link = [&](const std::string& dbname) {
        m_stack->admin(db::kMemberDb,
                       "alter server link_term options (set dbname " + db::quoteLiteral(dbname) + ")");
    };
    // The current dbname option is read first so the link can be restored afterwards.
    const QString dbname = QString::fromStdString(m_stack->admin(
        db::kMemberDb,
        "select option_value from pg_options_to_table((select srvoptions from pg_foreign_server "
        "where srvname = 'link_term')) where option_name = 'dbname'").text(0, 0));
    // The link is restored before any check, so a failed check cannot leave the terminal database
    // out of reach.
    link("pomini_term_gone");
    QString message;
    try {
        run();
    } catch (const remote::RemoteError& e) {
        message = e.message();
    }
    link(dbname.toStdString());
    QCOMPARE(message, wagerun::msgTerminalUnreachable());
    QVERIFY(message.startsWith(QStringLiteral("단말기 자료 서버에 연결할 수 없습니다")));
    QCOMPARE(snapshot(true), before);
    // Reached again: the run goes through.
    QCOMPARE(run().rows, 1);
}

// A run that finds the site-month taken waits until the other commits, then
// rebuilds the month as a whole.
void TestAggregation::secondRunWaitsForTheFirst() {
    arrival(kA, "20260303", "07:55:00", "18:02:00");
    run();
    // Another run of the site-month holds it (its record row) while our run starts.
    testing::PgEnv env;
    db::Connection holder(env.adminDsn(), {{"dbname", db::kMemberDb}});
    holder.exec("begin");
    holder.exec("update wagerun set wruser = 'HOLDER' where member_mid = $1", {kMidW});
    holder.exec("update workday set wdkum = 1 where member_mid = $1", {kMidW});
    std::thread release([&holder] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        holder.exec("commit");
    });
    // The run blocks on those locks until the commit, then writes over the holder's values: wruser
    // RUNNER and wdkum back to 200,000.
    const auto result = run();
    // Joined before any check, so the thread never outlives holder, which it uses by reference.
    release.join();
    QCOMPARE(result.rows, 1);
    // Ours came second and rebuilt the month whole.
    QCOMPARE(value("select wruser from wagerun where member_mid = $1", {kMidW}),
             QStringLiteral("RUNNER"));
    QCOMPARE(value("select wdkum::float8::text from workday where member_mid = $1", {kMidW}),
             QStringLiteral("200000"));
}

void TestAggregation::terminalReadsArePreparedFirst() {
    // Reads of worker A's card on the 10th, never prepared by a daily screen.
    m_stack->admin("pomini_term",
                   "insert into plrfin (member_mid, plinal, plirfcode, pliscode, plintime) "
                   "values ($1, '20260310', 'CARD0001', $2, '2026-03-10 07:50:00')",
                   {kMidW, kSite});
    m_stack->admin("pomini_term",
                   "insert into plrfout (member_mid, plonal, plorfcode, ploscode, plouttime) "
                   "values ($1, '20260310', 'CARD0001', $2, '2026-03-10 18:10:00')",
                   {kMidW, kSite});
    // The run turns the reads into arrivals first (at least the in and the out) and then
    // aggregates them: 07:50 to 18:10 covers all bands, 200,000.
    const auto result = run();
    QCOMPARE(result.rows, 1);
    QVERIFY(result.preparedReads >= 2);
    QCOMPARE(value("select wdkum::float8::text from workday where member_mid = $1 and wdnal = '20260310'",
                   {kMidW}),
             QStringLiteral("200000"));
    // Prepared once: a second run finds nothing waiting.
    QCOMPARE(run().preparedReads, 0);
}

void TestAggregation::taxTableInForce() {
    // A table dated as a full date applies to its own month; a month before
    // every table takes the newest one.
    m_stack->admin(db::kMemberDb,
                   "insert into boyuntax (bygubn, bydate, bycode, bygkumk, byrate1, byrate2, byrate3) "
                   "values ('G', '20990101', '02', 1, 2, 3, 4), ('G', '20990101', '01', 100000, 6, 55, 10) "
                   "on conflict do nothing");
    wagerun::WageRunStore store(*m_conn);
    struct Case {
        const char* month;
        const char* bydate;
    };
    // 209901 and 209902 take the 2099 table, whose full date applies from its own month; 209812
    // still takes the seed table of 20000101; 199001 is earlier than every table and takes the
    // newest, 2099.
    const Case cases[] = {{"209901", "20990101"}, {"209812", "20000101"}, {"209902", "20990101"},
                          {"199001", "20990101"}};
    for (const Case& c : cases) {
        const auto t = store.taxInForce(QString::fromLatin1(c.month));
        QCOMPARE(t.bydate, QString::fromLatin1(c.bydate));
        QCOMPARE(t.bycode, QStringLiteral("01"));  // the first row by bycode
    }
    // 100,000 is the bygkumk of the '01' row, confirming that row was chosen although '02' was
    // inserted first.
    QCOMPARE(store.taxInForce(QStringLiteral("209901")).row.bygkumk, 100000.0);
    // Removed here because init does not reset boyuntax; otherwise later runs would find the 2099
    // table.
    m_stack->admin(db::kMemberDb, "delete from boyuntax where bydate = '20990101'");
}

// pomini-tool aggregate and explain sign in through the configured servers
// and run the same code; bad input or a refused login writes nothing.
void TestAggregation::commandLine() {
    arrival(kA, "20260303", "07:55:00", "18:02:00", "17:59:00");
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("pomini.ini"));
    {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        const auto c = m_stack->config();
        f.write(QStringLiteral("[servers]\nBaseServer=127.0.0.1\nSignUpServer=127.0.0.1\n"
                               "BasePort=%1\nAppPort=%2\n")
                    .arg(c.basePort)
                    .arg(c.appPort)
                    .toUtf8());
    }
    struct Outcome {
        int code;
        QString out, err;
    };
    // Each call appends --config with the written ini and returns the exit code, stdout and stderr
    // after up to 60 seconds.
    const auto tool = [&](QStringList args) {
        args << QStringLiteral("--config") << ini;
        QProcess p;
        p.start(QStringLiteral(POMINI_TOOL_PATH), args);
        p.waitForFinished(60000);
        return Outcome{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                       QString::fromUtf8(p.readAllStandardError())};
    };
    const QStringList who{QStringLiteral("--member"),         QString::fromLatin1(kMidW),
                          QStringLiteral("--password"),       QString::fromLatin1(kPw),
                          QStringLiteral("--admin-password"), QStringLiteral("Wrun-Adm1")};
    const QStringList where{QStringLiteral("--site"), QString::fromLatin1(kSite)};

    // --corrected uses the 17:59 departure, so 140,000 as in the in-process run; nothing existed
    // yet, hence "deleted 0".
    Outcome o = tool(QStringList{QStringLiteral("aggregate")} + who + where +
                     QStringList{QStringLiteral("--month"), QString::fromLatin1(kMonth),
                                 QStringLiteral("--corrected")});
    QCOMPARE(o.code, 0);
    QCOMPARE(o.out, QStringLiteral("deleted 0, wrote 1\n"));
    QCOMPARE(value("select wdkum::float8::text from workday where member_mid = $1", {kMidW}),
             QStringLiteral("140000"));

    // explain prints the same JSON object as explainDay on stdout.
    o = tool(QStringList{QStringLiteral("explain")} + who + where +
             QStringList{QStringLiteral("--date"), QStringLiteral("20260303"),
                         QStringLiteral("--worker"), QString::fromLatin1(kA)});
    QCOMPARE(o.code, 0);
    const QJsonObject e = QJsonDocument::fromJson(o.out.toUtf8()).object();
    QCOMPARE(e[QStringLiteral("minutes")].toInt(), 300);
    QCOMPARE(e[QStringLiteral("times")].toObject()[QStringLiteral("source")].toString(),
             QStringLiteral("corrected"));

    // Run again: the row it wrote is deleted and written anew.
    o = tool(QStringList{QStringLiteral("aggregate")} + who + where +
             QStringList{QStringLiteral("--month"), QString::fromLatin1(kMonth)});
    QCOMPARE(o.code, 0);
    QCOMPARE(o.out, QStringLiteral("deleted 1, wrote 1\n"));
    // Arrivals of no registered worker: the month's row deleted, none written;
    // a month without arrivals: nothing to do, its own exit code.
    sql("delete from labor where member_mid = $1 and ljuno = $2", {kMidW, kA});
    o = tool(QStringList{QStringLiteral("aggregate")} + who + where +
             QStringList{QStringLiteral("--month"), QString::fromLatin1(kMonth)});
    QCOMPARE(o.code, 0);
    QCOMPARE(o.out, QStringLiteral("deleted 1, wrote 0\n"));
    // April has no arrivals: exit code 3, the message on stdout and nothing on stderr.
    o = tool(QStringList{QStringLiteral("aggregate")} + who + where +
             QStringList{QStringLiteral("--month"), QStringLiteral("202604")});
    QCOMPARE(o.code, 3);
    QCOMPARE(o.out, QStringLiteral("nothing to do: 작업할 내용이 없습니다.\n"));
    QCOMPARE(o.err, QString());
    // A is registered again; the month was emptied by the previous run, so this run deletes
    // nothing.
    sql("insert into labor (member_mid, lcomcode, ljuno, lname, rfcode, lupr, lscode) "
        "values ($1, '00', $2, '근로자1', 'CARD0001', 200000, $3)",
        {kMidW, kA, kSite});
    o = tool(QStringList{QStringLiteral("aggregate")} + who + where +
             QStringList{QStringLiteral("--month"), QString::fromLatin1(kMonth),
                         QStringLiteral("--corrected")});
    QCOMPARE(o.out, QStringLiteral("deleted 0, wrote 1\n"));

    // Refused or bad: one error line, exit 2, the month as it was.
    const QString before = snapshot(true);
    // Refused or malformed in turn: a wrong member password, a wrong administrator password, a
    // month not given as yyyymm, a missing --site and an impossible date for explain.
    const QStringList bad[] = {
        QStringList{QStringLiteral("aggregate"), QStringLiteral("--member"),
                    QString::fromLatin1(kMidW), QStringLiteral("--password"),
                    QStringLiteral("wrong"), QStringLiteral("--admin-password"),
                    QStringLiteral("Wrun-Adm1")} + where +
            QStringList{QStringLiteral("--month"), QString::fromLatin1(kMonth)},
        // The member's password alone runs nothing: the administrator's is checked too.
        QStringList{QStringLiteral("aggregate"), QStringLiteral("--member"),
                    QString::fromLatin1(kMidW), QStringLiteral("--password"),
                    QString::fromLatin1(kPw), QStringLiteral("--admin-password"),
                    QStringLiteral("wrong")} + where +
            QStringList{QStringLiteral("--month"), QString::fromLatin1(kMonth)},
        QStringList{QStringLiteral("aggregate")} + who + where +
            QStringList{QStringLiteral("--month"), QStringLiteral("2026-03")},
        QStringList{QStringLiteral("aggregate")} + who +
            QStringList{QStringLiteral("--month"), QString::fromLatin1(kMonth)},
        QStringList{QStringLiteral("explain")} + who + where +
            QStringList{QStringLiteral("--date"), QStringLiteral("20260399"),
                        QStringLiteral("--worker"), QString::fromLatin1(kA)},
    };
    for (const QStringList& args : bad) {
        o = tool(args);
        // Each must fail with exit code 2 and exactly one line on stderr beginning "error: ".
        QCOMPARE(o.code, 2);
        QVERIFY2(o.err.startsWith(QStringLiteral("error: ")) && o.err.count(u'\n') == 1,
                 qPrintable(o.err));
    }
    // Stamps included, so the snapshot proves none of the bad calls wrote anything.
    QCOMPARE(snapshot(true), before);
}

QTEST_MAIN(TestAggregation)
#include "test_aggregation.moc"

// The day routines and the day query every daily screen runs, through the
// real servers, the member database and the terminal database behind its link.
#include <QtTest>

#include "common/globals.h"
#include "common/work_time_store.h"
#include "daily/day_query.h"
#include "remote/servers.h"
#include "screen_kit.h"

using namespace pomini;

namespace {

// Member id on every row the helpers write and the member provisioned once in initTestCase; init
// deletes only rows with this member_mid, so each test starts from its own member's empty tables.
constexpr const char* kDqMid = "DQRY";
constexpr const char* kDqPw = "Dqry-Mem1";
constexpr const char* kDqAdminPw = "Dqry-Adm1";
const QString kDate = QStringLiteral("20260310");

}  // namespace

// Each test runs on a clean site-day built by init: three sites, two registered workers and no
// reads, with the main window logged in once for the whole case.
class DayQueryTest : public clienttest::ScreenTest {
    Q_OBJECT

private:
    // Logged in once in initTestCase and released in cleanupTestCase before the servers stop;
    // connection() reads the server connection from ui::globals(), which the login is relied on to
    // have set up.
    std::unique_ptr<app::TfrmMain> m_main;

    remote::Connection& connection() { return ui::globals().servers->sckiTotal(); }
    // Runs administrator statements on the terminal database, where plrfin, plrfout and plfacesite
    // live; sql() is used for the member database.
    db::Result term(const std::string& text, const db::Params& params = {}) {
        return m_stack->admin("pomini_term", text, params);
    }
    // A terminal read: kind 'I' or 'O', "HH:MM" on the work date.
    void read(char kind, const char* scode, const char* card, const char* hhmm,
              const char* bigo = "") {
        // "07:55" becomes "2026-03-10 07:55:00"; the date part always matches kDate.
        const std::string at = std::string("2026-03-10 ") + hhmm + ":00";
        // Any kind other than 'I' is written as a departure; the optional bigo defaults to an
        // empty string.
        term(kind == 'I' ? "insert into plrfin (member_mid, plinal, plirfcode, pliscode, plinpic, "
                           "plintime, plbigo) values ($1, '20260310', $2, $3, '\\x01', $4, $5)"
                         : "insert into plrfout (member_mid, plonal, plorfcode, ploscode, "
                           "ploutpic, plouttime, plbigo) values ($1, '20260310', $2, $3, '\\x02', "
                           "$4, $5)",
             {kDqMid, card, scode, at, bigo});
    }
    // Writes an arrival row at 000001 with pliwdworkmin preset to 99, so a computed row shows a
    // different value; each null pointer among in, inDir and user is stored as SQL null.
    void arrival(const char* juno, const char* in, const char* inDir = nullptr,
                 const char* user = nullptr) {
        sql("insert into pliworkday (member_mid, pliwdcomcode, pliwdnal, pliwdjuno, pliwdscode, "
            "pliwdsucode, pliwdintime, pliwdintimedir, pliwdworkmin, pliwdusercalc) values "
            "($1, '00', '20260310', $2, '000001', '##########', $3, $4, 99, $5)",
            {kDqMid, juno, in ? db::Param(std::string("2026-03-10 ") + in) : db::Param::null(),
             inDir ? db::Param(std::string("2026-03-10 ") + inDir) : db::Param::null(),
             user ? db::Param(user) : db::Param::null()});
    }
    // The departure row has no site column; out must be given, while outDir may be null.
    void departure(const char* juno, const char* out, const char* outDir = nullptr) {
        sql("insert into ploworkday (member_mid, plowdcomcode, plowdnal, plowdjuno, "
            "plowdouttime, plowdouttimedir) values ($1, '00', '20260310', $2, $3, $4)",
            {kDqMid, juno, std::string("2026-03-10 ") + out,
             outDir ? db::Param(std::string("2026-03-10 ") + outDir) : db::Param::null()});
    }

private slots:
    // Provisions the member and logs the main window in as ADMIN; a failed login fails the whole
    // case here.
    void initTestCase() {
        startScreenTests();
        m_stack->provisionMember({kDqMid, kDqPw, kDqAdminPw, "일일조회시험건설"});
        m_main = clienttest::loginMain(m_stack->config(), m_msg,
                                       {QString::fromLatin1(kDqMid), QString::fromLatin1(kDqPw),
                                        QStringLiteral("ADMIN"), QString::fromLatin1(kDqAdminPw)});
        QVERIFY(m_main);
    }
    void cleanupTestCase() {
        m_main.reset();
        stopScreenTests();
    }

    // The three settings tables are not cleared here; they are rebuilt per site by
    // pomini_site_defaults below.
    void init() {
        for (const char* t : {"labor", "site", "plday", "pliworkday", "ploworkday"}) {
            sql(std::string("delete from ") + t + " where member_mid = $1", {kDqMid});
        }
        term("delete from plrfin where member_mid = $1", {kDqMid});
        term("delete from plrfout where member_mid = $1", {kDqMid});
        term("delete from plfacesite where member_mid = $1", {kDqMid});
        sql("insert into site (member_mid, scode, sname, snuse, syschk) values "
            "($1, '000001', '카드현장', '0', '1'), ($1, '000002', '얼굴현장', '0', '2'), "
            "($1, '000003', '설정없는현장', '0', '1')",
            {kDqMid});
        // Only 000001 and 000002 get the default settings rows; 000003 stays without them.
        for (const char* s : {"000001", "000002"}) {
            sql("select pomini_site_defaults($1, $2, 'ADMIN')", {kDqMid, s});
        }
        // Removes any row of 000003 in the three settings tables, making it the no-settings case
        // that expects "0900" and hasRow false.
        for (const char* t : {"plsitetime", "plsitetime2", "plsitetime3"}) {
            sql(std::string("delete from ") + t + " where member_mid = $1 and scode = '000003'",
                {kDqMid});
        }
        // Only two workers are registered; the batch test's rows for 1000003 to 1000005 have no
        // labor row.
        sql("insert into labor (member_mid, lcomcode, ljuno, lname, lscode, lsucode, lccode, "
            "locode, rfcode) values "
            "($1, '00', '800101-1000001', '가나다', '000001', '##########', '####', '001', "
            "'C0000001'), "
            "($1, '00', '800101-1000002', '라마바', '000002', '##########', '####', '001', "
            "'C0000002')",
            {kDqMid});
    }

    // The start time of each day type's settings row, with and without the
    // month's holiday row; "0900" for a site without settings.
    void startTimeFollowsDayType() {
        // After these updates the cases expect plsitetime for weekdays (08:00), plsitetime2 for
        // Saturdays (09:30) and plsitetime3 for Sundays (10:00).
        sql("update plsitetime2 set inhour1 = 9, inmin1 = 30 where member_mid = $1", {kDqMid});
        sql("update plsitetime3 set inhour1 = 10 where member_mid = $1", {kDqMid});
        // April's holiday row: day 5 marked '0' turns that Sunday into a 08:00 day, days 8 and 11
        // marked '1' give 10:00 whatever their weekday, and unmarked days such as the 4th keep
        // their weekday's start.
        sql("insert into plday (member_mid, bdyyyymm, bdd5, bdd8, bdd11) values "
            "($1, '202604', '0', '1', '1')",
            {kDqMid});
        ui::WorkTimeStore times(connection(), QString::fromLatin1(kDqMid), QStringLiteral("00"),
                                QStringLiteral("ADMIN"));
        const struct {
            const char* scode;
            const char* date;
            const char* start;
            bool hasRow;
        } cases[] = {
            {"000001", "20260310", "0800", true},  // Tuesday, no holiday row for March
            {"000001", "20260314", "0930", true},  // Saturday
            {"000001", "20260315", "1000", true},  // Sunday
            {"000001", "20260405", "0800", true},  // Sunday the calendar leaves unmarked
            {"000001", "20260404", "0930", true},  // Saturday unmarked
            {"000001", "20260411", "1000", true},  // Saturday marked
            {"000001", "20260408", "1000", true},  // Wednesday marked
            {"000003", "20260310", "0900", false},
        };
        for (const auto& c : cases) {
            const ui::PlTime day = times.pPlTimeOpen(QString::fromLatin1(c.scode),
                                                     QString::fromLatin1(c.date));
            QCOMPARE(day.start, QString::fromLatin1(c.start));
            QCOMPARE(day.hasRow, c.hasRow);
        }
        // The row handed back carries the columns other callers read.
        const ui::PlTime day = times.pPlTimeOpen(QStringLiteral("000001"), kDate);
        // Values the default settings rows are expected to hold, read from the row returned with
        // the start time.
        QCOMPARE(day.row.number("wrgong11"), 0.5);
        QCOMPARE(day.row.number("intertime3"), 120.0);
    }

    // Only waiting rows are computed, corrected times win, a row without a
    // departure is computed at 0, and a second batch writes nothing.
    // The minutes of the waiting rows, by the batch alone and by the day
    // query, which reads the waiting rows in the preparation's own statement.
    void batchComputesWaitingRowsOnce_data() {
        // Each row runs the whole test from a fresh init, once through the batch and once through
        // the day query.
        QTest::addColumn<bool>("viaDayQuery");
        QTest::newRow("batch") << false;
        QTest::newRow("day query") << true;
    }
    void batchComputesWaitingRowsOnce() {
        QFETCH(bool, viaDayQuery);
        // Worker 1 arrives before the 08:00 start and is expected at 420 minutes; worker 2 arrives
        // at 08:01 and gets 240.
        arrival("800101-1000001", "07:55");
        departure("800101-1000001", "18:02");
        arrival("800101-1000002", "08:01");
        departure("800101-1000002", "18:02");
        // Worker 3's corrected 08:30/18:00 times replace his reads and give 240; worker 4 has no
        // departure and gets 0.
        arrival("800101-1000003", "07:55", "08:30");
        departure("800101-1000003", "17:59", "18:00");
        arrival("800101-1000004", "07:55");
        // pliwdusercalc already set to KEEP: the row is not waiting, keeps its 99 minutes and is
        // left out of the count.
        arrival("800101-1000005", "07:55", nullptr, "KEEP");
        departure("800101-1000005", "18:02");
        ui::WorkTimeStore times(connection(), QString::fromLatin1(kDqMid), QStringLiteral("00"),
                                QStringLiteral("ADMIN"));
        const ui::PlTime day = times.pPlTimeOpen(QStringLiteral("000001"), kDate);
        daily::DayQuery query(connection(), QString::fromLatin1(kDqMid), QStringLiteral("00"),
                              QStringLiteral("ADMIN"));
        // Both branches return the number of rows computed, so the same checks hold for either
        // data row.
        const auto computeAll = [&] {
            if (!viaDayQuery) return times.pTimeAllCalc(day, kDate, QStringLiteral("000001"));
            query.prepare(kDate, QStringLiteral("000001"));
            return query.computed();
        };
        // Four rows = five arrivals minus the KEEP row.
        QCOMPARE(computeAll(), 4);
        const db::Result r = sql(
            "select pliwdjuno, pliwdworkmin::int, pliwdusercalc, pliwdregcalc is not null "
            "from pliworkday where member_mid = $1 order by pliwdjuno",
            {kDqMid});
        const char* expected[][3] = {{"800101-1000001", "420", "ADMIN"},
                                     {"800101-1000002", "240", "ADMIN"},
                                     {"800101-1000003", "240", "ADMIN"},
                                     {"800101-1000004", "0", "ADMIN"},
                                     {"800101-1000005", "99", "KEEP"}};
        QCOMPARE(r.rows(), 5);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(r.text(i, 0), std::string(expected[i][0]));
            QCOMPARE(r.text(i, 1), std::string(expected[i][1]));
            QCOMPARE(r.text(i, 2), std::string(expected[i][2]));
        }
        // pliwdregcalc stamps from the first run; if a second run rewrote any row, the compare
        // below would fail.
        const QString stamps = value(
            "select string_agg(pliwdregcalc::text, ',' order by pliwdjuno) from pliworkday "
            "where member_mid = $1",
            {kDqMid});
        // Nothing waits any more, so the second run computes no row.
        QCOMPARE(computeAll(), 0);
        QCOMPARE(value("select string_agg(pliwdregcalc::text, ',' order by pliwdjuno) from "
                       "pliworkday where member_mid = $1",
                       {kDqMid}),
                 stamps);
        // One worker at once, as a correction does it.
        times.pTimeCalc(day, kDate, QStringLiteral("800101-1000004"), QStringLiteral("000001"),
                        QDateTime(QDate(2026, 3, 10), QTime(7, 55)),
                        QDateTime(QDate(2026, 3, 10), QTime(17, 0)));
        // 07:55 to 17:00 against the 08:00 start is expected at 300 minutes, where the 18:02
        // departure gave 420.
        QCOMPARE(value("select pliwdworkmin::int from pliworkday where member_mid = $1 and "
                       "pliwdjuno = '800101-1000004'",
                       {kDqMid}),
                 QStringLiteral("300"));
    }

    // A card site takes card reads only; a face site takes the face-tablet
    // reads before the card reads and publishes its workers first when asked.
    void preparationBySiteKind() {
        // The face-tablet reads carry card ZZZZZZZZ plus this bigo; at 000002 the listed
        // pliwdtime1 is ZZZZZZZZ, the 07:50 face read rather than the 07:55 card read.
        const char* faceBigo = "TAB01/TABLETF/N//0.0/C0000002/M";
        read('I', "000001", "C0000001", "07:55");
        read('O', "000001", "C0000001", "18:02");
        // A face read at the card site 000001 must be ignored: its plichk is expected to stay
        // null.
        read('I', "000001", "ZZZZZZZZ", "07:40", faceBigo);
        read('I', "000002", "C0000002", "07:55");
        read('I', "000002", "ZZZZZZZZ", "07:50", faceBigo);
        read('O', "000002", "C0000002", "18:02");
        daily::DayQuery query(connection(), QString::fromLatin1(kDqMid), QStringLiteral("00"),
                              QStringLiteral("ADMIN"));
        remote::DataSet list;

        // The card site's run: start 08:00, one listed worker, 420 minutes shown as "7:00" and an
        // arrival picture flag of "1".
        query.run(list, kDate, QStringLiteral("000001"), daily::DayOrder::ByName);
        QVERIFY(!query.faceSite());
        QCOMPARE(query.day().start, QStringLiteral("0800"));
        QCOMPARE(list.recordCount(), 1);
        QCOMPARE(list.asString(QStringLiteral("lname")), QStringLiteral("가나다"));
        QCOMPARE(list.asString(QStringLiteral("workmin")), QStringLiteral("7:00"));
        QCOMPARE(list.asString(QStringLiteral("hasinpic")), QStringLiteral("1"));
        QCOMPARE(QString::fromStdString(term("select coalesce(plichk, '-') from plrfin where "
                                             "member_mid = $1 and plirfcode = 'ZZZZZZZZ' and "
                                             "pliscode = '000001'",
                                             {kDqMid})
                                            .text(0, 0)),
                 QStringLiteral("-"));
        // Without publish options no plfacesite row is written.
        QCOMPARE(term("select 1 from plfacesite where member_mid = $1", {kDqMid}).rows(), 0);

        // appAddress is expected in plfacesite.dbaddress for the face site after this run.
        daily::DayQuery::Options publish;
        publish.appAddress = QStringLiteral("10.0.0.7");
        query.run(list, kDate, QStringLiteral("000002"), daily::DayOrder::ByNumber, publish);
        QVERIFY(query.faceSite());
        // One row computed: the face site's one worker, listed with the same "7:00" as at the card
        // site.
        QCOMPARE(query.computed(), 1);
        QCOMPARE(list.recordCount(), 1);
        QCOMPARE(list.asString(QStringLiteral("pliwdtime1")), QStringLiteral("ZZZZZZZZ"));
        QCOMPARE(list.asString(QStringLiteral("workmin")), QStringLiteral("7:00"));
        QCOMPARE(QString::fromStdString(term("select dbaddress from plfacesite where member_mid "
                                             "= $1 and pliscode = '000002'",
                                             {kDqMid})
                                            .text(0, 0)),
                 QStringLiteral("10.0.0.7"));
        // A second run without publish finds no waiting row and computes none.
        query.run(list, kDate, QStringLiteral("000002"), daily::DayOrder::ByNumber);
        QCOMPARE(query.computed(), 0);
    }
};

QTEST_MAIN(DayQueryTest)
#include "test_day_query.moc"

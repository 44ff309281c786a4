// workmon follows workday: inserts, updates and deletes of daily wage rows.
#include <gtest/gtest.h>

#include "attendance_scene.h"

namespace pomini::attendancetest {
namespace {

// Each test gets a fresh fixture and so a new random site code. Rows are read back only for that
// site and member MEMA, which keeps tests apart from each other and from rows left by earlier
// runs.
class Workmon : public ::testing::Test {
protected:
    Connection m_conn = dbtest::asMember("MEMA", "pomini_member");
    std::string m_site = "W" + randomText(9, "ABCDEFGHJKLMNPQRSTUVWXYZ0123456789");

    // Each call gives a new random worker number: "97", four digits, a dash and seven digits. Two
    // calls in one test therefore give two separate workers.
    std::string juno() {
        return "97" + randomText(4, "0123456789") + "-" + randomText(7, "0123456789");
    }

    // Inserts one daily row for this site with fixed placeholder codes, wdgab 10 and wdju 1.
    // Units, rate and amount are passed as text. The tests never insert into workmon; its rows
    // come from inserts like these.
    void day(const std::string& juno, const std::string& date, const std::string& units1,
             const std::string& units2, const std::string& rate, const std::string& amount,
             const std::string& ocode = "001") {
        m_conn.exec(
            "insert into workday (member_mid, wdcomcode, wdnal, wdjuno, wdscode, wdsucode, "
            "wdccode, "
            " wdocode, wdupr, wdwor1, wdwor2, wdkum, wdgab, wdju) "
            "values ('MEMA', '00', $1, $2, $3, '##########', '####', $4, $5, $6, $7, $8, 10, 1)",
            {date, juno, m_site, ocode, rate, units1, units2, amount});
    }

    // "wmnal ocode wmil wmtwor1 wmtwor2 wmupr wmkum wmgab wmbkum" lines of this site.
    std::string statement(const std::string& juno) {
        auto r = m_conn.exec(
            "select string_agg(concat_ws(' ', wmnal, wmocode, wmil, wmtwor1, wmtwor2, wmupr, "
            "wmkum, "
            "  wmgab, wmbkum), E'\\n' order by wmnal, wmocode) from workmon "
            " where member_mid = 'MEMA' and wmscode = $1 and wmjuno = $2",
            {m_site, juno});
        // string_agg always yields one row. With no matching workmon rows its value is NULL, which
        // the tests expect to read as "".
        return r.text(0, 0);
    }
    // Reads the day columns 1, 2, 3, 30 and 31 of one month and trade row. Unlike statement, this
    // may find no row at all, hence the rows() check.
    std::string days(const std::string& juno, const std::string& month, const std::string& ocode) {
        auto r = m_conn.exec(
            "select concat_ws(' ', wmwor1, wmwor2, wmwor3, wmwor30, wmwor31) from workmon "
            " where member_mid = 'MEMA' and wmscode = $1 and wmjuno = $2 and wmnal = $3 and "
            "wmocode = $4",
            {m_site, juno, month, ocode});
        return r.rows() ? r.text(0, 0) : "";
    }
};

TEST_F(Workmon, FollowsInsertsUpdatesAndDeletesAndKeepsHandEnteredAmounts) {
    const std::string w = juno();
    day(w, "20260301", "1", "0.5", "150000", "225000");
    day(w, "20260302", "0", "0", "160000", "0");  // arrived, no departure: no units
    // Worked: wmil counts only 1 March, the day with units. wmkum is 225000 + 0, wmgab is the two
    // rows' wdgab 10 + 10 = 20, and wmupr shows 160000, the second day's rate.
    EXPECT_EQ(statement(w), "20260301 001 1 1.000 0.500 160000 225000 20 0");
    // Day 1 holds wdwor1 + wdwor2 = 1 + 0.5.
    EXPECT_EQ(days(w, "20260301", "001"), "1.500 0.000 0.000 0.000 0.000");

    // Sets the rate and amounts on the month row by hand, so the next checks can show that
    // recalculation keeps them.
    m_conn.exec(
        "update workmon set wmupr = 170000, wmbkum = 3000, wmykum = 4000, wmgkum = 500 "
        "where member_mid = 'MEMA' and wmscode = $1 and wmjuno = $2",
        {m_site, w});
    m_conn.exec(
        "update workday set wdwor1 = 1, wdkum = 160000 where member_mid = 'MEMA' "
        "and wdscode = $1 and wdjuno = $2 and wdnal = '20260302'",
        {m_site, w});
    // Day 2 now has units: wmil 2, wmtwor1 2, wmkum 225000 + 160000 = 385000. wmupr 170000 and
    // wmbkum 3000 stay as entered.
    EXPECT_EQ(statement(w), "20260301 001 2 2.000 0.500 170000 385000 20 3000");

    // A day moved to another trade leaves one row per trade; the hand-entered
    // amounts stay with the row they were entered on.
    m_conn.exec(
        "update workday set wdocode = '002' where member_mid = 'MEMA' and wdscode = $1 "
        "and wdjuno = $2 and wdnal = '20260302'",
        {m_site, w});
    // Each trade row now sums one day, so wmgab is 10 in each. Trade 002 takes its day's own rate,
    // 160000.
    EXPECT_EQ(statement(w),
              "20260301 001 1 1.000 0.500 170000 225000 10 3000\n"
              "20260301 002 1 1.000 0.000 160000 160000 10 0");

    m_conn.exec(
        "delete from workday where member_mid = 'MEMA' and wdscode = $1 and wdjuno = $2 "
        "and wdnal = '20260301'",
        {m_site, w});
    EXPECT_EQ(statement(w), "20260301 002 1 1.000 0.000 160000 160000 10 0")
        << "a row without daily rows disappears";
    m_conn.exec("delete from workday where member_mid = 'MEMA' and wdscode = $1 and wdjuno = $2",
                {m_site, w});
    // With no daily rows left, the site has no workmon rows at all.
    EXPECT_EQ(statement(w), "");
}

TEST_F(Workmon, SetBasedWritesAcrossMonthsAndWorkers) {
    const std::string a = juno(), b = juno();
    // One statement inserts three dates times two workers, six rows in all.
    m_conn.exec(
        "insert into workday (member_mid, wdcomcode, wdnal, wdjuno, wdscode, wdsucode, wdccode, "
        " wdocode, wdupr, wdwor1, wdkum) "
        "select 'MEMA', '00', d, j, $1, '##########', '####', '001', 100, 1, 100 "
        "  from unnest(array['20260330', '20260331', '20260401']) d, unnest(array[$2, $3]) j",
        {m_site, a, b});
    for (const auto& w : {a, b}) {
        // 30 and 31 March fall in the March row and 1 April in the April row.
        EXPECT_EQ(statement(w),
                  "20260301 001 2 2.000 0.000 100 200 0 0\n"
                  "20260401 001 1 1.000 0.000 100 100 0 0");
        EXPECT_EQ(days(w, "20260301", "001"), "0.000 0.000 0.000 1.000 1.000");
        EXPECT_EQ(days(w, "20260401", "001"), "1.000 0.000 0.000 0.000 0.000");
    }
    // One update changes all six rows at once.
    m_conn.exec(
        "update workday set wdwor1 = wdwor1 * 0.5 where member_mid = 'MEMA' and wdscode = $1",
        {m_site});
    EXPECT_EQ(days(a, "20260301", "001"), "0.000 0.000 0.000 0.500 0.500");
    m_conn.exec(
        "delete from workday where member_mid = 'MEMA' and wdscode = $1 and wdnal like '202603%'",
        {m_site});
    // Only the April row is left. Its units are halved while wmkum stays 100, since the amount was
    // not updated.
    EXPECT_EQ(statement(b), "20260401 001 1 0.500 0.000 100 100 0 0");
}

TEST_F(Workmon, MissingCodesAndOddDates) {
    const std::string w = juno();
    // Codes are left out, and the second date has only seven characters.
    m_conn.exec(
        "insert into workday (member_mid, wdcomcode, wdnal, wdjuno, wdscode, wdwor1) "
        "values ('MEMA', '00', '20260305', $1, $2, 1), ('MEMA', '00', '2026035', $1, $2, 1)",
        {w, m_site});
    auto r = m_conn.exec(
        "select wmsucode, wmccode, wmocode, wmil from workmon where member_mid = 'MEMA' "
        "and wmscode = $1 and wmjuno = $2",
        {m_site, w});
    ASSERT_EQ(r.rows(), 1) << "the row with a malformed date belongs to no month";
    // The three codes come out empty, and wmil counts only the well-formed day.
    EXPECT_EQ(r.text(0, 0) + "|" + r.text(0, 1) + "|" + r.text(0, 2) + "|" + r.text(0, 3), "|||1");
}

}  // namespace
}  // namespace pomini::attendancetest

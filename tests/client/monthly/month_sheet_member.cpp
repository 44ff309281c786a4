/*
 * Builds the member of the monthly sheet tests and its March 2026 data. startMonthTests boots the
 * screen stack and provisions kMonMid. seedMarch then empties that member's rows and writes sites,
 * codes, workers and their days, with addDay writing each arrival and departure. setMarchHolidays
 * replaces March's holiday row, and login opens the main window as ADMIN. All writes go through
 * sql for kMonMid, so they come after startMonthTests has provisioned that member.
 */
#include "month_sheet_member.h"

#include <string>

#include "common/msgbox.h"

namespace pomini::clienttest {
namespace {

// Gives the yyyymmdd date of a March 2026 day, padding days below 10: day(2) gives "20260302" and
// day(31) gives "20260331"; the day is not range-checked.
std::string day(int d) {
    return d < 10 ? "2026030" + std::to_string(d) : "202603" + std::to_string(d);
}

}  // namespace

void MonthSheetMemberTest::startMonthTests() {
    startScreenTests();
    m_stack->provisionMember({kMonMid, kMonPw, kMonAdminPw, "월별시험건설"});
}

void MonthSheetMemberTest::stopMonthTests() { stopScreenTests(); }

void MonthSheetMemberTest::seedMarch() {
    // Each table is emptied only for this member, so the data of other members stays.
    for (const char* t :
         {"pliworkday", "ploworkday", "labor", "site", "customer", "occtype", "plday"}) {
        sql(std::string("delete from ") + t + " where member_mid = $1", {kMonMid});
    }
    // subconst keys its member as site_member_mid, so it needs a statement of its own.
    sql("delete from subconst where site_member_mid = $1", {kMonMid});
    // The second site's name holds a slash, which the workbook file name has to cope with.
    sql("insert into site (member_mid, scode, sname, snuse) values ($1, $2, $3, '0'), "
        "($1, $4, $5, '0')",
        {kMonMid, kSite, kSiteName, kOtherSite, kSlashSiteName});
    sql("insert into customer (member_mid, ccode, cname) values ($1, '0001', '대한외주')",
        {kMonMid});
    sql("insert into occtype (member_mid, ocode, oname) values ($1, '001', '철근공')", {kMonMid});
    // The menu's holiday check looks for the working year's January.
    sql("insert into plday (member_mid, bdyyyymm) values ($1, to_char(current_date, 'YYYY') || "
        "'01')",
        {kMonMid});
    // All four workers share the customer and occupation codes inserted above; the last one only
    // ever works at kOtherSite.
    const char* workers[][2] = {{"801231-1234567", "김철수"},
                                {"750505-1111111", "이영희"},
                                {"900101-2222222", "박민수"},
                                {"660606-1333333", "최타현"}};
    for (const auto& w : workers) {
        sql("insert into labor (member_mid, lcomcode, ljuno, lname, rfcode, linal, lccode, "
            "locode) values ($1, '00', $2, $3, null, '20260101', '0001', '001')",
            {kMonMid, w[0], w[1]});
    }
    // The 2nd has a hand-corrected arrival and the 3rd a corrected departure. The 3rd also has an
    // arrival with no departure, the 31st fills the last day column, and the last line puts a
    // worker only at the other site.
    addDay("801231-1234567", 2, kSite, "07:55", "18:00", "08:10");
    addDay("801231-1234567", 3, kSite, "07:50", "17:30");
    addDay("750505-1111111", 3, kSite, "08:00", "17:00", nullptr, "17:20");
    addDay("900101-2222222", 3, kSite, "08:05", nullptr);
    addDay("900101-2222222", 31, kSite, "07:40", "16:00");
    addDay("660606-1333333", 3, kOtherSite, "07:30", "18:30");
}

void MonthSheetMemberTest::addDay(const char* juno, int d, const char* scode, const char* in,
                                  const char* out, const char* inFixed, const char* outFixed) {
    const std::string date = day(d);
    // Turns "hh:mm" into a full timestamp on this date, e.g. day 2 and "07:55" give "2026-03-02
    // 07:55:00"; a null pointer becomes an SQL null.
    auto at = [&](const char* hhmm) -> db::Param {
        if (!hhmm) return db::Param::null();
        return db::Param(date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6, 2) +
                         " " + hhmm + ":00");
    };
    sql("insert into pliworkday (member_mid, pliwdcomcode, pliwdnal, pliwdjuno, pliwdscode, "
        "pliwdsucode, pliwdccode, pliwdocode, pliwdintime, pliwdintimedir) values "
        "($1, '00', $2, $3, $4, '##########', '0001', '001', $5::timestamp, $6::timestamp)",
        {kMonMid, date, juno, scode, at(in), at(inFixed)});
    // Without `out` no departure row is written at all, rather than a row with a null time.
    if (out) {
        sql("insert into ploworkday (member_mid, plowdcomcode, plowdnal, plowdjuno, plowdouttime, "
            "plowdouttimedir) values ($1, '00', $2, $3, $4::timestamp, $5::timestamp)",
            {kMonMid, date, juno, at(out), at(outFixed)});
    }
}

// Deleting first and inserting a blank row leaves only the listed days flagged. Each day sets its
// own column bddN, so {1} sets bdd1.
void MonthSheetMemberTest::setMarchHolidays(std::initializer_list<int> days) {
    sql("delete from plday where member_mid = $1 and bdyyyymm = '202603'", {kMonMid});
    sql("insert into plday (member_mid, bdyyyymm) values ($1, '202603')", {kMonMid});
    for (int d : days) {
        sql("update plday set bdd" + std::to_string(d) +
                " = '1' where member_mid = $1 and bdyyyymm = '202603'",
            {kMonMid});
    }
}

std::unique_ptr<app::TfrmMain> MonthSheetMemberTest::login() {
    LoginSteps steps;
    // The administrator login uses the member's id and password, the user "ADMIN" and the admin
    // password, in a 1600 × 900 window.
    steps.size = QSize(1600, 900);
    return loginMain(m_stack->config(), m_msg,
                     {QString::fromLatin1(kMonMid), QString::fromLatin1(kMonPw),
                      QStringLiteral("ADMIN"), QString::fromLatin1(kMonAdminPw)},
                     steps);
}

}  // namespace pomini::clienttest

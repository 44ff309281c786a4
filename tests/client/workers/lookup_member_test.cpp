/*
 * Sets up the shared test member for the worker lookup tests and resets it before each test.
 * startLookupTests starts the screen-test servers, provisions the member, adds its two users and
 * creates the screenshot folder; stopLookupTests shuts those servers down. Run it before
 * resetMember, addWorker or login, since they all write to or sign in to that member. resetMember
 * clears the member's worker, site and code rows and seeds two sites, two subcontractors and two
 * trades. addWorker writes a labor row and its laboroption row straight to the database. login
 * opens the main window for one of the users.
 */
#include "lookup_member_test.h"

#include <QDir>

namespace pomini::lookuptest {

void LookupMemberTest::startLookupTests() {
    startScreenTests();
    // The users inserted below belong to this member, so it is provisioned before they are
    // written.
    m_stack->provisionMember({kMid, kMemberPw, kAdminPw, kCompany});
    // The site user gets kHome as puscode and the head-office user an empty one. "on conflict do
    // nothing" lets a rerun against the same database keep the users it already has.
    for (auto [uid, scode] : {std::pair{kSiteUser, kHome}, std::pair{kHeadUser, ""}}) {
        sql("insert into puser (member_mid, puid, pupw, puname, puscode, pcomcode, pnuse, pjuno, "
            "pustate) values ($1, $2, $3, '시험사용자', $4, '00', '0', '0', '1') "
            "on conflict (member_mid, puid) do nothing",
            {kMid, uid, kUserPw, scode});
    }
    // mkpath also creates any missing parent folders and succeeds when the folder already exists.
    QDir().mkpath(shotDir());
}

void LookupMemberTest::stopLookupTests() { stopScreenTests(); }

// Deletes the member's rows first and then seeds fresh ones, so every test starts from the same
// two sites and codes whatever the previous test wrote.
void LookupMemberTest::resetMember() {
    for (const char* t : {"labor", "laboroption", "laborisrnc", "laborphoto", "labormove",
                          "history", "workday", "site", "occtype"}) {
        sql(std::string("delete from ") + t + " where member_mid = $1", {kMid});
    }
    sql("delete from tm_labor where tm_mid = $1", {kMid});
    sql("delete from tm_laborapp where tm_mid = $1", {kMid});
    sql("delete from subconst where site_member_mid = $1", {kMid});
    // The customer with code '####' is the only one kept across resets.
    sql("delete from customer where member_mid = $1 and ccode <> '####'", {kMid});
    // Each site gets one subconst row with sucode '##########'. That is the same code addWorker
    // writes as lsucode, so seeded workers always match a subcontract row of their site.
    for (auto [code, name] : {std::pair{kHome, "본사현장"}, std::pair{kOther, "타현장"}}) {
        sql("insert into site (member_mid, scode, sname, snuse, syschk) values ($1, $2, $3, '0', "
            "'1')",
            {kMid, code, name});
        sql("insert into subconst (site_member_mid, site_scode, sucode, suname) values ($1, $2, "
            "'##########', '총공종')",
            {kMid, code});
    }
    // Codes '0001' and '0002'. addWorker always uses '0001' as the worker's lccode.
    sql("insert into customer (member_mid, ccode, cname, cchk) values ($1, '0001', '한빛외주', "
        "'1'), ($1, '0002', '두리외주', '1')",
        {kMid});
    // Trades '001' and '002'. '001' is Worker's default locode.
    sql("insert into occtype (member_mid, ocode, oname) values ($1, '001', '철근공'), ($1, "
        "'002', '목공')",
        {kMid});
    // Clears the messages collected so far, so each test sees only the ones its own steps raise.
    m_msg.clear();
}

// Apart from the Worker fields, every value is fixed: company '00', hire date 20250301, end
// 20261231, wage 150000. For example, juno "850505-1234567" gives lsecno "S-850505-1234567" and
// ldumy "D-850505-1234567".
void LookupMemberTest::addWorker(const Worker& w) {
    sql("insert into labor (member_mid, lcomcode, ljuno, ljunochk, lname, lscode, lsucode, "
        "lccode, locode, linal, lonal, lonal1, lupr, ldt, lbygubn, rfcode, laboruse, lmag, "
        "laddr1, laddr2, lctel, lsecno, ldumy) values ($1, '00', $2, '1', $3, $4, '##########', "
        "'0001', $5, '20250301', '', '20261231', 150000, 1, '10', $6, $7, $8, '서울시 강남구', "
        "'역삼동 1', '010-1234-5678', $9, $10)",
        {kMid, w.juno, w.name, w.scode, w.locode, w.rfcode, w.laboruse, w.lmag,
         std::string("S-") + w.juno, std::string("D-") + w.juno});
    // The laboroption row uses the same member, company and juno keys as the labor row, and
    // w.forchk becomes its lforchk.
    sql("insert into laboroption (member_mid, lcomcode, ljuno, lforchk, lp2) values ($1, '00', "
        "$2, $3, '1')",
        {kMid, w.juno, w.forchk});
}

// Signs in with the member's own password first and then the user's, at a fixed 1280×800 window
// size.
std::unique_ptr<app::TfrmMain> LookupMemberTest::login(const char* uid, const char* pw) {
    clienttest::LoginSteps steps;
    steps.size = QSize(1280, 800);
    return clienttest::loginMain(m_stack->config(), m_msg,
                                 {QString::fromLatin1(kMid), QString::fromLatin1(kMemberPw),
                                  QString::fromLatin1(uid), QString::fromLatin1(pw)},
                                 steps);
}

QString LookupMemberTest::shotDir() {
    // When POMINI_SCREENSHOT_DIR is unset or empty, the fallback "screenshots" is relative to the
    // working directory.
    const QByteArray dir = qgetenv("POMINI_SCREENSHOT_DIR");
    return dir.isEmpty() ? QStringLiteral("screenshots") : QString::fromLocal8Bit(dir);
}

}  // namespace pomini::lookuptest

/*
 * Keeps a member of its own, CLISET, in a known state for the settings tests. startSettingsTests
 * starts the stack and provisions the member, which happens only once per cluster. resetRows,
 * meant for each test's init, deletes the member's rows from nine tables and writes the sites,
 * working-time bands, titles and users anew. mainAs clears the session keys and logs in without
 * the show step.
 */
#include "settings_member_test.h"

namespace pomini::clienttest {

void SettingsMemberTest::startSettingsTests() {
    startScreenTests();
    m_stack->provisionMember({kMid, kMemberPw, kAdminPw, "설정건설"});
}

void SettingsMemberTest::resetRows() {
    // Everything in these tables for this member goes, so each test starts from the same rows
    // whatever the previous test saved.
    for (const char* table : {"plday", "pusermulti", "puser", "site", "plsitetime", "plsitetime2",
                              "plsitetime3", "pltimetitle", "nmconftext"}) {
        sql(std::string("delete from ") + table + " where member_mid = $1", {kMid});
    }
    sql("update member set mauthkey = '' where mid = $1", {kMid});
    sql("insert into site (member_mid, scode, sname, snuse) values "
        "($1, '000001', '강남현장', '0'), ($1, '000002', '부산항만현장', '1'), "
        "($1, '000003', '역삼현장', '0')",
        {kMid});
    // The same default bands go into all three time tables, for site 000001 only.
    for (const char* table : {"plsitetime", "plsitetime2", "plsitetime3"}) {
        sql(std::string("insert into ") + table +
                " (member_mid, scode, inhour1, inmin1, outhour1, outhour2, outhour3, "
                "outhour4, outhour5, intertime1, intertime3, intertime5, wrgong11, "
                "wrgong13, wrgong15) values ($1, '000001', 8, 0, 12, 13, 15, 16, 18, 180, "
                "120, 120, 0.5, 0.2, 0.3)",
            {kMid});
    }
    // Titles of the weekday and Saturday pages only.
    sql("insert into pltimetitle (member_mid, scode, gubun, title1, title2) values "
        "($1, '000001', '0', '퇴근', '휴게시간'), ($1, '000001', '2', '퇴근', '휴게시간')",
        {kMid});
    const struct {
        const char* puid;
        const char* name;
        const char* scode;
    } users[] = {
        {"SITEU", "현장사용자", "000001"}, {"HEADU", "본사사용자", ""}, {"KEYU", "키사용자", ""}};
    for (const auto& u : users) {
        sql("insert into puser (member_mid, puid, pupw, puname, puscode, pcomcode, pnuse, "
            "pjuno, pustate, puauthkey) values ($1, $2, $3, $4, $5, '00', '0', '0', '1', '')",
            {kMid, u.puid, kUserPw, u.name, u.scode});
    }
}

std::unique_ptr<app::TfrmMain> SettingsMemberTest::mainAs(const QString& uid) {
    // Every user except KEYU has its key cleared and pustate set back to '1' before each login.
    sql("update puser set puauthkey = '', pustate = '1' where member_mid = $1 "
        "and puid <> 'KEYU'",
        {kMid});
    sql("update member set mauthkey = '' where mid = $1", {kMid});
    // Only the exact uid "ADMIN" gets the administrator password, and every other uid gets
    // kUserPw.
    const QString pw = uid == QLatin1String("ADMIN") ? QString::fromLatin1(kAdminPw)
                                                     : QString::fromLatin1(kUserPw);
    LoginSteps steps;
    // The session file is removed, the show step is skipped and activation is not waited for.
    steps.removeAuthFile = true;
    steps.firstShow = false;
    steps.activate = false;
    return loginMain(m_stack->config(), m_msg,
                     {QString::fromLatin1(kMid), QString::fromLatin1(kMemberPw), uid, pw}, steps);
}

}  // namespace pomini::clienttest

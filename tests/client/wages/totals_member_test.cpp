/*
 * Seeds and drives a member of its own for the site totals screens. startTotalsTests must run
 * before the rest, since every step goes through m_stack. resetRows deletes all of this member's
 * wage, user and code rows and writes the fixed sites, codes and users again, so a test calls it
 * before addDay. mainAs then logs one of those users in, and workbookEntry reads back a workbook
 * the screens exported.
 */
#include "totals_member_test.h"

#include <QProcess>

#include "common/msgbox.h"

namespace pomini::clienttest {

void TotalsMemberTest::startTotalsTests() {
    startScreenTests();
    m_stack->provisionMember({kMid, kMemberPw, kAdminPw, "현장집계건설"});
}

void TotalsMemberTest::stopTotalsTests() {
    ui::setMsgBoxHandler({});
    m_stack.reset();
}

void TotalsMemberTest::resetRows() {
    // Each delete is scoped to this member, so other members' rows in the same database stay
    // untouched.
    for (const char* table :
         {"workday", "workmon", "puser", "site", "customer", "occtype", "plday"})
        sql(std::string("delete from ") + table + " where member_mid = $1", {kMid});
    sql("update member set mauthkey = '' where mid = $1", {kMid});
    // The menu opens the labour cost screens once this year's holidays exist.
    sql("insert into plday (member_mid, bdyyyymm) values ($1, to_char(now(), 'YYYY') || '01')",
        {kMid});
    // The third site differs from the first two only by snuse '1'.
    sql("insert into site (member_mid, scode, sname, snuse) values ($1, '000001', '강남현장', "
        "'0'), "
        "($1, '000002', '부산현장', '0'), ($1, '000003', '대구현장', '1')",
        {kMid});
    sql("insert into customer (member_mid, ccode, cname) values ($1, '0001', '한빛건설'), "
        "($1, '0002', '두리건설')",
        {kMid});
    sql("insert into occtype (member_mid, ocode, oname) values ($1, '001', '철근공'), "
        "($1, '002', '목공')",
        {kMid});
    // HEADU has an empty site code and so is bound to no site; SITEU is bound to 000001.
    const struct {
        const char* puid;
        const char* name;
        const char* scode;
    } users[] = {{"HEADU", "본사사용자", ""}, {"SITEU", "현장사용자", "000001"}};
    for (const auto& u : users) {
        sql("insert into puser (member_mid, puid, pupw, puname, puscode, pcomcode, pnuse, "
            "pjuno, pustate, puauthkey) values ($1, $2, $3, $4, $5, '00', '0', '0', '1', '')",
            {kMid, u.puid, kUserPw, u.name, u.scode});
    }
}

std::unique_ptr<app::TfrmMain> TotalsMemberTest::mainAs(const QString& uid, bool firstShow) {
    // Runs before every login, so each login starts from the same stored user and member state
    // whichever user logged in before.
    sql("update puser set puauthkey = '', pustate = '1' where member_mid = $1", {kMid});
    sql("update member set mauthkey = '' where mid = $1", {kMid});
    LoginSteps steps;
    steps.removeAuthFile = true;
    steps.firstShow = firstShow;
    steps.size = QSize(1500, 900);
    // The four credentials go in order: member id, member password, user id, user password.
    return loginMain(m_stack->config(), m_msg,
                     {QString::fromLatin1(kMid), QString::fromLatin1(kMemberPw), uid,
                      QString::fromLatin1(kUserPw)},
                     steps);
}

void TotalsMemberTest::addDay(const char* juno, const char* nal, const char* scode,
                              const char* ccode, const char* ocode, const char* units, int rate,
                              int gab, int ju) {
    // wdwor1 and wdwor11 both get `units`, and wdkum is their product with rate, truncated; for
    // example rate 150000 and units "1.5" give 225000. The sub-construction is always
    // '##########'.
    sql("insert into workday (member_mid, wdcomcode, wdnal, wdjuno, wdscode, wdsucode, wdccode, "
        "wdocode, wdupr, wdwor1, wdwor11, wdkum, wdgab, wdju) values ($1, '00', $2, $3, $4, "
        "'##########', $5, $6, $7::numeric, $8::numeric, $8::numeric, "
        "trunc($7::numeric * $8::numeric), $9::numeric, $10::numeric)",
        {kMid, nal, juno, scode, ccode, ocode, rate, units, gab, ju});
}

QString TotalsMemberTest::workbookEntry(const QString& file, const QString& entry) {
    // unzip -p writes the entry to standard output; the wait is capped at ten seconds, and if
    // unzip is missing or fails the result is an empty string.
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, entry});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace pomini::clienttest

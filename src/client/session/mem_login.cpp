/*
 * Runs the login without widgets. connect calls stage1 for the member, which passes to stage2 for
 * the person, which ends in userLogin or adminLoginStage. Each returns a Result telling the window
 * what to clear, where to put the focus, and whether to accept or cancel. Along the way the stages
 * fill the shared globals() with server addresses, the server date and the logged-in person.
 * Session keys are written both to the database and to the AuthFile on this computer under the
 * ADMIN and USER sections. The member and user failure counters persist across attempts on the
 * same MemLogin.
 */
#include "session/mem_login.h"

#include <QRandomGenerator>

#include "common/globals.h"
#include "common/msgbox.h"
#include "remote/remote_sql.h"
#include "remote/servers.h"
#include "session/auth_file.h"
#include "session/directory_store.h"
#include "session/session_store.h"

namespace pomini::session {

using ui::fnMsgBox;
using ui::globals;

namespace {

const QString kAdmin = QStringLiteral("ADMIN");
const QString kUser = QStringLiteral("USER");
// At this count of member failures, memberFailure cancels the window instead of showing its own
// text.
constexpr int kMemberFailureLimit = 3;

}  // namespace

// The fixed parts are joined around the telephone number, and "\r" separates the lines.
QString msg::withdrawn(const QString& supportTel) {
    return QStringLiteral(
               "프로그램을 사용 할 수 없습니다.(회원 탈퇴)\r\r프로그램 재가입(재사용) 하려면 "
               "모니락(") +
           supportTel + QStringLiteral(")에 문의바랍니다. \r\r프로그램을 종료합니다.");
}

MemLogin::MemLogin(remote::Servers& servers) : m_servers(servers) {
    m_member.setObjectName(QStringLiteral("cdsMember"));
    m_users.setObjectName(QStringLiteral("cdsUser"));
}

// Draws from the system random source. The decimal text has no leading zeros, so its length
// varies.
QString MemLogin::newSessionKey() {
    return QString::number(QRandomGenerator::system()->bounded(quint32(1410065408)));
}

// A RemoteError thrown from any stage ends here. The default Result keeps the window open, clears
// nothing and does not move the focus.
MemLogin::Result MemLogin::connect(const Typed& typed) {
    try {
        return stage1(typed);
    } catch (const remote::RemoteError& e) {
        // A failure the stages did not expect: the window stays for another try.
        fnMsgBox(e.message(), QString(), QMessageBox::Ok, QMessageBox::Warning);
        return {};
    }
}

MemLogin::Result MemLogin::stage1(const Typed& typed) {
    auto& g = globals();
    g.gsPrgCode = QStringLiteral("01");
    // The member ID is trimmed and upper-cased, so " abc" and "ABC" name the same member in every
    // look-up below.
    const QString mid = typed.mid.trimmed().toUpper();
    remote::Connection& base = m_servers.sckiBase();

    // When the base server cannot be reached, the window stays and no failure is counted.
    if (!m_servers.connectBase()) {
        fnMsgBox(remote::msgBaseUnreachable());
        return {};
    }
    DirectoryStore directory(base);
    // Looked up by the host the base connection uses. When nothing is found, the earlier
    // gsBASEDBSERVERIP stays, and the same holds for the two addresses below.
    if (const auto address = directory.serverDbAddress(base.host())) {
        g.gsBASEDBSERVERIP = *address;
    }
    if (const auto servers = directory.memberServers(mid)) {
        g.gsPELMODBSERVERIP = servers->pldbaddress;
        g.gsMYAPPSERVERIP = servers->dbaddress;
    }
    // A missing row gives an empty entry, so both mchk and mserver are empty and the login takes
    // the not-a-member branch.
    const MemberEntry entry = directory.memberEntry(mid).value_or(MemberEntry{});
    const QString& mserver = entry.mserver;
    const QString& mchk = entry.mchk;
    const QString& modate = entry.modate;

    // Counts toward kMemberFailureLimit across attempts. Failures 1 and 2 show the given text and
    // stay; failure 3 shows kAskCompany and returns Cancel.
    auto memberFailure = [this](const QString& text) {
        ++m_memberFailures;
        if (m_memberFailures >= kMemberFailureLimit) {
            fnMsgBox(msg::kAskCompany);
            return Result{Outcome::Cancel};
        }
        fnMsgBox(text);
        return Result{};
    };
    // Kind "0" is refused before any server is contacted, and this does not count as a failure.
    if (mchk == QLatin1String("0")) {
        fnMsgBox(msg::kSalesMember);
        return {};
    }
    // With no application server, kind "1" gets its own message and no failure is counted. Any
    // other kind counts a failure and puts the focus on the member ID.
    if (mserver.isEmpty()) {
        if (mchk == QLatin1String("1")) {
            fnMsgBox(msg::kOluMember);
            return {};
        }
        Result r = memberFailure(msg::kNotMember);
        r.focus = Field::MemberId;
        return r;
    }

    // connectApp can fail by returning false or by throwing ConnectionError. Both cases show the
    // same message and keep the window open.
    m_servers.setAppServer(mserver);
    try {
        if (!m_servers.connectApp()) {
            fnMsgBox(remote::msgAppUnreachable(m_servers.config().supportTel));
            return {};
        }
    } catch (const remote::ConnectionError&) {
        fnMsgBox(remote::msgAppUnreachable(m_servers.config().supportTel));
        return {};
    }
    g.gsMYAPPSERVER = m_servers.appServer();

    // What the data module does when it is created once after connecting.
    if (g.gsPath.isEmpty()) g.gsPath = ui::fsWorkPath();
    // gsDate comes from the server, not the local clock. The withdrawal test below compares
    // against it.
    g.gsDate = remote::fsServerDate(m_servers.sckiTotal());

    // The dates are compared as text, so modate and gsDate must share one fixed-width format for
    // text order to match date order. An empty modate means the member has not withdrawn. A
    // withdrawal cancels without counting a failure.
    if (!modate.isEmpty() && modate < g.gsDate) {
        fnMsgBox(msg::withdrawn(m_servers.config().supportTel));
        return {Outcome::Cancel};
    }
    // The member password is checked by the servers (it is never read back):
    // the directory's base server first, then the member's application server.
    bool passwordOk = base.authenticate(mid, typed.mpw);
    // The application server is asked only after the base server has accepted. On a Stay result
    // the member password is cleared and focused; a Cancel result is returned as it is.
    if (passwordOk) passwordOk = m_servers.sckiTotal().authenticate(mid, typed.mpw);
    if (!passwordOk) {
        Result r = memberFailure(msg::kWrongMemberPw);
        if (r.outcome == Outcome::Stay) {
            r.clearMemberPassword = true;
            r.focus = Field::MemberPassword;
        }
        return r;
    }
    // gsMId is set only after both servers have accepted the member password.
    g.gsMId = mid;
    g.gsSiteLong = QStringLiteral("현    장");
    g.gsSiteShort = QStringLiteral("현장");
    return stage2(typed);
}

// The user failure count restarts on every pass of stage 2. When openMember fails or returns no
// row, gsEowner and gsEName keep their earlier values. A user ID found among the member's users
// goes to userLogin. Everything else goes to adminLoginStage, including an empty user ID.
MemLogin::Result MemLogin::stage2(const Typed& typed) {
    auto& g = globals();
    AuthFile file(AuthFile::defaultPath());
    m_userFailures = 0;
    SessionStore store(m_servers.sckiTotal());

    if (store.openMember(m_member) && !m_member.isEmpty()) {
        g.gsEowner = m_member.asString(QStringLiteral("eowner"));
        g.gsEName = m_member.asString(QStringLiteral("ename"));
    }
    const QString uid = typed.uid.trimmed().toUpper();
    // The set is closed first, so a set left open by an earlier attempt cannot satisfy locate when
    // the user ID is now empty or openUser fails.
    if (m_users.active()) m_users.close();
    if (!uid.isEmpty()) store.openUser(m_users, uid);
    if (m_users.active() && !uid.isEmpty() && m_users.locate(QStringLiteral("puid"), {uid})) {
        return userLogin(typed, file);
    }
    return adminLoginStage(typed, file);
}

// Every USER entry is removed from the file. The database key is cleared only when the stored key
// is non-empty, and when setStateOff is true only outside observer mode. For example, in observer
// mode with setStateOff true, the file entry goes but the database is not touched.
void MemLogin::releaseStaleUsers(AuthFile& file, bool setStateOff) {
    auto& g = globals();
    const bool observer = g.observerMode;
    for (const QString& listed : file.keys(kUser)) {
        const QString key = file.value(kUser, listed);
        // Released by the key this computer holds (an empty one holds
        // nothing): the database clears a user's key only while it is still
        // that key, so the other users' rows (not the session's to read) need
        // not be looked at here.
        if (!key.isEmpty() && (!setStateOff || !observer)) {
            SessionStore(m_servers.sckiTotal()).clearUserKey(g.gsMId, listed, setStateOff, key);
        }
        file.remove(kUser, listed);
    }
}

// Told means a message has already been shown. A DatabaseError with any other code is rethrown to
// the caller.
MemLogin::Check MemLogin::checkPerson(const QString& uid, const QString& password, bool admin) {
    try {
        return m_servers.sckiTotal().userLogin(uid, password, admin) ? Check::Accepted
                                                                     : Check::Refused;
    } catch (const remote::DatabaseError& e) {
        if (e.code() == QLatin1String("user_disabled")) {
            fnMsgBox(uid + msg::kNoRight, msg::kUserLoginCaption);
            return Check::Told;
        }
        // Too many failures: the server's text names the seconds to wait.
        if (e.code() == QLatin1String("throttled")) {
            fnMsgBox(e.message(), msg::kLoginErrorCaption);
            return Check::Told;
        }
        throw;
    } catch (const remote::ConnectionError&) {
        fnMsgBox(remote::msgAppUnreachable(m_servers.config().supportTel));
        return Check::Told;
    }
}

MemLogin::Result MemLogin::userLogin(const Typed& typed, AuthFile& file) {
    auto& g = globals();
    const QString uid = typed.uid.trimmed().toUpper();
    const QString authKey = m_users.asString(QStringLiteral("puauthkey"));
    // The user counts as in use when the row's key differs from the key this computer stored for
    // that user ID. Observer mode skips the question. Answering No changes nothing and puts the
    // focus on the user ID.
    if (!authKey.isEmpty() && authKey != file.value(kUser, uid) && !g.observerMode) {
        const QString question = uid + msg::kUserInUse + QStringLiteral("\r\r") + msg::kUserInUse2 +
                                 QStringLiteral("\r\r") + msg::kUserInUse3;
        if (fnMsgBox(question, msg::kUserLoginCaption, QMessageBox::Yes | QMessageBox::No,
                     QMessageBox::Question) != QMessageBox::Yes) {
            return {Outcome::Stay, false, false, false, Field::UserId};
        }
    }
    // Exact comparison on the server (case matters, nothing trimmed); from here
    // on the session's token names the user, and the database holds its
    // requests to the user's scope (a site-bound user to its site).
    const Check check = checkPerson(uid, typed.upw, false);
    // Told and Refused both clear the user password, but only Refused counts a failure.
    if (check == Check::Told) return {Outcome::Stay, false, false, true, Field::UserPassword};
    if (check == Check::Refused) {
        ++m_userFailures;
        fnMsgBox(msg::kWrongUserPw, msg::kLoginErrorCaption);
        return {Outcome::Stay, false, false, true, Field::UserPassword};
    }
    // The pnuse flag is checked only after the password has been accepted, so the no-right message
    // appears only for a correct password.
    if (m_users.asString(QStringLiteral("pnuse")) == QLatin1String("1")) {
        fnMsgBox(uid + msg::kNoRight, msg::kUserLoginCaption);
        return {Outcome::Stay, false, false, false, Field::UserId};
    }
    // Keep the user's row: the releases below move the current row.
    const QString puname = m_users.asString(QStringLiteral("puname"));
    const QString puscode = m_users.asString(QStringLiteral("puscode")).trimmed();
    const QString syschk = m_users.asString(QStringLiteral("syschk"));
    const QString sname = m_users.asString(QStringLiteral("sname"));
    const QString smchk = m_users.asString(QStringLiteral("smchk"));
    const QString pcomcode = m_users.asString(QStringLiteral("pcomcode")).trimmed();
    const QString comname = m_users.asString(QStringLiteral("comname"));
    const QString pjuno = m_users.asString(QStringLiteral("pjuno"));
    const QString mmsid = m_member.asString(QStringLiteral("mmsid"));

    SessionStore store(m_servers.sckiTotal());
    // This computer's administrator key is released only while it still matches the member row's
    // mauthkey, and only then is its file entry removed.
    const QString adminKey = file.value(kAdmin, mmsid);
    if (!adminKey.isEmpty() && m_member.asString(QStringLiteral("mauthkey")) == adminKey) {
        if (!g.observerMode) store.clearAdminKey(g.gsMId, mmsid, adminKey);
        file.remove(kAdmin, mmsid);
    }
    // setStateOff is true, so in observer mode the database keys are left alone.
    releaseStaleUsers(file, true);

    // The new key goes to the database (except in observer mode) and to the file, and the file is
    // saved before any global is set.
    g.gsAuthKey = newSessionKey();
    if (!g.observerMode) store.setUserKey(g.gsMId, uid, g.gsAuthKey);
    file.setValue(kUser, uid, g.gsAuthKey);
    file.save();

    g.gbManLogOn = false;
    g.gsUser = uid;
    g.gsUname = puname;
    g.gsScode = puscode;
    g.gsCard = syschk;
    g.gsSname = sname;
    g.gsSmchk = smchk;
    // An empty company code becomes "00".
    g.gsEcode = pcomcode.isEmpty() ? QStringLiteral("00") : pcomcode;
    g.gsCname = comname;
    // A user bound to a site code is marked as site-bound.
    g.gHyunchk = !puscode.isEmpty();
    g.gsAid = mmsid;

    // Recorded in observer mode too.
    store.recordUserSession(g.gsMId, g.gsUser, g.gsAuthKey);
    g.gbJunoView = pjuno == QLatin1String("1");
    g.gbMenuOk = true;
    m_admin = false;
    return {Outcome::Accepted};
}

// Administrator access requires the typed user ID to equal the member's mmsid after trimming and
// upper-casing. Anything else, including an empty user ID or no member row, is Refused without
// asking the server. For example, typed "boss" against mmsid " Boss " goes to the check, which
// uses mmsid as stored.
MemLogin::Result MemLogin::adminLoginStage(const Typed& typed, AuthFile& file) {
    auto& g = globals();
    const QString uid = typed.uid.trimmed().toUpper();
    const QString mmsid =
        m_member.active() ? m_member.asString(QStringLiteral("mmsid")) : QString();
    const Check check = !uid.isEmpty() && uid == mmsid.trimmed().toUpper()
                            ? checkPerson(mmsid, typed.upw, true)
                            : Check::Refused;
    if (check == Check::Told) return {Outcome::Stay, false, false, true, Field::UserPassword};
    // A refusal clears both the user ID and the user password.
    if (check != Check::Accepted) {
        ++m_userFailures;
        fnMsgBox(msg::kWrongIdOrPw, msg::kLoginErrorCaption);
        return {Outcome::Stay, false, true, true, Field::UserId};
    }
    const QString authKey = m_member.asString(QStringLiteral("mauthkey"));
    // The administrator counts as in use when the member row's key is set and differs from this
    // computer's ADMIN entry. Unlike the user path, observer mode makes no exception here.
    if (!authKey.isEmpty() && authKey != file.value(kAdmin, mmsid)) {
        fnMsgBox(msg::kAdminInUse, msg::kUserInfoCaption);
        return {Outcome::Stay, false, true, true, Field::UserId};
    }
    // setStateOff is false, so the database user keys are cleared even in observer mode.
    releaseStaleUsers(file, false);

    g.gsAuthKey = newSessionKey();
    // The administrator's key is kept on this computer only.
    if (!g.observerMode) SessionStore(m_servers.sckiTotal()).clearAdminKey(g.gsMId, mmsid);
    file.setValue(kAdmin, mmsid, g.gsAuthKey);
    file.save();

    // The administrator has no site, takes the company name from the member's ename and uses
    // company code "00".
    g.gbManLogOn = true;
    g.gsScode.clear();
    g.gsSname.clear();
    g.gsSmchk.clear();
    g.gsCard.clear();
    g.gHyunchk = false;
    g.gsCname = g.gsEName;
    g.gsAid = mmsid;
    g.gsUser = uid;
    g.gsEcode = QStringLiteral("00");
    g.gsUname = QStringLiteral("관리자");
    g.gbMenuOk = true;
    m_admin = true;
    return {Outcome::Accepted};
}

}  // namespace pomini::session

#include "session/mem_login.h"

#include <QRandomGenerator>

#include "common/globals.h"
#include "common/msgbox.h"
#include "remote/remote_sql.h"
#include "remote/servers.h"
#include "session/auth_file.h"

namespace pomini::session {

using remote::fbTableOpen;
using remote::pExecSql;
using ui::fnMsgBox;
using ui::globals;

namespace {

const QString kAdmin = QStringLiteral("ADMIN");
const QString kUser = QStringLiteral("USER");
const QString kFind1 = QStringLiteral("dstpFind1");
constexpr int kMemberFailureLimit = 3;

}  // namespace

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

QString MemLogin::newSessionKey() {
    return QString::number(QRandomGenerator::system()->bounded(quint32(1410065408)));
}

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
    const QString mid = typed.mid.trimmed().toUpper();
    remote::Connection& base = m_servers.sckiBase();

    if (!m_servers.connectBase()) {
        fnMsgBox(remote::msgBaseUnreachable());
        return {};
    }
    remote::DataSet set;
    if (fbTableOpen(base, set, kFind1,
                    QStringLiteral("select dbaddress from serverinfo where appdomain = $1"),
                    {base.host()}) &&
        !set.isEmpty()) {
        g.gsBASEDBSERVERIP = set.asString(QStringLiteral("dbaddress"));
    }
    if (fbTableOpen(base, set, kFind1,
                    QStringLiteral("select s.pldbaddress, s.dbaddress from member m, serverinfo s "
                                   "where m.mid = $1 and m.mserver = s.appdomain"),
                    {mid}) &&
        !set.isEmpty()) {
        g.gsPELMODBSERVERIP = set.asString(QStringLiteral("pldbaddress"));
        g.gsMYAPPSERVERIP = set.asString(QStringLiteral("dbaddress"));
    }
    QString mserver;
    QString mchk;
    QString modate;
    if (fbTableOpen(base, set, kFind1,
                    QStringLiteral("select mid, mserver, mchk, modate from member "
                                   "where mid = $1 and mid > '0'"),
                    {mid}) &&
        !set.isEmpty()) {
        mserver = set.asString(QStringLiteral("mserver")).trimmed();
        mchk = set.asString(QStringLiteral("mchk")).trimmed();
        modate = set.asString(QStringLiteral("modate")).trimmed();
    }

    auto memberFailure = [this](const QString& text) {
        ++m_memberFailures;
        if (m_memberFailures >= kMemberFailureLimit) {
            fnMsgBox(msg::kAskCompany);
            return Result{Outcome::Cancel};
        }
        fnMsgBox(text);
        return Result{};
    };
    if (mchk == QLatin1String("0")) {
        fnMsgBox(msg::kSalesMember);
        return {};
    }
    if (mserver.isEmpty()) {
        if (mchk == QLatin1String("1")) {
            fnMsgBox(msg::kOluMember);
            return {};
        }
        Result r = memberFailure(msg::kNotMember);
        r.focus = Field::MemberId;
        return r;
    }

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
    g.gsDate = remote::fsServerDate(m_servers.sckiTotal());

    if (!modate.isEmpty() && modate < g.gsDate) {
        fnMsgBox(msg::withdrawn(m_servers.config().supportTel));
        return {Outcome::Cancel};
    }
    // The member password is checked by the servers (it is never read back):
    // the directory's base server first, then the member's application server.
    bool passwordOk = base.authenticate(mid, typed.mpw);
    if (passwordOk) passwordOk = m_servers.sckiTotal().authenticate(mid, typed.mpw);
    if (!passwordOk) {
        Result r = memberFailure(msg::kWrongMemberPw);
        if (r.outcome == Outcome::Stay) {
            r.clearMemberPassword = true;
            r.focus = Field::MemberPassword;
        }
        return r;
    }
    g.gsMId = mid;
    g.gsSiteLong = QStringLiteral("현    장");
    g.gsSiteShort = QStringLiteral("현장");
    return stage2(typed);
}

bool MemLogin::checkPassword(const QString& sql, const QString& id, const QString& password) {
    remote::DataSet set;
    if (!fbTableOpen(m_servers.sckiTotal(), set, kFind1, sql, {id, password}) || set.isEmpty()) {
        return false;
    }
    // Booleans arrive as "t" / "f".
    return set.asString(QStringLiteral("ok")) == QLatin1String("t");
}

MemLogin::Result MemLogin::stage2(const Typed& typed) {
    auto& g = globals();
    AuthFile file(AuthFile::defaultPath());
    m_userFailures = 0;
    remote::Connection& app = m_servers.sckiTotal();

    if (fbTableOpen(app, m_member, QStringLiteral("dstpOpen1"),
                    QStringLiteral("select m.mid, m.mmsid, m.mauthkey, m.mchk, m.mserver, "
                                   "m.modate, e.ecode, e.ename, e.eowner "
                                   "from member m, enter e "
                                   "where m.mid = $1 and m.mid = e.member_mid and m.mid > '0' "
                                   "order by e.ecode"),
                    {g.gsMId}) &&
        !m_member.isEmpty()) {
        g.gsEowner = m_member.asString(QStringLiteral("eowner"));
        g.gsEName = m_member.asString(QStringLiteral("ename"));
    }
    fbTableOpen(app, m_users, QStringLiteral("dstpOpen2"),
                QStringLiteral("select p.member_mid, p.puid, p.puname, p.pustate, p.puauthkey, "
                               "p.puscode, p.pcomcode, p.pnuse, p.pjuno, s.sname, s.sccode, "
                               "s.scscode, s.syschk, s.smchk, c.comname "
                               "from puser p "
                               "left join site s on s.member_mid = p.member_mid "
                               "and s.scode = p.puscode "
                               "left join company c on c.member_mid = p.member_mid "
                               "and c.comcode = p.pcomcode "
                               "where p.member_mid = $1 order by p.puid"),
                {g.gsMId});
    if (m_users.active()) m_users.setIndexFieldNames(QStringLiteral("puid"));

    const QString uid = typed.uid.trimmed().toUpper();
    if (m_users.active() && !uid.isEmpty() && m_users.locate(QStringLiteral("puid"), {uid})) {
        return userLogin(typed, file);
    }
    return adminLoginStage(typed, file);
}

void MemLogin::releaseStaleUsers(AuthFile& file, bool setStateOff) {
    auto& g = globals();
    const bool observer = g.observerMode;
    for (const QString& listed : file.keys(kUser)) {
        const QString key = file.value(kUser, listed);
        if (!m_users.locate(QStringLiteral("puid"), {listed})) continue;
        if (m_users.asString(QStringLiteral("puauthkey")) != key) continue;
        if (setStateOff) {
            if (!observer) {
                pExecSql(m_servers.sckiTotal(), kFind1,
                         QStringLiteral("update puser set puauthkey = '', pustate = '1' "
                                        "where member_mid = $1 and puid = $2"),
                         {g.gsMId, listed});
            }
        } else {
            pExecSql(m_servers.sckiTotal(), kFind1,
                     QStringLiteral("update puser set puauthkey = '' "
                                    "where member_mid = $1 and puid = $2"),
                     {g.gsMId, listed});
        }
        file.remove(kUser, listed);
    }
}

MemLogin::Result MemLogin::userLogin(const Typed& typed, AuthFile& file) {
    auto& g = globals();
    const QString uid = typed.uid.trimmed().toUpper();
    const QString authKey = m_users.asString(QStringLiteral("puauthkey"));
    if (!authKey.isEmpty() && authKey != file.value(kUser, uid) && !g.observerMode) {
        const QString question = uid + msg::kUserInUse + QStringLiteral("\r\r") + msg::kUserInUse2 +
                                 QStringLiteral("\r\r") + msg::kUserInUse3;
        if (fnMsgBox(question, msg::kUserLoginCaption, QMessageBox::Yes | QMessageBox::No,
                     QMessageBox::Question) != QMessageBox::Yes) {
            return {Outcome::Stay, false, false, false, Field::UserId};
        }
    }
    // Exact comparison on the server (case matters, nothing trimmed).
    if (!checkPassword(QStringLiteral("select pomini_check_user_password($1, $2) as ok"), uid,
                       typed.upw)) {
        ++m_userFailures;
        fnMsgBox(msg::kWrongUserPw, msg::kLoginErrorCaption);
        return {Outcome::Stay, false, false, true, Field::UserPassword};
    }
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

    remote::Connection& app = m_servers.sckiTotal();
    const QString adminKey = file.value(kAdmin, mmsid);
    if (!adminKey.isEmpty() && m_member.asString(QStringLiteral("mauthkey")) == adminKey) {
        if (!g.observerMode) {
            pExecSql(
                app, kFind1,
                QStringLiteral("update member set mauthkey = '' where mid = $1 and mmsid = $2"),
                {g.gsMId, mmsid});
        }
        file.remove(kAdmin, mmsid);
    }
    releaseStaleUsers(file, true);

    g.gsAuthKey = newSessionKey();
    if (!g.observerMode) {
        pExecSql(app, kFind1,
                 QStringLiteral("update puser set puauthkey = $1, pustate = '0' "
                                "where member_mid = $2 and puid = $3"),
                 {g.gsAuthKey, g.gsMId, uid});
    }
    file.setValue(kUser, uid, g.gsAuthKey);
    file.save();

    g.gbManLogOn = false;
    g.gsUser = uid;
    g.gsUname = puname;
    g.gsScode = puscode;
    g.gsCard = syschk;
    g.gsSname = sname;
    g.gsSmchk = smchk;
    g.gsEcode = pcomcode.isEmpty() ? QStringLiteral("00") : pcomcode;
    g.gsCname = comname;
    g.gHyunchk = !puscode.isEmpty();
    g.gsAid = mmsid;

    app.executeBatch(kFind1,
                     {{QStringLiteral("delete from pusermulti "
                                      "where member_mid = $1 and puid = $2"),
                       {g.gsMId, g.gsUser}},
                      {QStringLiteral("insert into pusermulti (member_mid, puid, puauthkey) "
                                      "values ($1, $2, $3)"),
                       {g.gsMId, g.gsUser, g.gsAuthKey}}});
    g.gbJunoView = pjuno == QLatin1String("1");
    g.gbMenuOk = true;
    m_admin = false;
    return {Outcome::Accepted};
}

MemLogin::Result MemLogin::adminLoginStage(const Typed& typed, AuthFile& file) {
    auto& g = globals();
    const QString uid = typed.uid.trimmed().toUpper();
    const QString mmsid =
        m_member.active() ? m_member.asString(QStringLiteral("mmsid")) : QString();
    const bool accepted =
        !uid.isEmpty() && uid == mmsid.trimmed().toUpper() &&
        checkPassword(QStringLiteral("select pomini_check_admin_password($1, $2) as ok"), mmsid,
                      typed.upw);
    if (!accepted) {
        ++m_userFailures;
        fnMsgBox(msg::kWrongIdOrPw, msg::kLoginErrorCaption);
        return {Outcome::Stay, false, true, true, Field::UserId};
    }
    const QString authKey = m_member.asString(QStringLiteral("mauthkey"));
    if (!authKey.isEmpty() && authKey != file.value(kAdmin, mmsid)) {
        fnMsgBox(msg::kAdminInUse, msg::kUserInfoCaption);
        return {Outcome::Stay, false, true, true, Field::UserId};
    }
    releaseStaleUsers(file, false);

    g.gsAuthKey = newSessionKey();
    if (!g.observerMode) {
        // The administrator's key is kept on this computer only.
        pExecSql(m_servers.sckiTotal(), kFind1,
                 QStringLiteral("update member set mauthkey = '' where mid = $1 and mmsid = $2"),
                 {g.gsMId, mmsid});
    }
    file.setValue(kAdmin, mmsid, g.gsAuthKey);
    file.save();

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

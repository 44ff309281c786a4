#include "session/session_store.h"

#include "remote/remote_sql.h"

namespace pomini::session {
namespace {

const QString kFind1 = QStringLiteral("dstpFind1");

}  // namespace

bool SessionStore::openMember(remote::DataSet& set, const QString& mid) {
    return remote::fbTableOpen(
        m_connection, set, QStringLiteral("dstpOpen1"),
        QStringLiteral("select m.mid, m.mmsid, m.mauthkey, m.mchk, m.mserver, "
                       "m.modate, e.ecode, e.ename, e.eowner "
                       "from member m, enter e "
                       "where m.mid = $1 and m.mid = e.member_mid and m.mid > '0' "
                       "order by e.ecode"),
        {mid});
}

bool SessionStore::openUsers(remote::DataSet& set, const QString& mid) {
    return remote::fbTableOpen(
        m_connection, set, QStringLiteral("dstpOpen2"),
        QStringLiteral("select p.member_mid, p.puid, p.puname, p.pustate, p.puauthkey, "
                       "p.puscode, p.pcomcode, p.pnuse, p.pjuno, s.sname, s.sccode, "
                       "s.scscode, s.syschk, s.smchk, c.comname "
                       "from puser p "
                       "left join site s on s.member_mid = p.member_mid "
                       "and s.scode = p.puscode "
                       "left join company c on c.member_mid = p.member_mid "
                       "and c.comcode = p.pcomcode "
                       "where p.member_mid = $1 order by p.puid"),
        {mid});
}

void SessionStore::clearAdminKey(const QString& mid, const QString& mmsid) {
    remote::pExecSql(
        m_connection, kFind1,
        QStringLiteral("update member set mauthkey = '' where mid = $1 and mmsid = $2"),
        {mid, mmsid});
}

void SessionStore::clearAdminKey(const QString& mid) {
    remote::pExecSql(m_connection, kFind1,
                     QStringLiteral("update member set mauthkey = '' where mid = $1"), {mid});
}

void SessionStore::clearUserKey(const QString& mid, const QString& puid, bool signedOff) {
    remote::pExecSql(m_connection, kFind1,
                     signedOff ? QStringLiteral("update puser set puauthkey = '', pustate = '1' "
                                                "where member_mid = $1 and puid = $2")
                               : QStringLiteral("update puser set puauthkey = '' "
                                                "where member_mid = $1 and puid = $2"),
                     {mid, puid});
}

void SessionStore::setUserKey(const QString& mid, const QString& puid, const QString& key) {
    remote::pExecSql(m_connection, kFind1,
                     QStringLiteral("update puser set puauthkey = $1, pustate = '0' "
                                    "where member_mid = $2 and puid = $3"),
                     {key, mid, puid});
}

void SessionStore::releaseUser(const QString& mid, const QString& key, const QString& puid) {
    remote::pExecSql(m_connection, kFind1,
                     QStringLiteral("update puser set puauthkey = '', pustate = '1' "
                                    "where member_mid = $1 and puauthkey = $2 and puid = $3"),
                     {mid, key, puid});
}

void SessionStore::recordUserSession(const QString& mid, const QString& puid, const QString& key) {
    m_connection.executeBatch(
        kFind1, {{QStringLiteral("delete from pusermulti where member_mid = $1 and puid = $2"),
                  {mid, puid}},
                 {QStringLiteral("insert into pusermulti (member_mid, puid, puauthkey) "
                                 "values ($1, $2, $3)"),
                  {mid, puid, key}}});
}

std::optional<QString> SessionStore::userSessionKey(const QString& mid, const QString& puid) {
    remote::DataSet set;
    if (!remote::fbTableOpen(m_connection, set, QStringLiteral("dstpFind2"),
                             QStringLiteral("select puauthkey from pusermulti "
                                            "where member_mid = $1 and puid = $2"),
                             {mid, puid}) ||
        set.isEmpty()) {
        return std::nullopt;
    }
    return set.asString(QStringLiteral("puauthkey"));
}

}  // namespace pomini::session

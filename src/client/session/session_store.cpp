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

// The keys are the database's to write (pomini_set_session_key and
// pomini_release_session_key): for the session's own person, or a key this
// computer holds. `mid` is the session's member; the database takes it from
// the session itself.
void SessionStore::clearAdminKey(const QString& mid, const QString& mmsid, const QString& key) {
    Q_UNUSED(mid);
    remote::pExecSql(m_connection, kFind1,
                     QStringLiteral("select pomini_release_session_key('A', $1, $2, false)"),
                     {mmsid, key});
}

void SessionStore::clearAdminKey(const QString& mid) {
    remote::pExecSql(m_connection, kFind1,
                     QStringLiteral("select pomini_release_session_key('A', m.mmsid, '', false) "
                                    "from member m where m.mid = $1"),
                     {mid});
}

void SessionStore::clearUserKey(const QString& mid, const QString& puid, bool signedOff,
                                const QString& key) {
    Q_UNUSED(mid);
    remote::pExecSql(m_connection, kFind1,
                     QStringLiteral("select pomini_release_session_key('U', $1, $2, $3::boolean)"),
                     {puid, key, signedOff});
}

void SessionStore::setUserKey(const QString& mid, const QString& puid, const QString& key) {
    Q_UNUSED(mid);
    Q_UNUSED(puid);
    remote::pExecSql(m_connection, kFind1, QStringLiteral("select pomini_set_session_key($1)"),
                     {key});
}

void SessionStore::releaseUser(const QString& mid, const QString& key, const QString& puid) {
    Q_UNUSED(mid);
    if (key.isEmpty()) return;  // an empty key would release whatever the user holds
    remote::pExecSql(m_connection, kFind1,
                     QStringLiteral("select pomini_release_session_key('U', $1, $2, true)"),
                     {puid, key});
}

void SessionStore::recordUserSession(const QString& mid, const QString& puid, const QString& key) {
    Q_UNUSED(mid);
    Q_UNUSED(puid);
    remote::pExecSql(m_connection, kFind1, QStringLiteral("select pomini_record_session($1)"),
                     {key});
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

/*
 * Wraps the login's named queries and the SQL functions that set, release and record session keys
 * on one connection. Each write is one select of a server-side function, run under the kFind1
 * dataset name. Keys and user IDs go in as bound parameters, and remote errors propagate to the
 * caller.
 */
#include "session/session_store.h"

#include "remote/remote_sql.h"

namespace pomini::session {
namespace {

// One dataset name, shared by every session write below.
const QString kFind1 = QStringLiteral("dstpFind1");

}  // namespace

bool SessionStore::openMember(remote::DataSet& set) {
    return remote::fbNamedOpen(m_connection, set, QStringLiteral("dstpOpen1"),
                               QStringLiteral("login_member"), {});
}

bool SessionStore::openUser(remote::DataSet& set, const QString& puid) {
    return remote::fbNamedOpen(m_connection, set, QStringLiteral("dstpOpen2"),
                               QStringLiteral("login_user"), {puid});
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

// Logout form: the administrator ID comes from the member row for `mid`, and the empty key
// releases whatever key that administrator holds.
void SessionStore::clearAdminKey(const QString& mid) {
    remote::pExecSql(m_connection, kFind1,
                     QStringLiteral("select pomini_release_session_key('A', m.mmsid, '', false) "
                                    "from member m where m.mid = $1"),
                     {mid});
}

void SessionStore::clearUserKey(const QString& mid, const QString& puid, bool signedOff,
                                const QString& key) {
    Q_UNUSED(mid);
    // signedOff is sent as a parameter and cast to boolean in the SQL.
    remote::pExecSql(m_connection, kFind1,
                     QStringLiteral("select pomini_release_session_key('U', $1, $2, $3::boolean)"),
                     {puid, key, signedOff});
}

void SessionStore::setUserKey(const QString& mid, const QString& puid, const QString& key) {
    Q_UNUSED(mid);
    Q_UNUSED(puid);
    // Only the key is sent; the database applies it to the session's own user.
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
    // A failed open and a missing row both give nullopt, so the caller cannot tell the two apart.
    if (!remote::fbTableOpen(m_connection, set, QStringLiteral("dstpFind2"),
                             QStringLiteral("select puauthkey from pusermulti "
                                            "where member_mid = $1 and puid = $2"),
                             {mid, puid}) ||
        set.isEmpty()) {
        return std::nullopt;
    }
    // Returned untrimmed; SessionWatch::check trims it before comparing.
    return set.asString(QStringLiteral("puauthkey"));
}

}  // namespace pomini::session

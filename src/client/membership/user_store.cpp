/*
 * Holds the SQL for the program users of one member on one connection. The listing opens a data
 * set and the existence check reads one. Insert, update and remove execute statements whose remote
 * errors pass to the caller. Update builds its statement piece by piece, so a password is written
 * and the session key released only when asked for.
 */
#include "membership/user_store.h"

#include "remote/remote_sql.h"

namespace pomini::membership {
namespace {

const QString kProvider = QStringLiteral("dstpFind1");

// The stored password (a hash) stays on the server: the list carries a mask in
// its place, and whether a session key is set rather than the key.
const QString kListSql = QStringLiteral(
    "select p.member_mid, p.puid, "
    "case when p.pupw_set then '**********' else '' end as pupw, "
    "p.puname, p.pustate, "
    "case when coalesce(trim(p.puauthkey), '') = '' then '' else '1' end as loginkey, "
    "p.puscode, p.pcomcode, p.pnuse, p.ptemail, p.pthp, p.program_prgcode, "
    "coalesce(s.sname, '')::varchar(40) as sname, "
    "(case when p.pnuse = '0' then '사용' else '미사용' end)::varchar(6) as calnm "
    "from puser p left join site s on s.member_mid = p.member_mid and s.scode = p.puscode "
    "where p.member_mid = $1 order by p.puid");

}  // namespace

// Uses the "dstpOpen1" provider rather than kProvider, and binds the member ID as $1.
bool UserStore::openList(remote::DataSet& set, const QString& mid) {
    return remote::fbTableOpen(m_connection, set, QStringLiteral("dstpOpen1"), kListSql, {mid});
}

bool UserStore::exists(const QString& mid, const QString& puid) {
    remote::DataSet same;
    // A failed query and an empty result both give false, so a caller cannot tell an error from
    // absence here.
    return remote::fbTableOpen(
               m_connection, same, kProvider,
               QStringLiteral("select puid from puser where member_mid = $1 and puid = $2"),
               {mid, puid}) &&
           !same.isEmpty();
}

void UserStore::insert(const QString& mid, const QString& puid, const UserValues& v) {
    // A new user starts with pustate '1', pnuse '0' and an empty session key; the other flags are
    // fixed literals and only the seven bound values come from the caller.
    remote::pExecSql(
        m_connection, kProvider,
        QStringLiteral("insert into puser (program_prgcode, member_mid, puid, pupw, puname, "
                       "pustate, puauthkey, puscode, puip, pbuse, pcuse, pause, ppuse, pnuse, "
                       "peuse, enddate, pcomcode, puppw, ptemail, pthp) values ('', $1, $2, $3, "
                       "$4, '1', '', $5, '', '1', '1', '1', '1', '0', '1', '', '00', '', $6, $7)"),
        {mid, puid, v.pupw, v.puname, v.puscode, v.ptemail, v.pthp});
}

void UserStore::update(const QString& mid, const QString& puid, const UserValues& v) {
    remote::Params params{v.puname, v.puscode, v.ptemail, v.pthp};
    QString sql = QStringLiteral(
        "update puser set puname = $1, puscode = $2, pnuse = '0', ptemail = $3, pthp = $4");
    sql += v.loginInUse ? QStringLiteral(", pustate = '0'") : QStringLiteral(", pustate = '1'");
    // Placeholder numbers follow the parameter count: with a password, pupw is $5 and the key
    // columns are $6 and $7; without one, mid is $5 and puid is $6.
    if (!v.pupw.isEmpty()) {
        params << v.pupw;
        sql += QStringLiteral(", pupw = $%1").arg(params.size());
    }
    params << mid << puid;
    sql += QStringLiteral(" where member_mid = $%1 and puid = $%2")
               .arg(params.size() - 1)
               .arg(params.size());
    remote::pExecSql(m_connection, kProvider, sql, params);
    // The user's sign-in key is the database's to clear (the administrator
    // releases any user's).
    if (!v.loginInUse) {
        // Runs only when login is set to not in use, after the update, releasing the user's
        // session key through the database function.
        remote::pExecSql(m_connection, kProvider,
                         QStringLiteral("select pomini_release_session_key('U', $1, '', true)"),
                         {puid});
    }
}

void UserStore::remove(const QString& mid, const QString& puid) {
    remote::pExecSql(m_connection, kProvider,
                     QStringLiteral("delete from puser where member_mid = $1 and puid = $2"),
                     {mid, puid});
}

}  // namespace pomini::membership

/*
 * Reads a member's notices from usernotice and marks them as read. waitingCount and openWaiting
 * select notices addressed to the member, still unread, not ended before the date, and meant for
 * the given user or for everyone ("*"). confirm marks one notice read and confirmAll marks the
 * listed ones. The shared conditions live in kAddressed and kListed, so the list and the bulk
 * update select alike, while the count leaves out the department filter. In every query $1 is the
 * member, $2 the user and $3 the date.
 */
#include "session/notice_store.h"

#include "remote/remote_sql.h"

namespace pomini::session {
namespace {

const QString kFind3 = QStringLiteral("dstpFind3");

// Notices addressed to the member: sent inside it, or by another member to it.
const QString kAddressed = QStringLiteral(
    "((u.mid = $1 and u.tmid = $1) or (u.tmid = $1 and u.mid <> u.tmid)) "
    "and (coalesce(u.edate, '') = '' or u.edate >= $3) and u.viewchk = '0' ");

// Labour notices and general ones (no department).
const QString kListed =
    QStringLiteral("and u.fid in ($2, '*') and coalesce(u.pgubn, '') in ('', 'N') ");

}  // namespace

// Returns 0 when the open fails or yields no row.
int NoticeStore::waitingCount(const QString& mid, const QString& user, const QString& date) {
    remote::DataSet set;
    const QString sql = QStringLiteral("select count(*) as cnt from usernotice u where ") +
                        kAddressed + QStringLiteral("and u.fid in ($2, '*')");
    if (!remote::fbTableOpen(m_connection, set, QStringLiteral("dstpFind1"), sql,
                             {mid, user, date}) ||
        set.isEmpty()) {
        return 0;
    }
    return static_cast<int>(set.asInteger(QStringLiteral("cnt")));
}

// The sender is the member itself for its own notices, otherwise the sending user. The sender's
// name comes from the member's enter row with the lowest ecode or from the puser name. Newest
// first.
bool NoticeStore::openWaiting(remote::DataSet& set, const QString& mid, const QString& user,
                              const QString& date) {
    const QString sql =
        QStringLiteral(
            "select u.sdate, "
            "case when u.mid = $1 then u.mid else u.sid end as sendid, "
            "case when u.mid = $1 then (select e.ename from enter e where e.member_mid = u.mid "
            "order by e.ecode limit 1) else p.puname end as sendname, "
            "case when u.viewchk = '0' then '확인X' else '확인O' end as viewtext, "
            "case u.pgubn when 'N' then '노무' when 'G' then '공무' when 'C' then '자재' "
            "when 'B' then '내역' else '' end as gubn, "
            "u.mid, u.sid, u.no, u.fid, u.viewchk, u.userdesc "
            "from usernotice u left join puser p on p.member_mid = $1 and p.puid = u.sid "
            "where ") +
        kAddressed + kListed + QStringLiteral("order by u.sdate desc");
    return remote::fbTableOpen(m_connection, set, kFind3, sql, {mid, user, date});
}

void NoticeStore::confirm(const NoticeKey& key) {
    remote::pExecSql(m_connection, kFind3,
                     QStringLiteral("update usernotice set viewchk = '1' where mid = $1 "
                                    "and sid = $2 and sdate = $3 and no = $4 and fid = $5"),
                     {key.mid, key.sid, key.sdate, key.no, key.fid});
}

// Only notices sent up to the date are marked, and the commit is sent as a separate statement.
void NoticeStore::confirmAll(const QString& mid, const QString& user, const QString& date) {
    remote::pExecSql(m_connection, kFind3,
                     QStringLiteral("update usernotice set viewchk = '1' "
                                    "where (mid, sid, sdate, no, fid) in (select u.mid, u.sid, "
                                    "u.sdate, u.no, u.fid from usernotice u where ") +
                         kAddressed + kListed + QStringLiteral("and u.sdate <= $3)"),
                     {mid, user, date});
    remote::pExecSql(m_connection, kFind3, QStringLiteral("commit"));
}

// Returns JSON array text with one [prgcode, date, no, end date] entry per mark. It returns "[]"
// when there is no row or no marks. DirectoryStore::openOperatorNotices takes this text as
// `hidden`.
QString NoticeStore::operatorNoticeMarks(const QString& date) {
    const remote::QueryResult r = m_connection.open(
        QStringLiteral("dstpFind1"),
        QStringLiteral("select coalesce(jsonb_agg(jsonb_build_array(program_prgcode, ntdate, "
                       "ntno, ntedate)), '[]')::text from pomini_notice_marks($1)"),
        {date});
    return r.rows.empty() ? QStringLiteral("[]") : r.rows.front().at(0).toString();
}

}  // namespace pomini::session

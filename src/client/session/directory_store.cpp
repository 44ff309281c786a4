/*
 * Answers the login-time directory questions from the base server: which server serves a domain, a
 * member's servers and entry state, the operator notices still to show, unpaid fees, and a usage
 * log record. The lookups return nullopt when the query fails or finds no row. The set openers
 * return the open result and fill the caller's set. Everything uses the dstpFind1 provider except
 * the log insert.
 */
#include "session/directory_store.h"

#include "remote/remote_sql.h"

namespace pomini::session {
namespace {

const QString kFind1 = QStringLiteral("dstpFind1");

}  // namespace

std::optional<QString> DirectoryStore::serverDbAddress(const QString& appdomain) {
    remote::DataSet set;
    // Asked before login: named queries of the base server.
    if (!remote::fbNamedOpen(m_connection, set, kFind1, QStringLiteral("server_address"),
                             {appdomain}) ||
        set.isEmpty()) {
        return std::nullopt;
    }
    // The address comes from the row the set stands on after the open; any further rows are
    // ignored.
    return set.asString(QStringLiteral("dbaddress"));
}

std::optional<MemberServers> DirectoryStore::memberServers(const QString& mid) {
    remote::DataSet set;
    if (!remote::fbNamedOpen(m_connection, set, kFind1, QStringLiteral("member_servers"), {mid}) ||
        set.isEmpty()) {
        return std::nullopt;
    }
    return MemberServers{set.asString(QStringLiteral("pldbaddress")),
                         set.asString(QStringLiteral("dbaddress"))};
}

std::optional<MemberEntry> DirectoryStore::memberEntry(const QString& mid) {
    remote::DataSet set;
    if (!remote::fbNamedOpen(m_connection, set, kFind1, QStringLiteral("member_entry"), {mid}) ||
        set.isEmpty()) {
        return std::nullopt;
    }
    // The entry fields are trimmed, so padded server values compare cleanly.
    return MemberEntry{set.asString(QStringLiteral("mserver")).trimmed(),
                       set.asString(QStringLiteral("mchk")).trimmed(),
                       set.asString(QStringLiteral("modate")).trimmed()};
}

bool DirectoryStore::openOperatorNotices(remote::DataSet& set, const QString& date,
                                         const QString& hidden) {
    // $2 must be JSON text: an array of four-element arrays holding program code, date, number and
    // end date. Any notice matching all four as text is left out, so "[]" hides nothing. Notices
    // are listed by date ascending, and by number descending within a date.
    const QString sql = QStringLiteral(
        "select n.ntdate, n.ntno, n.ntdesc, n.ntdesc1 from notice n "
        "where n.ntedate >= $1 and n.program_prgcode in ('00', '20') "
        "and coalesce(n.ntupgrade, '') in ('', '1', '2', '3') "
        "and not exists (select 1 from jsonb_array_elements($2::text::jsonb) h "
        "where h ->> 0 = n.program_prgcode and h ->> 1 = n.ntdate "
        "and h ->> 2 = n.ntno and h ->> 3 = n.ntedate) "
        "order by n.ntdate, n.ntno desc");
    return remote::fbTableOpen(m_connection, set, kFind1, sql, {date, hidden});
}

bool DirectoryStore::openUnpaidFees(remote::DataSet& set, const QString& mid,
                                    const QString& fromMonth) {
    // A fee is listed only when it has content and no check date; a null and an empty check date
    // count alike.
    return remote::fbTableOpen(m_connection, set, kFind1,
                               QStringLiteral("select innal, incontents from arvnotice "
                                              "where member_mid = $1 and innal >= $2 "
                                              "and coalesce(incontents, '') <> '' "
                                              "and coalesce(inchknal, '') = '' order by innal"),
                               {mid, fromMonth});
}

void DirectoryStore::logUsage(const QString& logdate, const QString& mid, const QString& uid,
                              const UsageValues& v) {
    // The result set is local and discarded. The log time comes from the server's
    // CURRENT_TIMESTAMP, not the client clock.
    remote::DataSet cdstIPCheck;
    remote::pExecSql(m_connection, cdstIPCheck, QStringLiteral("dstpFind2"),
                     QStringLiteral("insert into logdataip (logdate, logmid, loguid, logip, "
                                    "logexip, logmacaddr, logcomname, lgcomment, logworkgroup, "
                                    "logtime) values ($1, $2, $3, $4, $5, $6, $7, $8, $9, "
                                    "CURRENT_TIMESTAMP)"),
                     {logdate, mid, uid, v.logip, v.logexip, v.logmacaddr, v.logcomname,
                      v.lgcomment, v.logworkgroup});
}

}  // namespace pomini::session

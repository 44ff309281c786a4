/*
 * Builds the SQL for the personal monthly screens and runs it through the remote connection into
 * the caller's data sets. Worker lists and the registered photo go through the dstpFind1 provider;
 * a worker's days, with or without photos, go through dstpOpen3. Every value is passed as a
 * positional parameter; only fixed SQL pieces, such as the filter clauses and the hour:minute
 * expression, are spliced into the text. Each method works on its own, so callers may use them in
 * any order.
 */
#include "monthly/personal_store.h"

#include "remote/remote_sql.h"

namespace pomini::monthly {
namespace {

const QString kFindProvider = QStringLiteral("dstpFind1");
const QString kDayProvider = QStringLiteral("dstpOpen3");

}  // namespace

// floor and coalesce turn a null or fractional minute count into a whole number before it is
// split. For example, 125.7 becomes 125, then 125 / 60 = 2 and mod 5 gives "2:05". A null gives
// "0:00", and 6000 gives "100:00" because the hours are never wrapped.
QString hourMinuteSql(const QString& minutes) {
    const QString m = QStringLiteral("floor(coalesce(%1, 0))::bigint").arg(minutes);
    return QStringLiteral("(%1 / 60)::text || ':' || lpad(mod(%1, 60)::text, 2, '0')").arg(m);
}

void PersonalStore::openWorkers(remote::DataSet& set, const QString& mid, const QString& ecode,
                                WorkerFilter filter, const QString& onlyScode, WorkerOrder order) {
    remote::Params params{mid, ecode};
    QString sql = QStringLiteral(
        "select l.lname, l.ljuno, l.lscode, s.sname from labor l "
        "left join site s on s.member_mid = l.member_mid and s.scode = l.lscode "
        "where l.member_mid = $1 and l.lcomcode = $2");
    // InProgress counts a null, empty or single-blank laboruse as open. Closed takes only '1'. All
    // adds no clause.
    if (filter == WorkerFilter::InProgress) {
        sql += QStringLiteral(" and coalesce(l.laboruse, '') in ('', ' ')");
    } else if (filter == WorkerFilter::Closed) {
        sql += QStringLiteral(" and l.laboruse = '1'");
    }
    // The site parameter is numbered by the list's size after the append, so with mid and ecode
    // already bound it becomes $3.
    if (!onlyScode.isEmpty()) {
        params << onlyScode;
        sql += QStringLiteral(" and l.lscode = $%1").arg(params.size());
    }
    sql += order == WorkerOrder::ByName ? QStringLiteral(" order by l.lname, l.ljuno")
                                        : QStringLiteral(" order by l.ljuno");
    remote::pTableOpen(m_connection, set, kFindProvider, sql, params);
}

void PersonalStore::openTimes(remote::DataSet& set, const QString& mid, const QString& ecode,
                              const QString& juno, const QString& from, const QString& to) {
    // The inner join on labor drops arrivals that have no worker record. The departure is
    // left-joined on the same day, so a day without one still appears with null out times.
    const QString sql =
        QStringLiteral(
            "select i.pliwdnal, i.pliwdscode, l.lname, s.sname, su.suname, c.cname, o.oname, "
            "i.pliwdintime, i.pliwdintimedir, o2.plowdouttime, o2.plowdouttimedir, "
            "%1 as pliwdworkmin "
            "from pliworkday i "
            "join labor l on l.member_mid = i.member_mid and l.lcomcode = i.pliwdcomcode "
            "and l.ljuno = i.pliwdjuno "
            "left join ploworkday o2 on o2.member_mid = i.member_mid "
            "and o2.plowdcomcode = i.pliwdcomcode and o2.plowdjuno = i.pliwdjuno "
            "and o2.plowdnal = i.pliwdnal "
            "left join site s on s.member_mid = i.member_mid and s.scode = i.pliwdscode "
            "left join subconst su on su.site_member_mid = i.member_mid "
            "and su.site_scode = i.pliwdscode and su.sucode = i.pliwdsucode "
            "left join customer c on c.member_mid = i.member_mid and c.ccode = i.pliwdccode "
            "left join occtype o on o.member_mid = i.member_mid and o.ocode = i.pliwdocode "
            "where i.member_mid = $1 and i.pliwdcomcode = $2 and i.pliwdnal between $3 and $4 "
            "and i.pliwdjuno = $5 order by i.pliwdnal, i.pliwdscode")
            .arg(hourMinuteSql(QStringLiteral("i.pliwdworkmin")));
    remote::pTableOpen(m_connection, set, kDayProvider, sql, {mid, ecode, from, to, juno});
}

void PersonalStore::openPhotoMonth(remote::DataSet& set, const QString& mid, const QString& ecode,
                                   const QString& juno, const QString& yyyymm) {
    const QString sql = QStringLiteral(
        "select i.member_mid, i.pliwdcomcode, i.pliwdnal, i.pliwdjuno, i.pliwdscode, "
        "i.pliwdsucode, i.pliwdccode, i.pliwdocode, i.pliwdintime, i.pliwdinpic, "
        "o.plowdouttime, o.plowdoutpic "
        "from pliworkday i "
        "left join ploworkday o on o.member_mid = i.member_mid "
        "and o.plowdcomcode = i.pliwdcomcode and o.plowdjuno = i.pliwdjuno "
        "and o.plowdnal = i.pliwdnal "
        "where i.member_mid = $1 and i.pliwdcomcode = $2 "
        "and i.pliwdnal between $3 and $4 and i.pliwdjuno = $5 "
        "order by i.pliwdnal, i.pliwdscode");
    // The month is covered as text from day 01 to day 31. No date is built, so shorter months need
    // no special case.
    remote::pTableOpen(m_connection, set, kDayProvider, sql,
                       {mid, ecode, yyyymm + QStringLiteral("01"),
                                yyyymm + QStringLiteral("31"), juno});
}

QByteArray PersonalStore::registeredPhoto(const QString& mid, const QString& ecode,
                                          const QString& juno) {
    const remote::QueryResult r = m_connection.open(
        kFindProvider,
        QStringLiteral("select lpphoto from laborphoto where member_mid = $1 and lpcomcode = $2 "
                       "and lpjuno = $3"),
        {mid, ecode, juno});
    // A missing row, an empty row or a null column all give empty bytes, which the header
    // documents as "no photo".
    if (r.rows.empty() || r.rows[0].empty() || r.rows[0][0].isNull()) return {};
    return r.rows[0][0].toByteArray();
}

}  // namespace pomini::monthly

/*
 * Reads and writes the remark of one member, company, date and site in plwork. open makes an empty
 * row when none exists and returns the remark. save upserts the text.
 */
#include "daily/day_remark_store.h"

namespace pomini::daily {
namespace {

const QString kProvider = QStringLiteral("dstpOpen3");

}  // namespace

QString DayRemarkStore::open(const QString& mid, const QString& comcode, const QString& date,
                             const QString& scode) {
    // The new row is not visible to the same statement's select: the union
    // covers it.
    const remote::QueryResult r = m_connection.open(
        kProvider,
        QStringLiteral(
            "with made as (insert into plwork (member_mid, plwcomcode, plwnal, plwscode) "
            "values ($1, $2, $3, $4) on conflict do nothing returning plwbigo) "
            "select plwbigo from made union all select plwbigo from plwork "
            "where member_mid = $1 and plwcomcode = $2 and plwnal = $3 and plwscode = $4"),
        {mid, comcode, date, scode});
    // No row gives an empty string.
    return r.rows.empty() ? QString() : r.rows[0][0].toString();
}

void DayRemarkStore::save(const QString& mid, const QString& comcode, const QString& date,
                          const QString& scode, const QString& text) {
    // The conflict target is the same four columns open inserts, so a save after open updates that
    // row.
    m_connection.execute(
        QStringLiteral("dstpFind1"),
        QStringLiteral("insert into plwork (member_mid, plwcomcode, plwnal, plwscode, plwbigo) "
                       "values ($1, $2, $3, $4, $5) on conflict (member_mid, plwcomcode, plwnal, "
                       "plwscode) do update set plwbigo = excluded.plwbigo"),
        {mid, comcode, date, scode, text});
}

}  // namespace pomini::daily

#include "monthly/month_sheet_store.h"

#include <QStringList>

#include "remote/remote_sql.h"

namespace pomini::monthly {
namespace {

const QString kProvider = QStringLiteral("dstpOpen1");

// The month's arrivals at the site, each with the worker's departure of the
// same day (departures without an arrival there are not shown), gathered per
// worker group into arrays that run in the same row order, the days ("01" …)
// in `dd` and the times already as "HH24:MI".  A group holds at most one
// arrival a day (the arrival key is member, company, date, worker and site),
// so a day's values need no further reduction.  The groups are those of the
// sheet: a worker whose remark or arrival number differs between days is
// listed once for each; the worker's name is looked up once per group.  The
// month's departures are read once and hashed: probing them by key for every
// arrival costs several times more under the member's row policies.
const QString kSheetHead = QStringLiteral(
    "with o as materialized ("
    "select plowdnal, plowdjuno, plowdouttime, plowdouttimedir from ploworkday "
    "where member_mid = $1 and plowdcomcode = $2 and plowdnal between $4 and $5), "
    "g as ("
    "select b.pliwdjuno, b.pliwdccode, b.pliwdocode, "
    "array_agg(right(b.pliwdnal, 2)) as dd, "
    "array_agg(left(b.pliwdintime::time::text, 5)) as tin, "
    "array_agg(left(o.plowdouttime::time::text, 5)) as tout, "
    "array_agg(case when b.pliwdintimedir is null then '0' else '1' end) as cin, "
    "array_agg(case when o.plowdouttimedir is null then '0' else '1' end) as cout "
    "from pliworkday b "
    "left join o on o.plowdnal = b.pliwdnal and o.plowdjuno = b.pliwdjuno "
    "where b.member_mid = $1 and b.pliwdcomcode = $2 and b.pliwdscode = $3 "
    "and b.pliwdnal between $4 and $5 "
    "group by b.pliwdjuno, b.pliwdsucode, b.pliwdccode, b.pliwdocode, b.pliwdbigo, "
    "b.pliwdinno) "
    "select l.lname, g.pliwdjuno, c.cname, t.oname");

// Each group's place of day 1…31 in its arrays, found once (null without an
// arrival that day); codes without a subcontractor or trade row keep the
// worker on the sheet.
const QString kSheetTail = QStringLiteral(
    " from g join labor l on l.member_mid = $1 and l.lcomcode = $2 and l.ljuno = g.pliwdjuno "
    "cross join lateral (select array_agg(array_position(g.dd, lpad(s::text, 2, '0')) "
    "order by s) as i from generate_series(1, 31) s) x "
    "left join customer c on c.member_mid = $1 and c.ccode = g.pliwdccode "
    "left join occtype t on t.member_mid = $1 and t.ocode = g.pliwdocode ");

const QString kCountsSql = QStringLiteral(
    "select b.pliwdnal, count(b.pliwdjuno) as tcnt, count(b.pliwdintime) as incnt, "
    "count(o.plowdouttime) as outcnt "
    "from pliworkday b "
    "left join ploworkday o on o.member_mid = b.member_mid and o.plowdcomcode = b.pliwdcomcode "
    "and o.plowdnal = b.pliwdnal and o.plowdjuno = b.pliwdjuno "
    "and o.plowdnal between $4 and $5 "
    "where b.member_mid = $1 and b.pliwdcomcode = $2 and b.pliwdscode = $3 "
    "and b.pliwdnal between $4 and $5 "
    "group by b.member_mid, b.pliwdnal order by b.pliwdnal");

}  // namespace

QString monthSheetSql(SheetOrder order) {
    QStringList columns;
    auto at = [](const char* array, int d) {
        return QStringLiteral("g.%1[x.i[%2]]").arg(QLatin1String(array)).arg(d);
    };
    for (int d = 1; d <= 31; ++d) {
        columns << QStringLiteral("%1 as in%2").arg(at("tin", d)).arg(d);
    }
    for (int d = 1; d <= 31; ++d) {
        columns << QStringLiteral("%1 as out%2").arg(at("tout", d)).arg(d);
    }
    const char* const flags[][2] = {{"cin", "inchg"}, {"cout", "outchg"}};
    for (const auto& f : flags) {
        for (int d = 1; d <= 31; ++d) {
            columns << QStringLiteral("%1 as %2%3").arg(at(f[0], d), QLatin1String(f[1])).arg(d);
        }
    }
    return kSheetHead + QStringLiteral(", ") + columns.join(QStringLiteral(", ")) + kSheetTail +
           (order == SheetOrder::ByNumber ? QStringLiteral("order by g.pliwdjuno, l.lname")
                                          : QStringLiteral("order by l.lname, g.pliwdjuno"));
}

remote::Params monthSheetParams(const QString& mid, const QString& ecode, const QString& scode,
                                const QString& yyyymm) {
    return {mid, ecode, scode, yyyymm + QStringLiteral("01"), yyyymm + QStringLiteral("31")};
}

bool MonthSheetStore::openSheet(remote::DataSet& set, const QString& mid, const QString& ecode,
                                const QString& scode, const QString& yyyymm, SheetOrder order) {
    return remote::fbTableOpen(m_connection, set, kProvider, monthSheetSql(order),
                               monthSheetParams(mid, ecode, scode, yyyymm));
}

bool MonthSheetStore::openDayCounts(remote::DataSet& set, const QString& mid, const QString& ecode,
                                    const QString& scode, const QString& yyyymm) {
    return remote::fbTableOpen(m_connection, set, kProvider, kCountsSql,
                               monthSheetParams(mid, ecode, scode, yyyymm));
}

}  // namespace pomini::monthly

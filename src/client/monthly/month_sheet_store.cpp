#include "monthly/month_sheet_store.h"

#include <QStringList>

#include "remote/remote_sql.h"

namespace pomini::monthly {
namespace {

const QString kProvider = QStringLiteral("dstpOpen1");

// The month's arrivals at the site, each with the worker's departure of the
// same day (departures without an arrival there are not shown), gathered per
// worker group into arrays that run in the same row order, the days ("01" …)
// in `dd`.  A group holds at most one arrival a day (the arrival key is
// member, company, date, worker and site), so a day's values need no further
// reduction.  The groups are those of the sheet: a worker whose remark or
// arrival number differs between days is listed once for each.  The name,
// card and start date hang on the worker's key, so they need no grouping.
const QString kSheetHead = QStringLiteral(
    "with g as ("
    "select l.lname, b.pliwdjuno, b.pliwdccode, b.pliwdocode, "
    "array_agg(right(b.pliwdnal, 2)) as dd, "
    "array_agg(b.pliwdintime) as tin, array_agg(o.plowdouttime) as tout, "
    "array_agg(b.pliwdintimedir is not null) as cin, "
    "array_agg(o.plowdouttimedir is not null) as cout "
    "from pliworkday b "
    "join labor l on l.member_mid = b.member_mid and l.lcomcode = b.pliwdcomcode "
    "and l.ljuno = b.pliwdjuno "
    "left join ploworkday o on o.member_mid = b.member_mid and o.plowdcomcode = b.pliwdcomcode "
    "and o.plowdnal = b.pliwdnal and o.plowdjuno = b.pliwdjuno "
    "where b.member_mid = $1 and b.pliwdcomcode = $2 and b.pliwdscode = $3 "
    "and b.pliwdnal between $4 and $5 "
    "group by l.member_mid, l.lcomcode, l.ljuno, b.pliwdjuno, b.pliwdscode, b.pliwdsucode, "
    "b.pliwdccode, b.pliwdocode, b.pliwdbigo, b.pliwdinno) "
    "select g.lname, g.pliwdjuno, c.cname, t.oname");

// Codes without a subcontractor or trade row keep the worker on the sheet.
const QString kSheetTail = QStringLiteral(
    " from g "
    "left join customer c on c.member_mid = $1 and c.ccode = g.pliwdccode "
    "left join occtype t on t.member_mid = $1 and t.ocode = g.pliwdocode ");

const QString kCountsSql = QStringLiteral(
    "select b.pliwdnal, count(b.pliwdjuno) as tcnt, count(b.pliwdintime) as incnt, "
    "count(o.plowdouttime) as outcnt "
    "from pliworkday b "
    "left join ploworkday o on o.member_mid = b.member_mid and o.plowdcomcode = b.pliwdcomcode "
    "and o.plowdnal = b.pliwdnal and o.plowdjuno = b.pliwdjuno "
    "where b.member_mid = $1 and b.pliwdcomcode = $2 and b.pliwdscode = $3 "
    "and b.pliwdnal between $4 and $5 "
    "group by b.member_mid, b.pliwdnal order by b.pliwdnal");

}  // namespace

QString monthSheetSql(SheetOrder order) {
    QStringList columns;
    // Day d's place in the group's arrays (null without an arrival that day).
    auto at = [](const char* array, int d) {
        return QStringLiteral("g.%1[array_position(g.dd, '%2'::text)]")
            .arg(QLatin1String(array))
            .arg(d, 2, 10, QLatin1Char('0'));
    };
    for (int d = 1; d <= 31; ++d) {
        columns << QStringLiteral("to_char(%1, 'HH24:MI') as in%2").arg(at("tin", d)).arg(d);
    }
    for (int d = 1; d <= 31; ++d) {
        columns << QStringLiteral("to_char(%1, 'HH24:MI') as out%2").arg(at("tout", d)).arg(d);
    }
    const char* const flags[][2] = {{"cin", "inchg"}, {"cout", "outchg"}};
    for (const auto& f : flags) {
        for (int d = 1; d <= 31; ++d) {
            columns << QStringLiteral("case %1 when true then '1' when false then '0' end as %2%3")
                           .arg(at(f[0], d), QLatin1String(f[1]))
                           .arg(d);
        }
    }
    return kSheetHead + QStringLiteral(", ") + columns.join(QStringLiteral(", ")) + kSheetTail +
           (order == SheetOrder::ByNumber ? QStringLiteral("order by g.pliwdjuno, g.lname")
                                          : QStringLiteral("order by g.lname, g.pliwdjuno"));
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

bool MonthSheetStore::openDayCounts(remote::DataSet& set, const QString& mid,
                                    const QString& ecode, const QString& scode,
                                    const QString& yyyymm) {
    return remote::fbTableOpen(m_connection, set, kProvider, kCountsSql,
                               monthSheetParams(mid, ecode, scode, yyyymm));
}

}  // namespace pomini::monthly

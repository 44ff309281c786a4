#include "monthly/month_sheet_store.h"

#include <QStringList>
#include <stdexcept>

#include "remote/remote_sql.h"

namespace pomini::monthly {
namespace {

const QString kProvider = QStringLiteral("dstpOpen1");

// The month's arrivals at the site, each with the worker's departure of the
// same day (departures without an arrival there are not shown), one row per
// group of the sheet: a worker whose remark or arrival number differs between
// days is listed once for each.  A group holds at most one arrival a day (the
// arrival key is member, company, date, worker and site).  Its days travel as
// one text of fixed-width entries (see kEntry) that the client spreads over
// the day columns: turning them into 124 columns in the database costs more
// than the rest of the statement.  The month's departures are read once and
// hashed: probing them by key for every arrival costs several times more under
// the member's row policies.
const QString kSheetSql = QStringLiteral(
    "with o as materialized ("
    "select plowdnal, plowdjuno, plowdouttime, plowdouttimedir from ploworkday "
    "where member_mid = $1 and plowdcomcode = $2 and plowdnal between $4 and $5), "
    "g as ("
    "select b.pliwdjuno, b.pliwdccode, b.pliwdocode, "
    "string_agg(right(b.pliwdnal, 2) "
    "|| coalesce(left(b.pliwdintime::time::text, 5), '-----') "
    "|| coalesce(left(o.plowdouttime::time::text, 5), '-----') "
    "|| case when b.pliwdintimedir is null then '0' else '1' end "
    "|| case when o.plowdouttimedir is null then '0' else '1' end, '') as days "
    "from pliworkday b "
    "left join o on o.plowdnal = b.pliwdnal and o.plowdjuno = b.pliwdjuno "
    "where b.member_mid = $1 and b.pliwdcomcode = $2 and b.pliwdscode = $3 "
    "and b.pliwdnal between $4 and $5 "
    "group by b.pliwdjuno, b.pliwdsucode, b.pliwdccode, b.pliwdocode, b.pliwdbigo, "
    "b.pliwdinno) "
    "select l.lname, g.pliwdjuno, c.cname, t.oname, g.days "
    "from g join labor l on l.member_mid = $1 and l.lcomcode = $2 and l.ljuno = g.pliwdjuno "
    "left join customer c on c.member_mid = $1 and c.ccode = g.pliwdccode "
    "left join occtype t on t.member_mid = $1 and t.ocode = g.pliwdocode ");

// One day of `days`: the day "DD", arrival and departure "HH:MM" ("-----"
// without a time), then "1"/"0" for each time corrected by hand or not.
constexpr int kEntry = 14;
const QString kNoTime = QStringLiteral("-----");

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
    return kSheetSql + (order == SheetOrder::ByNumber ? QStringLiteral("order by g.pliwdjuno, l.lname")
                                                      : QStringLiteral("order by l.lname, g.pliwdjuno"));
}

remote::QueryResult spreadSheetDays(const remote::QueryResult& packed) {
    remote::QueryResult sheet;
    const int first = 4;  // lname, pliwdjuno, cname, oname, then the packed days
    if (packed.columns.size() != std::size_t(first + 1)) {
        throw std::runtime_error("monthly sheet: unexpected answer");
    }
    sheet.columns.assign(packed.columns.begin(), packed.columns.begin() + first);
    for (const char* name : {"in", "out", "inchg", "outchg"}) {
        for (int d = 1; d <= 31; ++d) {
            sheet.columns.push_back({QLatin1String(name) + QString::number(d),
                                     remote::FieldType::Text});
        }
    }
    sheet.rows.reserve(packed.rows.size());
    for (const remote::Row& in : packed.rows) {
        remote::Row row(sheet.columns.size());
        std::copy(in.begin(), in.begin() + first, row.begin());
        const QString days = in[first].toString();
        for (int at = 0; at + kEntry <= days.size(); at += kEntry) {
            const int d = QStringView(days).mid(at, 2).toInt();
            if (d < 1 || d > 31) continue;
            const QString arrival = days.mid(at + 2, 5);
            const QString departure = days.mid(at + 7, 5);
            if (arrival != kNoTime) row[first + d - 1] = arrival;
            if (departure != kNoTime) row[first + 31 + d - 1] = departure;
            row[first + 62 + d - 1] = days.mid(at + 12, 1);
            row[first + 93 + d - 1] = days.mid(at + 13, 1);
        }
        sheet.rows.push_back(std::move(row));
    }
    return sheet;
}

remote::Params monthSheetParams(const QString& mid, const QString& ecode, const QString& scode,
                                const QString& yyyymm) {
    return {mid, ecode, scode, yyyymm + QStringLiteral("01"), yyyymm + QStringLiteral("31")};
}

void MonthSheetStore::openSheet(remote::DataSet& set, const QString& mid, const QString& ecode,
                                const QString& scode, const QString& yyyymm, SheetOrder order) {
    remote::pTableOpen(m_connection, set, kProvider, monthSheetSql(order),
                       monthSheetParams(mid, ecode, scode, yyyymm), spreadSheetDays);
}

void MonthSheetStore::openDayCounts(remote::DataSet& set, const QString& mid, const QString& ecode,
                                    const QString& scode, const QString& yyyymm) {
    remote::pTableOpen(m_connection, set, kProvider, kCountsSql,
                       monthSheetParams(mid, ecode, scode, yyyymm));
}

}  // namespace pomini::monthly

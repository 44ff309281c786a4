/*
 * Builds the SQL of the site totals screens and opens it through the connection into data sets.
 * Small helpers make per-row expressions (work units, gross pay, deductions), and from them two
 * summed select lists: one named for the group grids, one for the one-row totals. groupKeys adds
 * the customer and trade codes a grouping asks for. Most opens run one query into one set through
 * openInto. openDayView instead reshapes the server's grouping-sets rows into a local grid and a
 * local totals row, and openYearView wraps its group query in a second query for the totals.
 */
#include "wages/totals_store.h"

#include <QStringList>
#include <map>
#include <tuple>

namespace pomini::wages {
namespace {

// Provider names recorded on each set: group queries use kGroupProvider and the one-row total
// queries kTotalProvider, except openDayView, whose totals set also records kGroupProvider.
const QString kGroupProvider = QStringLiteral("dstpOpen7");
const QString kTotalProvider = QStringLiteral("dstpOpen10");

// Nulls count 0 in every sum.
QString z(const QString& column) { return QStringLiteral("coalesce(%1, 0)").arg(column); }

// Units of one workmon row: coalesce(wmtwor1, 0) + … + coalesce(wmtwor8, 0), so a null column adds
// 0 instead of making the whole sum null.
QString unitsOfRow() {
    QStringList parts;
    for (int k = 1; k <= 8; ++k) parts << z(QStringLiteral("wmtwor%1").arg(k));
    return parts.join(QStringLiteral(" + "));
}

// Gross pay of a row: wmkum plus the three wmsd columns. The net "total"/"tocal" columns subtract
// deductionsOfRow from this, so a column changed here changes the net sums too.
QString grossOfRow() {
    return QStringList{z(QStringLiteral("wmkum")), z(QStringLiteral("wmsd1")),
                       z(QStringLiteral("wmsd2")), z(QStringLiteral("wmsd3"))}
        .join(QStringLiteral(" + "));
}

// Deductions of a row: the eight deduction columns added with nulls as 0; every gjtotal, gjtocal,
// total and tocal is built from this list.
QString deductionsOfRow() {
    QStringList parts;
    for (const char* c : {"wmgab", "wmju", "wmgj1", "wmgj2", "wmgj3", "wmbkum", "wmykum", "wmgkum"})
        parts << z(QString::fromLatin1(c));
    return parts.join(QStringLiteral(" + "));
}

// The statement sums of a group of workmon rows, named for the group grids.
QString groupSums() {
    // wmin is the number of statement rows in the group (count(*)), not a sum of a column, and
    // wortotal is rounded to 3 decimals after summing.
    QStringList s;
    s << QStringLiteral("count(*) as wmin") << QStringLiteral("coalesce(sum(wmil), 0) as wmil")
      << QStringLiteral("round(coalesce(sum(%1), 0), 3) as wortotal").arg(unitsOfRow());
    // Each money column is summed under its own name, so the grid reads wmkum, wmgab and the rest
    // as the stored column names.
    for (const char* c : {"wmkum", "wmsd1", "wmsd2", "wmsd3", "wmgj1", "wmgj2", "wmgj3", "wmgab",
                          "wmju", "wmbkum", "wmykum", "wmgkum"}) {
        s << QStringLiteral("coalesce(sum(%1), 0) as %1").arg(QString::fromLatin1(c));
    }
    // Summing (gross - deductions) per row gives the same value as sdtotal - gjtotal, because
    // every term is coalesced to 0.
    s << QStringLiteral("coalesce(sum(%1), 0) as sdtotal").arg(grossOfRow())
      << QStringLiteral("coalesce(sum(%1), 0) as gjtotal").arg(deductionsOfRow())
      << QStringLiteral("coalesce(sum((%1) - (%2)), 0) as total")
             .arg(grossOfRow(), deductionsOfRow());
    return s.join(QStringLiteral(", "));
}

// The same sums under the names of the total panel.
QString totalSums() {
    // Same sums as groupSums under the total panel's names, but without the separate wmsd1-3 and
    // wmgj1-3 columns; the one-row total queries have no group by, so the result is one row even
    // with no matching rows, and its count is 0 and its sums 0.
    QStringList s;
    s << QStringLiteral("count(*) as wmincal")
      << QStringLiteral("coalesce(sum(wmil), 0) as wmilcal")
      << QStringLiteral("round(coalesce(sum(%1), 0), 3) as worcal").arg(unitsOfRow());
    // Pairs of stored column and output name.
    const std::pair<const char*, const char*> money[] = {
        {"wmkum", "wmkumcal"}, {"wmgab", "gabcal"},   {"wmju", "jucal"},
        {"wmbkum", "bkumcal"}, {"wmykum", "ykumcal"}, {"wmgkum", "gkumcal"}};
    for (const auto& [column, name] : money) {
        s << QStringLiteral("coalesce(sum(%1), 0) as %2")
                 .arg(QString::fromLatin1(column), QString::fromLatin1(name));
    }
    s << QStringLiteral("coalesce(sum(%1), 0) as sdtocal").arg(grossOfRow())
      << QStringLiteral("coalesce(sum(%1), 0) as gjtocal").arg(deductionsOfRow())
      << QStringLiteral("coalesce(sum((%1) - (%2)), 0) as tocal")
             .arg(grossOfRow(), deductionsOfRow());
    return s.join(QStringLiteral(", "));
}

// The customer and trade codes of a grouping: the column, or empty text
// when the grouping leaves it out (so every result has the same columns).
struct Keys {
    QString select;   // "<c> as ccode, <o> as ocode"
    QString groupBy;  // the grouped columns after the site ("" or ", c" …)
};

// c is true for SiteCustomer and SiteCustomerTrade, o only for SiteCustomerTrade. Example for
// SiteCustomer with "wmccode", "wmocode": select "coalesce(wmccode, '') as ccode, '' as ocode",
// groupBy ", coalesce(wmccode, '')". The group by repeats the coalesce expression of the select
// list, so null and empty codes fall into one group. The constant '' needs no group-by entry.
Keys groupKeys(Grouping grouping, const QString& customer, const QString& trade) {
    const bool c = grouping != Grouping::Site;
    const bool o = grouping == Grouping::SiteCustomerTrade;
    Keys k;
    k.select = (c ? QStringLiteral("coalesce(%1, '')").arg(customer) : QStringLiteral("''")) +
               QStringLiteral(" as ccode, ") +
               (o ? QStringLiteral("coalesce(%1, '')").arg(trade) : QStringLiteral("''")) +
               QStringLiteral(" as ocode");
    if (c) k.groupBy += QStringLiteral(", coalesce(%1, '')").arg(customer);
    if (o) k.groupBy += QStringLiteral(", coalesce(%1, '')").arg(trade);
    return k;
}

// Names of the codes of a grouped result `g` (member $1).
const QString kNameJoins = QStringLiteral(
    "left join site s on s.member_mid = $1 and s.scode = g.scode "
    "left join customer c on c.member_mid = $1 and c.ccode = g.ccode "
    "left join occtype o on o.member_mid = $1 and o.ocode = g.ocode ");
// The names come from kNameJoins' left joins and are blank when a code has no site, customer or
// occtype row, so a group whose code has no name row still shows. Both texts need a subquery
// aliased g with scode, ccode and ocode, and the member as $1.
const QString kNames = QStringLiteral(
    "coalesce(s.sname, '') as sname, coalesce(c.cname, '') as cname, "
    "coalesce(o.oname, '') as oname");

// The query runs before the set is touched, so when open raises, the set keeps its earlier
// provider, text and rows.
void openInto(remote::Connection& connection, remote::DataSet& set, const QString& provider,
              const QString& sql, const remote::Params& params) {
    remote::QueryResult result = connection.open(provider, sql, params);
    set.providerName = provider;
    set.commandText = sql;
    set.setResult(std::move(result));
}

}  // namespace

// $4 is from + "01" and $5 is to + "01". Rows dated before $4 share the month key '000000', shown
// as "이월", which sorts first as the smallest text. Later rows use their first six digits, e.g.
// from "202403": a row "20240101" goes into carry-over and "20240401" becomes "2024-04". "group by
// 1" is the month key expression.
void TotalsStore::openSiteMonths(remote::DataSet& set, const QString& mid, const QString& ecode,
                                 const QString& scode, const QString& from, const QString& to,
                                 Grouping grouping) {
    const Keys k = groupKeys(grouping, QStringLiteral("wmccode"), QStringLiteral("wmocode"));
    // Only customer and trade names are joined, since every row belongs to the one site $3; the
    // outer select follows them with every column of the grouped subquery.
    const QString sql =
        QStringLiteral(
            "select case when g.wmym = '000000' then '이월' "
            "else substr(g.wmym, 1, 4) || '-' || substr(g.wmym, 5, 2) end as yyyymm, "
            "coalesce(c.cname, '') as cname, coalesce(o.oname, '') as oname, g.* "
            "from (select case when wmnal < $4 then '000000' else left(wmnal, 6) end as wmym, "
            "wmscode as scode, %1, %2 from workmon "
            "where member_mid = $1 and wmcomcode = $2 and wmscode = $3 and wmnal <= $5 "
            "group by 1, wmscode%3) g "
            "left join customer c on c.member_mid = $1 and c.ccode = g.ccode "
            "left join occtype o on o.member_mid = $1 and o.ocode = g.ocode "
            "order by g.wmym, g.ccode, g.ocode")
            .arg(k.select, groupSums(), k.groupBy);
    openInto(m_connection, set, kGroupProvider, sql,
             {mid, ecode, scode, from + QStringLiteral("01"), to + QStringLiteral("01")});
}

// Without a lower bound the sums include the carry-over months, matching the whole of
// openSiteMonths up to `to`.
void TotalsStore::openSiteMonthTotals(remote::DataSet& set, const QString& mid,
                                      const QString& ecode, const QString& scode,
                                      const QString& to) {
    const QString sql = QStringLiteral(
                            "select %1 from workmon where member_mid = $1 and wmcomcode = $2 "
                            "and wmscode = $3 and wmnal <= $4")
                            .arg(totalSums());
    openInto(m_connection, set, kTotalProvider, sql,
             {mid, ecode, scode, to + QStringLiteral("01")});
}

// wmnal is compared for equality with yyyymm + "01", e.g. "202403" gives "20240301".
void TotalsStore::openMonthView(remote::DataSet& set, const QString& mid, const QString& ecode,
                                const QString& yyyymm, Grouping grouping) {
    const Keys k = groupKeys(grouping, QStringLiteral("wmccode"), QStringLiteral("wmocode"));
    // kNameJoins ends with a space, which separates it from the "order by" that follows it in this
    // text.
    const QString sql = QStringLiteral(
                            "select %1, g.* from (select wmscode as scode, %2, %3 from workmon "
                            "where member_mid = $1 and wmcomcode = $2 and wmnal = $3 "
                            "group by wmscode%4) g %5"
                            "order by g.scode, s.sname, g.ccode, g.ocode")
                            .arg(kNames, k.select, groupSums(), k.groupBy, kNameJoins);
    openInto(m_connection, set, kGroupProvider, sql, {mid, ecode, yyyymm + QStringLiteral("01")});
}

void TotalsStore::openMonthViewTotals(remote::DataSet& set, const QString& mid,
                                      const QString& ecode, const QString& yyyymm) {
    const QString sql = QStringLiteral(
                            "select %1 from workmon where member_mid = $1 and wmcomcode = $2 "
                            "and wmnal = $3")
                            .arg(totalSums());
    openInto(m_connection, set, kTotalProvider, sql, {mid, ecode, yyyymm + QStringLiteral("01")});
}

// Headcount counts the rows with a non-null wdjuno, and Units sums wdwor1-8 (nulls as 0) rounded
// to 3. The four grouping sets give, in one result, each group per date, each group over the
// period, all groups per date, and all groups over the period.
void TotalsStore::openDayView(remote::DataSet& set, remote::DataSet& totals, const QString& mid,
                              const QString& ecode, const QDate& from, const QDate& to,
                              DayMeasure measure, Grouping grouping) {
    const Keys k = groupKeys(grouping, QStringLiteral("d.wdccode"), QStringLiteral("d.wdocode"));
    QStringList units;
    for (int n = 1; n <= 8; ++n) units << QStringLiteral("coalesce(d.wdwor%1, 0)").arg(n);
    const QString value = measure == DayMeasure::Headcount
                              ? QStringLiteral("count(d.wdjuno)")
                              : QStringLiteral("round(coalesce(sum(%1), 0), 3)")
                                    .arg(units.join(QStringLiteral(" + ")));
    // The group-by columns of the grouping sets, e.g. "d.wdscode, coalesce(d.wdccode, '')" for
    // SiteCustomer.
    const QString groupColumns = QStringLiteral("d.wdscode") + k.groupBy;
    // The values per group and date, per group over the period, per date
    // over the groups, and over everything, in one pass.
    const QString sql =
        QStringLiteral(
            "select %1, g.* from (select d.wdscode as scode, %2, d.wdnal, %3 as val, "
            "grouping(d.wdscode) as allgroups, grouping(d.wdnal) as alldays from workday d "
            "where d.member_mid = $1 and d.wdcomcode = $2 and d.wdnal between $3 and $4 "
            "group by grouping sets ((%4, d.wdnal), (%4), (d.wdnal), ())) g %5"
            "order by g.scode, s.sname, g.ccode, g.ocode, g.wdnal")
            .arg(kNames, k.select, value, groupColumns, kNameJoins);
    // Dates become yyyyMMdd texts for the inclusive "between" on wdnal.
    const QString fromText = from.toString(QStringLiteral("yyyyMMdd"));
    const QString toText = to.toString(QStringLiteral("yyyyMMdd"));
    const remote::QueryResult r =
        m_connection.open(kGroupProvider, sql, {mid, ecode, fromText, toText});

    // Finds a result column by name, -1 if absent; every name looked up below is in the query's
    // select list (kNames and g.*).
    auto col = [&r](const char* name) {
        for (size_t i = 0; i < r.columns.size(); ++i)
            if (r.columns[i].name == QLatin1String(name)) return static_cast<int>(i);
        return -1;
    };
    const int cS = col("scode"), cC = col("ccode"), cO = col("ocode"), cN = col("sname"),
              cCn = col("cname"), cOn = col("oname"), cD = col("wdnal"), cV = col("val"),
              cAllG = col("allgroups"), cAllD = col("alldays");

    // The local columns: names, codes, one per date, the period's sum.
    std::vector<remote::Column> columns;
    // The first six local columns are text; emptyRow blanks exactly these six.
    for (const char* name : {"sname", "cname", "oname", "scode", "ccode", "ocode"})
        columns.push_back({QString::fromLatin1(name), remote::FieldType::Text});
    // One numeric column per calendar date from `from` to `to`, inclusive. Example: 2024-03-30 to
    // 2024-04-01 gives val20240330, val20240331 and val20240401 at indexes 6-8, and totval at 9.
    std::map<QString, int> dateColumn;
    for (QDate d = from; d <= to; d = d.addDays(1)) {
        const QString day = d.toString(QStringLiteral("yyyyMMdd"));
        dateColumn[day] = static_cast<int>(columns.size());
        columns.push_back({QStringLiteral("val") + day, remote::FieldType::Numeric});
    }
    const int totalColumn = static_cast<int>(columns.size());
    columns.push_back({QStringLiteral("totval"), remote::FieldType::Numeric});

    // Value cells start as the text "0", so a date without rows shows 0.
    auto emptyRow = [&columns] {
        remote::Row row(columns.size(), QVariant(QStringLiteral("0")));
        for (int i = 0; i < 6; ++i) row[i] = QString();
        return row;
    };
    remote::QueryResult groups{columns, {}};
    // The totals set always holds this one row, sname "계", even when the server returns only
    // zeros.
    remote::QueryResult total{columns, {emptyRow()}};
    total.rows[0][0] = QStringLiteral("계");
    // The server orders by group, so a group's rows come together.
    std::tuple<QString, QString, QString> current;
    for (const remote::Row& row : r.rows) {
        const QString v = row[cV].toString();
        const QString day = row[cD].toString();
        // allgroups is 1 in the (d.wdnal) and () sets. alldays then picks between the period's
        // value and a date's value; dates outside the local columns are ignored.
        if (row[cAllG].toInt() == 1) {
            // The rows over all groups: per date, or the whole period.
            if (row[cAllD].toInt() == 1) {
                total.rows[0][totalColumn] = v;
            } else if (auto it = dateColumn.find(day); it != dateColumn.end()) {
                total.rows[0][it->second] = v;
            }
            continue;
        }
        const std::tuple<QString, QString, QString> key{row[cS].toString(), row[cC].toString(),
                                                        row[cO].toString()};
        // Because the server orders by scode, sname, ccode and ocode, a group's rows arrive
        // together, and a key change starts the next local row. The names are taken from that
        // group's first row.
        if (groups.rows.empty() || key != current) {
            current = key;
            remote::Row g = emptyRow();
            g[0] = row[cN].toString();
            g[1] = row[cCn].toString();
            g[2] = row[cOn].toString();
            g[3] = std::get<0>(key);
            g[4] = std::get<1>(key);
            g[5] = std::get<2>(key);
            groups.rows.push_back(std::move(g));
        }
        // alldays is 1 for the group-only set, which gives the group's period value; otherwise the
        // value goes into the column of its date.
        if (row[cAllD].toInt() == 1) {
            groups.rows.back()[totalColumn] = v;
        } else if (auto it = dateColumn.find(day); it != dateColumn.end()) {
            groups.rows.back()[it->second] = v;
        }
    }
    // Both sets record the server query, but their rows are the locally built results, not the
    // server's rows.
    set.providerName = kGroupProvider;
    set.commandText = sql;
    set.setResult(std::move(groups));
    totals.providerName = kGroupProvider;
    totals.commandText = sql;
    totals.setResult(std::move(total));
}

// $3 is year + "0101" and $4 is (year + 1) + "0101", e.g. 2024 gives "20240101" and "20250101".
// The year rows satisfy wmnal >= $3 and < $4, and the earlier rows satisfy wmnal < $3.
void TotalsStore::openYearView(remote::DataSet& set, remote::DataSet& totals, const QString& mid,
                               const QString& ecode, int year, Grouping grouping) {
    const Keys k = groupKeys(grouping, QStringLiteral("wmccode"), QStringLiteral("wmocode"));
    const QString units = unitsOfRow();
    const QString gross = grossOfRow();
    QStringList months;
    for (int m = 1; m <= 12; ++m) {
        // Two-digit month text compared with characters 5-6 of wmnal, e.g. m = 3 gives "03".
        const QString mm = QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
        // in1..in12 count the year's rows per month through a filter.
        months << QStringLiteral("count(*) filter (where substr(wmnal, 5, 2) = '%1') as in%2")
                      .arg(mm)
                      .arg(m);
    }
    // w1..w12 sum the work units per month and kum1..kum12 the gross pay per month, each 0 for a
    // month without rows.
    for (int m = 1; m <= 12; ++m) {
        const QString mm = QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
        months << QStringLiteral(
                      "coalesce(sum(%1) filter (where substr(wmnal, 5, 2) = '%2'), 0) as w%3")
                      .arg(units, mm)
                      .arg(m);
    }
    for (int m = 1; m <= 12; ++m) {
        const QString mm = QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
        months << QStringLiteral(
                      "coalesce(sum(%1) filter (where substr(wmnal, 5, 2) = '%2'), 0) as kum%3")
                      .arg(gross, mm)
                      .arg(m);
    }
    // wmsucode is a group key but not in the outer select list, so two rows can show the same
    // site, customer and trade.
    const QString keyColumns = QStringLiteral("wmscode as scode, wmsucode as sucode, ") + k.select;
    const QString groupBy = QStringLiteral("wmscode, wmsucode") + k.groupBy;
    // The 36 month columns in1..in12, w1..w12 and kum1..kum12, in that order, taken from g.
    QStringList shown;
    for (const char* p : {"in", "w", "kum"})
        for (int m = 1; m <= 12; ++m)
            shown << QStringLiteral("g.%1%2").arg(QLatin1String(p)).arg(m);
    // The year, from its 1 January up to the next; the earlier years below it.
    const QString sql =
        QStringLiteral(
            "select g.scode, %1, %2, g.ins, g.ws, g.kums, "
            "coalesce(p.in0, 0) as in0, coalesce(p.w0, 0) as w0, coalesce(p.kum0, 0) as kum0, "
            "g.ins + coalesce(p.in0, 0) as intot, g.ws + coalesce(p.w0, 0) as wtot, "
            "g.kums + coalesce(p.kum0, 0) as kumtot "
            "from (select %3, %4, count(*) as ins, coalesce(sum(%5), 0) as ws, "
            "coalesce(sum(%6), 0) as kums from workmon "
            "where member_mid = $1 and wmcomcode = $2 and wmnal >= $3 and wmnal < $4 "
            "group by %7) g "
            "left join (select %3, count(*) as in0, coalesce(sum(%5), 0) as w0, "
            "coalesce(sum(%6), 0) as kum0 from workmon "
            "where member_mid = $1 and wmcomcode = $2 and wmnal < $3 group by %7) p "
            "on p.scode = g.scode and p.sucode = g.sucode and p.ccode = g.ccode "
            "and p.ocode = g.ocode %8"
            "order by s.sname, g.scode, g.ccode, g.ocode")
            .arg(kNames, shown.join(QStringLiteral(", ")), keyColumns,
                 months.join(QStringLiteral(", ")), units, gross, groupBy, kNameJoins);
    const remote::Params params{mid, ecode, QString::number(year) + QStringLiteral("0101"),
                                QString::number(year + 1) + QStringLiteral("0101")};
    openInto(m_connection, set, kGroupProvider, sql, params);

    // For each of in, w and kum: months 0..12, then the "s" (year) and "tot" columns, e.g.
    // in0..in12, ins, intot.
    QStringList sums;
    for (const char* p : {"in", "w", "kum"}) {
        for (int m = 0; m <= 12; ++m)
            sums << QStringLiteral("coalesce(sum(t.%1%2), 0) as %1%2").arg(QLatin1String(p)).arg(m);
        for (const char* tail : {"s", "tot"})
            sums << QStringLiteral("coalesce(sum(t.%1%2), 0) as %1%2")
                        .arg(QLatin1String(p), QLatin1String(tail));
    }
    // The totals wrap the group query as subquery t, so they sum exactly the rows of the grid. The
    // name columns are constants.
    const QString totalSql =
        QStringLiteral("select '계' as sname, '' as cname, '' as oname, %1 from (%2) t")
            .arg(sums.join(QStringLiteral(", ")), sql);
    // This second query runs after `set` is filled, so when it raises, `set` already holds the
    // year's groups.
    openInto(m_connection, totals, kTotalProvider, totalSql, params);
}

}  // namespace pomini::wages

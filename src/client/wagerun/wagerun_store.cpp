/*
 * Reads a member's month of wage inputs from the database and writes the wage run's results back.
 * Each read goes through the read channel and turns result cells into text, either field by field
 * or as a whole `ColumnRow` keyed by column name. The write goes through the write channel as one
 * batch: it takes the site-month lock record, deletes the month's `workmon` and `workday` rows,
 * inserts every day row with a single insert built from parallel arrays passed as PostgreSQL array
 * literals, and then sets the minutes of the timed arrivals. `prepareDays` is a separate batch
 * that runs the two day-preparation functions for each date.
 */
#include "wagerun/wagerun_store.h"

#include <QDate>

#include "core/text.h"
#include "remote/connection.h"
#include "remote/dataset.h"
#include "remote/remote_error.h"
#include "wagerun/aggregation.h"

namespace pomini::wagerun {
namespace {

const QString kRead = QStringLiteral("dstpOpen1");
const QString kWrite = QStringLiteral("dstpOpen4");

// Cell text of a result row ("" for null).
QString cell(const remote::QueryResult& r, const remote::Row& row, int column) {
    // A null cell gives a default (null) `QString`, not an empty one, so `textArray` later writes
    // it back as `NULL` rather than "".
    const QVariant& v = row[static_cast<std::size_t>(column)];
    if (v.isNull()) return {};
    return remote::DataSet::textOf(v, r.columns[static_cast<std::size_t>(column)].type);
}

// Every column of the result goes into the row under its own name, with nulls as empty text, so
// later lookups by name cannot tell a null from an empty value.
core::ColumnRow columnRow(const remote::QueryResult& r, const remote::Row& row) {
    core::ColumnRow out;
    for (std::size_t c = 0; c < r.columns.size(); ++c) {
        out.setText(r.columns[c].name.toStdString(), cell(r, row, static_cast<int>(c)).toStdString());
    }
    return out;
}

// A PostgreSQL array literal of texts, every element quoted (null: NULL).
QString textArray(const std::vector<QString>& values) {
    QString out;
    // The reserve is only a size guess of about 12 characters per element plus the braces; longer
    // values simply grow the string.
    out.reserve(static_cast<qsizetype>(values.size() * 12 + 2));
    out += QLatin1Char('{');
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) out += QLatin1Char(',');
        const QString& v = values[i];
        if (v.isNull()) {
            out += QLatin1String("NULL");
            continue;
        }
        out += QLatin1Char('"');
        for (const QChar ch : v) {
            if (ch == QLatin1Char('"') || ch == QLatin1Char('\\')) out += QLatin1Char('\\');
            out += ch;
        }
        out += QLatin1Char('"');
    }
    out += QLatin1Char('}');
    return out;
}

// Shortest decimal text of a computed value (15 significant digits at most).
QString number(double v) { return QString::number(v, 'g', 15); }

// This pattern is substituted for every %1 in the arrivals query, because `QString::arg` replaces
// all occurrences of the lowest marker.
const char* const kTime = "'YYYY-MM-DD HH24:MI:SS'";

}  // namespace

// For example, "202712" parses as 2027-12-01 and gives "202801". A month text that does not parse
// gives an invalid date, whose text is empty.
QString nextMonth(const QString& month) {
    const QDate first = QDate::fromString(month + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
    return first.addMonths(1).toString(QStringLiteral("yyyyMM"));
}

std::vector<Arrival> WageRunStore::arrivals(const QString& mid, const QString& comcode,
                                            const QString& site, const QString& month,
                                            const QString& onlyDate, const QString& onlyJuno) {
    // Month by range (index) and by its first six characters (the rule itself).
    QString sql = QStringLiteral(
        "select p.pliwdnal, p.pliwdjuno, p.pliwdsucode, p.pliwdccode, p.pliwdocode, "
        "to_char(p.pliwdintime, %1), to_char(p.pliwdintimedir, %1), "
        "to_char(o.plowdouttime, %1), to_char(o.plowdouttimedir, %1), "
        "p.pliwdsecno, p.pliwddumy, l.lupr::text, p.pliwdtime1, o.plowdtime2, "
        "p.pliwduserdir, to_char(p.pliwdregdir, %1), o.plowduserdir, to_char(o.plowdregdir, %1) "
        "from pliworkday p "
        "join labor l on l.member_mid = p.member_mid and l.lcomcode = p.pliwdcomcode "
        " and l.ljuno = p.pliwdjuno "
        "left join ploworkday o on o.member_mid = p.member_mid and o.plowdcomcode = p.pliwdcomcode "
        " and o.plowdnal = p.pliwdnal and o.plowdjuno = p.pliwdjuno "
        "where p.member_mid = $1 and p.pliwdcomcode = $2 and p.pliwdscode = $3 "
        "and p.pliwdnal >= $4 and p.pliwdnal < $5 and left(p.pliwdnal, 6) = $4 ")
                      .arg(QLatin1String(kTime));
    // $4 is used twice: as the lower bound of the range and in the `left(..., 6)` test. This means
    // a date like "20270315" must lie in [month, next month) and also start with the month.
    remote::Params params{mid, comcode, site, month, nextMonth(month)};
    // `onlyJuno` is used only when `onlyDate` is given. A date with an empty worker number matches
    // no rows, because the worker test is still applied.
    if (!onlyDate.isEmpty()) {
        sql += QStringLiteral("and p.pliwdnal = $6 and p.pliwdjuno = $7 ");
        params << onlyDate << onlyJuno;
    }
    sql += QStringLiteral("order by p.pliwdnal, p.pliwdjuno");
    const remote::QueryResult r = m_connection.open(kRead, sql, params);
    std::vector<Arrival> out;
    out.reserve(r.rows.size());
    for (const auto& row : r.rows) {
        Arrival a;
        // The pointer order must match the 18 selected columns one for one. Adding or moving a
        // select column without changing this list shifts every later field.
        QString* fields[] = {&a.nal,        &a.juno,      &a.sucode,  &a.ccode,     &a.ocode,
                             &a.inTime,     &a.inTimeDir, &a.outTime, &a.outTimeDir, &a.secno,
                             &a.dumy,       &a.lupr,      &a.card1,   &a.card2,     &a.inUserDir,
                             &a.inRegDir,   &a.outUserDir, &a.outRegDir};
        for (int c = 0; c < 18; ++c) *fields[c] = cell(r, row, c);
        out.push_back(std::move(a));
    }
    return out;
}

bool WageRunStore::anyArrival(const QString& mid, const QString& comcode, const QString& site,
                              const QString& month) {
    // Unlike `arrivals`, there is no join to `labor`, so an arrival of a worker missing from the
    // register still counts.
    const auto r = m_connection.open(
        kRead,
        QStringLiteral("select 1 from pliworkday where member_mid = $1 and pliwdcomcode = $2 "
                       "and pliwdscode = $3 and pliwdnal >= $4 and pliwdnal < $5 "
                       "and left(pliwdnal, 6) = $4 limit 1"),
        {mid, comcode, site, month, nextMonth(month)});
    return !r.rows.empty();
}

std::optional<core::ColumnRow> WageRunStore::plday(const QString& mid, const QString& month) {
    const auto r = m_connection.open(
        kRead, QStringLiteral("select * from plday where member_mid = $1 and bdyyyymm = $2"),
        {mid, month});
    // Only the first returned row is used. Having no calendar row for the month gives no value,
    // not an empty row.
    if (r.rows.empty()) return std::nullopt;
    return columnRow(r, r.rows.front());
}

SettingsRows WageRunStore::settings(const QString& mid, const QString& site) {
    // The three tables share their columns.
    const auto r = m_connection.open(
        kRead,
        QStringLiteral("select 0 as pomini_kind, * from plsitetime where member_mid = $1 and scode = $2 "
                       "union all select 1, * from plsitetime2 where member_mid = $1 and scode = $2 "
                       "union all select 2, * from plsitetime3 where member_mid = $1 and scode = $2"),
        {mid, site});
    SettingsRows out;
    for (const auto& row : r.rows) {
        // The first column is the added `pomini_kind` (0, 1 or 2). A kind outside 0..2 is ignored.
        // For a kind returned more than once, the first row returned wins.
        const int kind = cell(r, row, 0).toInt();
        if (kind >= 0 && kind < 3 && !out[kind]) out[kind] = columnRow(r, row);
    }
    return out;
}

core::ColumnRow WageRunStore::nmconf(const QString& mid) {
    const auto r = m_connection.open(
        kRead, QStringLiteral("select * from nmconf where member_mid = $1"), {mid});
    core::ColumnRow out;
    out.setText("nckumcut", "0");  // a member without settings row truncates to 10
    if (!r.rows.empty()) out = columnRow(r, r.rows.front());
    // This also covers a settings row that exists but has `nckumcut` null or empty. Such a row
    // would otherwise replace the default "0" set above.
    if (core::fbEmpty(out.text("nckumcut"))) out.setText("nckumcut", "0");
    return out;
}

namespace {

TaxChoice taxFrom(const remote::QueryResult& r) {
    TaxChoice t;
    if (r.rows.empty()) return t;
    const auto& row = r.rows.front();
    t.bydate = cell(r, row, 0);
    t.bycode = cell(r, row, 1);
    t.row.bygkumk = cell(r, row, 2).toDouble();
    t.row.byrate1 = cell(r, row, 3).toDouble();
    t.row.byrate2 = cell(r, row, 4).toDouble();
    t.row.byrate3 = cell(r, row, 5).toStdString();
    return t;
}

const char* const kTaxColumns =
    "select bydate, bycode, bygkumk::text, byrate1::text, byrate2::text, byrate3::text "
    "from boyuntax ";

}  // namespace

TaxChoice WageRunStore::taxInForce(const QString& month) {
    // When the table has no 'G' rows at all, both subqueries are null, no row matches, and the
    // result is the empty `TaxChoice`.
    return taxFrom(m_connection.open(
        kRead,
        QLatin1String(kTaxColumns) +
            QStringLiteral(
                "where bygubn = 'G' and bydate = coalesce("
                "(select max(bydate) from boyuntax where bygubn = 'G' and left(bydate, 6) <= $1), "
                "(select max(bydate) from boyuntax where bygubn = 'G')) "
                "order by bycode limit 1"),
        {month}));
}

// The recorded table is looked up by its exact `bydate` and `bycode`. Only when that lookup
// returns nothing does the month decide through `taxInForce`.
TaxChoice WageRunStore::taxRow(const QString& bydate, const QString& bycode, const QString& month) {
    TaxChoice t = taxFrom(m_connection.open(
        kRead,
        QLatin1String(kTaxColumns) +
            QStringLiteral("where bygubn = 'G' and bydate = $1 and bycode = $2"),
        {bydate, bycode}));
    return t.bydate.isEmpty() ? taxInForce(month) : t;
}

QStringList WageRunStore::pendingReadDates(const QString& mid, const QString& site,
                                           const QString& month) {
    // Waiting reads: check state empty or "5".."8" (the day preparation's rule).
    // A departure read may belong to the day before (a night shift).
    const auto r = m_connection.open(
        kRead,
        QStringLiteral("select distinct d from ("
                       " select plinal::text as d from term_plrfin where member_mid = $1 "
                       " and pliscode = $2 and plinal >= $3 and plinal < $4 "
                       " and (plichk is null or plichk < '1' or (plichk >= '5' and plichk < '9')) "
                       " and coalesce(btrim(plichk), '') in ('', '5', '6', '7', '8') "
                       " union select plonal from term_plrfout where member_mid = $1 "
                       " and ploscode = $2 and plonal >= $3 and plonal < $4 "
                       " and (plochk is null or plochk < '1' or (plochk >= '5' and plochk < '9')) "
                       " and coalesce(btrim(plochk), '') in ('', '5', '6', '7', '8')"
                       ") x where d ~ '^[0-9]{8}$' and left(d, 6) = $3 order by d"),
        {mid, site, month, nextMonth(month)});
    // The regex and the `left(d, 6)` test keep only eight-digit dates of the month. The departure
    // side is selected as `plonal` with no cast, so it is already text.
    QStringList out;
    for (const auto& row : r.rows) out << cell(r, row, 0);
    // The day before a departure-only date is prepared too (its night shift).
    QStringList withEves = out;
    // Each date found, not only departure dates, adds its previous day when that day is in the
    // same month. For example, 20270305 adds 20270304, but 20270301 adds nothing because 20270228
    // belongs to month 202702.
    for (const QString& d : out) {
        const QDate day = QDate::fromString(d, QStringLiteral("yyyyMMdd"));
        const QString eve = day.addDays(-1).toString(QStringLiteral("yyyyMMdd"));
        if (eve.left(6) == month && !withEves.contains(eve)) withEves << eve;
    }
    // Sorting the yyyyMMdd texts as strings also puts them in date order.
    withEves.sort();
    return withEves;
}

// `dates` and `starts` are parallel. `starts` needs at least as many entries as `dates`, since
// `starts[i]` is read for each date.
int WageRunStore::prepareDays(const QString& mid, const QString& comcode, const QString& site,
                              const QStringList& dates, const QStringList& starts) {
    std::vector<remote::Statement> statements;
    for (int i = 0; i < dates.size(); ++i) {
        // Each date gets both functions, always `pnmrfin` first and then `pnmrfinzzz`, in date
        // order within a single batch.
        for (const char* fn : {"pnmrfin", "pnmrfinzzz"}) {
            statements.push_back({QStringLiteral("select %1($1, $2, $3, $4, $5)").arg(QLatin1String(fn)),
                                  {mid, comcode, dates[i], site, starts[i]}});
        }
    }
    // With no dates, the connection is not used at all.
    if (statements.empty()) return 0;
    const auto affected = m_connection.executeBatch(kWrite, statements);
    int n = 0;
    // The result is the sum of the affected counts the batch reports over all calls, not a count
    // of dates.
    for (qint64 a : affected) n += static_cast<int>(a);
    return n;
}

int WageRunStore::write(const QString& mid, const QString& comcode, const QString& site,
                         const QString& month, const QString& answer, const TaxChoice& tax,
                         const QString& user, const std::vector<DayRow>& rows) {
    // Columns of the insert as parallel arrays: one statement for the month.
    std::vector<QString> nal, juno, sucode, ccode, ocode, secno, dumy;
    std::array<std::vector<QString>, 21> money;  // wdupr, wdwor1..8, wdwor11..13, wdkum .. wdju
    std::vector<QString> mNal, mJuno, mMin;
    for (auto& v : {&nal, &juno, &sucode, &ccode, &ocode, &secno, &dumy}) v->reserve(rows.size());
    for (const DayRow& d : rows) {
        // Every row must carry a non-null arrival, because it is dereferenced here without a
        // check.
        const Arrival& a = *d.arrival;
        nal.push_back(a.nal);
        juno.push_back(a.juno);
        sucode.push_back(a.sucode);
        ccode.push_back(a.ccode);
        ocode.push_back(a.ocode);
        secno.push_back(a.secno);
        dumy.push_back(a.dumy);
        // `c` walks the 21 money arrays in column order: 1 rate, 8 `wdwor1..8`, 3 run units and 9
        // named columns, 21 in total.
        std::size_t c = 0;
        // The rate as stored, the rest as computed.
        money[c++].push_back(a.lupr.isEmpty() ? QStringLiteral("0") : a.lupr);
        for (int k = 1; k <= 8; ++k)
            money[c++].push_back(number(d.wage.at("wdwor" + std::to_string(k))));
        for (int k = 0; k < 3; ++k) money[c++].push_back(number(d.runUnits[k]));
        for (const char* col : {"wdkum", "wdsd1", "wdsd2", "wdsd3", "wdgj1", "wdgj2", "wdgj3",
                                "wdgab", "wdju"})
            money[c++].push_back(number(d.wage.at(col)));
        // Only rows with both times get a minutes update. Other arrivals keep their stored
        // minutes.
        if (d.timed) {
            mNal.push_back(a.nal);
            mJuno.push_back(a.juno);
            mMin.push_back(QString::number(d.minutes));
        }
    }
    // Parameter numbering: $1..$4 are mid, comcode, site and user. $5..$11 are the seven text
    // arrays. $12..$32 are the 21 money arrays. $33 is the rate again, for `wdrunupr`. $34 and $35
    // are the tax table's date and code.
    remote::Params insertParams{mid, comcode, site, user};
    for (const auto* v : {&nal, &juno, &sucode, &ccode, &ocode, &secno, &dumy})
        insertParams << textArray(*v);
    for (const auto& v : money) insertParams << textArray(v);
    // What the run used for each row: its rate (as wdupr), the tax table.
    insertParams << textArray(money[0]) << tax.bydate << tax.bycode;
    QString unnestArgs;
    // The loop emits $5..$33: the first seven casts are `text[]` and the remaining 22 are
    // `numeric[]`. Together they produce the 29 columns of `r.*`, from `wdnal` to `wdrunupr`.
    for (int i = 5; i <= 4 + 7 + 21 + 1; ++i) {
        if (i > 5) unnestArgs += QStringLiteral(", ");
        unnestArgs += QStringLiteral("$%1::%2[]").arg(i).arg(i <= 11 ? QStringLiteral("text")
                                                                   : QStringLiteral("numeric"));
    }
    // `nullif` stores NULL for `wdrunbydate` and `wdrunbycode` when the run had no tax row, so
    // empty texts are never written.
    const QString insertSql =
        QStringLiteral(
            "insert into workday (member_mid, wdcomcode, wdscode, wdupdateid, wdupdatedate, "
            "wdbigo, wddt, wdchk, wdnal, wdjuno, wdsucode, wdccode, wdocode, wdsecno, wddumy, "
            "wdupr, wdwor1, wdwor2, wdwor3, wdwor4, wdwor5, wdwor6, wdwor7, wdwor8, "
            "wdwor11, wdwor12, wdwor13, wdkum, wdsd1, wdsd2, wdsd3, wdgj1, wdgj2, wdgj3, wdgab, wdju, "
            "wdrunupr, wdrunbydate, wdrunbycode) "
            "select $1, $2, $3, $4, current_timestamp, '', '1', '', r.*, nullif($34, ''), "
            "nullif($35, '') "
            "from unnest(%1) as r").arg(unnestArgs);

    const QString next = nextMonth(month);
    std::vector<remote::Statement> batch;
    // The run's record first: its row lock makes a second run of the same
    // site-month wait here until the first one has committed.
    batch.push_back({QStringLiteral("select pomini_wagerun_begin($1, $2, $3, $4, $5, $6, $7, $8)"),
                     {comcode, site, month, answer, tax.bydate, tax.bycode, user,
                      static_cast<int>(rows.size())}});
    // Both deletes use the same range plus `left(..., 6)` test as the reads, so exactly the month
    // being rewritten is cleared before the insert.
    batch.push_back({QStringLiteral("delete from workmon where member_mid = $1 and wmcomcode = $2 "
                                    "and wmscode = $3 and wmnal >= $4 and wmnal < $5 "
                                    "and left(wmnal, 6) = $4"),
                     {mid, comcode, site, month, next}});
    batch.push_back({QStringLiteral("delete from workday where member_mid = $1 and wdcomcode = $2 "
                                    "and wdscode = $3 and wdnal >= $4 and wdnal < $5 "
                                    "and left(wdnal, 6) = $4"),
                     {mid, comcode, site, month, next}});
    // With no rows, the insert is left out but the deletes still run, which empties the month.
    if (!rows.empty()) batch.push_back({insertSql, insertParams});
    if (!mNal.empty()) {
        batch.push_back(
            {QStringLiteral(
                 "update pliworkday p set pliwdworkmin = r.m, pliwdregcalc = current_timestamp, "
                 "pliwdusercalc = $4 "
                 "from unnest($5::text[], $6::text[], $7::numeric[]) as r(nal, juno, m) "
                 "where p.member_mid = $1 and p.pliwdcomcode = $2 and p.pliwdscode = $3 "
                 "and p.pliwdnal = r.nal and p.pliwdjuno = r.juno"),
             {mid, comcode, site, user, textArray(mNal), textArray(mJuno), textArray(mMin)}});
    }
    try {
        const auto affected = m_connection.executeBatch(kWrite, batch);
        // The index 2 counts on the batch order above: begin, `workmon` delete, `workday` delete.
        return affected.size() > 2 ? static_cast<int>(affected[2]) : 0;  // the workday delete
    } catch (const remote::DatabaseError& e) {
        // 55P03: the lock wait of pomini_wagerun_begin ran out.
        if (e.sqlstate() == QLatin1String("55P03")) throw remote::RemoteError(msgBusy());
        // Any other database error is rethrown unchanged.
        throw;
    }
}

std::optional<RunRecord> WageRunStore::runRecord(const QString& mid, const QString& comcode,
                                                 const QString& site, const QString& month) {
    const auto r = m_connection.open(
        kRead,
        QStringLiteral("select wranswer, wrbydate, wrbycode, wruser, "
                       "to_char(wrat, 'YYYY-MM-DD HH24:MI:SS.US'), wrrows from wagerun "
                       "where member_mid = $1 and wrcomcode = $2 and wrscode = $3 and wrmonth = $4"),
        {mid, comcode, site, month});
    if (r.rows.empty()) return std::nullopt;
    const auto& row = r.rows.front();
    // `wrat` comes back as text down to microseconds. An empty `wrrows` gives 0.
    return RunRecord{cell(r, row, 0), cell(r, row, 1), cell(r, row, 2),
                     cell(r, row, 3), cell(r, row, 4), cell(r, row, 5).toInt()};
}

std::optional<core::ColumnRow> WageRunStore::workday(const QString& mid, const QString& comcode,
                                                     const QString& site, const QString& date,
                                                     const QString& juno) {
    const auto r = m_connection.open(
        kRead,
        QStringLiteral("select wdupr, wdwor1, wdwor2, wdwor3, wdwor4, wdwor5, wdwor6, wdwor7, "
                       "wdwor8, wdwor11, wdwor12, wdwor13, wdkum, wdsd1, wdsd2, wdsd3, wdgj1, "
                       "wdgj2, wdgj3, wdgab, wdju, wdupdateid, wdrunupr::text as wdrunupr, "
                       "wdrunbydate, wdrunbycode, "
                       "to_char(wdupdatedate, 'YYYY-MM-DD HH24:MI:SS.US') as wdupdatedate "
                       "from workday where member_mid = $1 and wdcomcode = $2 and wdscode = $3 "
                       "and wdnal = $4 and wdjuno = $5"),
        {mid, comcode, site, date, juno});
    if (r.rows.empty()) return std::nullopt;
    // As with the other reads, only the first matching row is returned.
    return columnRow(r, r.rows.front());
}

QStringList WageRunStore::companiesOf(const QString& mid, const QString& site, const QString& date,
                                      const QString& juno) {
    // Company is not filtered here, so every company code with an arrival for that worker, date
    // and site is listed, in code order.
    const auto r = m_connection.open(
        kRead,
        QStringLiteral("select pliwdcomcode from pliworkday where member_mid = $1 "
                       "and pliwdscode = $2 and pliwdnal = $3 and pliwdjuno = $4 "
                       "order by pliwdcomcode"),
        {mid, site, date, juno});
    QStringList out;
    for (const auto& row : r.rows) out << cell(r, row, 0);
    return out;
}

}  // namespace pomini::wagerun

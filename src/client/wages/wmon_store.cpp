/*
 * Builds and runs the SQL behind the daily-wage statement of one site-month through the shared
 * remote connection. Each query's text is assembled from fixed pieces and small SQL builders, and
 * every caller value is bound as a $n parameter. The open methods fill a DataSet for display. The
 * other methods read a QueryResult into plain structs by case-insensitive column lookup, so an
 * absent column reads as empty text or 0. The edit path reads runStamp and loadDays first; save
 * then sends the run hold, the day rows, the workmon row and, when asked, the labor rate in a
 * single executeBatch call, turning two server error codes into StatementRebuilt.
 */
#include "wages/wmon_store.h"

#include "remote/remote_error.h"
#include "remote/remote_sql.h"

namespace pomini::wages {
namespace {

// Query labels passed as the first argument of each open. kFind is shared by headcount,
// rowsElsewhere, runStamp and the save batch, while the other queries pass their own literal
// labels.
const QString kOpen = QStringLiteral("dstpOpen7");
const QString kFind = QStringLiteral("dstpFind1");

// Σ wmtwor1…8 of workmon `w`, nulls 0.
QString unitsSum(const char* alias) {
    QStringList parts;
    for (int k = 1; k <= 8; ++k) {
        // The alias fills %1 and the index fills %2, so unitsSum("w") gives "coalesce(w.wmtwor1,
        // 0) + ... + coalesce(w.wmtwor8, 0)". The coalesce stops one null column from making the
        // whole sum null.
        parts << QStringLiteral("coalesce(%1.wmtwor%2, 0)").arg(QLatin1String(alias)).arg(k);
    }
    return parts.join(QStringLiteral(" + "));
}

// Joins one coalesced term per column with " + ", in the order given. For example, grossPay("w")
// yields "coalesce(w.wmkum, 0) + coalesce(w.wmsd1, 0) + coalesce(w.wmsd2, 0) + coalesce(w.wmsd3,
// 0)".
QString moneySum(const char* alias, std::initializer_list<const char*> columns) {
    QStringList parts;
    for (const char* c : columns) {
        parts << QStringLiteral("coalesce(%1.%2, 0)").arg(QLatin1String(alias), QLatin1String(c));
    }
    return parts.join(QStringLiteral(" + "));
}

// grossPay and deductions are each substituted twice in the statement and totals queries: once on
// their own, and once inside the difference gross minus deductions that forms the total column.
QString grossPay(const char* a) { return moneySum(a, {"wmkum", "wmsd1", "wmsd2", "wmsd3"}); }
QString deductions(const char* a) {
    return moneySum(a, {"wmgab", "wmju", "wmgj1", "wmgj2", "wmgj3", "wmbkum", "wmykum", "wmgkum"});
}

// A worker counts as disabled by his insurance row (`i`).
const QString kDisabled = QStringLiteral(
    "(coalesce(i.ligi9, '') <> '' or coalesce(i.liyi5, '') not in ('', '0') "
    "or coalesce(i.liyi6, '') <> '')");

// The stay status texts by the first two characters of listay.
const QString kStayCodes = QStringLiteral(
    "(values ('01', 'C1. 일시취재'), ('02', 'C2. 단기상용'), ('03', 'C3. 단기종합'), "
    "('04', 'C4. 단기취업'), ('05', 'C9. 유학(재외국민)'), ('06', 'D1. 문화예술'), "
    "('07', 'D2. 유학'), ('08', 'D3. 산업연수'), ('09', 'D4. 일반연수'), ('10', 'D5. 취재'), "
    "('11', 'D6. 종교'), ('12', 'D7. 주재'), ('13', 'D8. 기업투자'), ('14', 'D9. 무역경영'), "
    "('15', 'E1. 교수'), ('16', 'E2. 회화지도'), ('17', 'E3. 연구'), ('18', 'E4. 기술지도'), "
    "('19', 'E5. 전문직업'), ('20', 'E6. 예술흥행'), ('21', 'E7. 특정활동'), "
    "('22', 'E8. 연수취업'), ('23', 'E9. 비전문취업'), ('24', 'F1. 방문동거'), "
    "('25', 'F2. 거주'), ('26', 'F3. 동반'), ('27', 'F4. 재외동포'), ('28', 'F5. 영주'), "
    "('29', 'F6. 결혼이민'), ('30', 'G1. 기타'), ('31', 'H1. 관광취업'), "
    "('32', 'H2. 방문취업')) st(code, txt)");

// The codes of a daily wage row compared as the statement rows group them.
const QString kDayKey = QStringLiteral(
    "member_mid = $1 and wdcomcode = $2 and wdjuno = $3 and wdscode = $4 "
    "and coalesce(wdsucode, '') = $5 and coalesce(wdccode, '') = $6 "
    "and coalesce(wdocode, '') = $7");

// The order matters. The existing-day update binds these columns as $11 to $19 in this order, and
// the insert's column list names wdkum through wdju in the same order, so adding or reordering an
// entry means changing both statements.
const char* const kMoneyColumns[] = {"wdkum", "wdsd1", "wdsd2", "wdsd3", "wdgj1",
                                     "wdgj2", "wdgj3", "wdgab", "wdju"};

// Finds the column by a linear, case-insensitive name match and converts the cell through
// DataSet::textOf using the column's type. An unknown name yields an empty string rather than an
// error, and number then reads that as 0.
QString cell(const remote::QueryResult& r, std::size_t row, const QString& name) {
    for (std::size_t c = 0; c < r.columns.size(); ++c) {
        if (r.columns[c].name.compare(name, Qt::CaseInsensitive) == 0) {
            return remote::DataSet::textOf(r.rows[row][c], r.columns[c].type);
        }
    }
    return {};
}

double number(const remote::QueryResult& r, std::size_t row, const QString& name) {
    return cell(r, row, name).toDouble();
}

// Turns a month such as "202405" into its first day, "20240501". This is the form the wmnal
// columns and the lower bound in loadDays are compared with.
QString monthFirst(const QString& yyyymm) { return yyyymm + QStringLiteral("01"); }

}  // namespace

QString wageText(double value) {
    // Money is whole won and units have three decimals at most: fixed text
    // without an exponent, trailing zeros dropped.
    QString text = QString::number(value, 'f', 6);
    // Worked examples: 1234.5 prints as "1234.500000" and trims to "1234.5". 15000 prints as
    // "15000.000000" and trims to "15000." and then "15000". The zeros loop stops at the dot, so
    // whole digits are never chopped.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    // A tiny negative such as -0.0000001 prints as "-0.000000" and trims to "-0", which is
    // normalised here to "0".
    if (text == QStringLiteral("-0")) text = QStringLiteral("0");
    return text;
}

// Builds one select per statement row. The jc CTE counts each worker number's workmon rows for the
// company and month across all sites, since it has no site filter. Names, bank, labour options,
// insurance and stay text come through left joins, so a missing lookup gives null. The inner join
// to labor drops statement rows that have no labor row.
bool WmonStore::openStatement(remote::DataSet& set, const QString& mid, const QString& ecode,
                              const QString& scode, const QString& yyyymm) {
    QStringList days;
    // Lists all 31 day columns, w.wmwor1 to w.wmwor31, whatever the month's length.
    for (int d = 1; d <= 31; ++d) days << QStringLiteral("w.wmwor%1").arg(d);
    // The five .arg values fill %1 with the units sum, %2 with gross pay, %3 with deductions, %4
    // with the disabled test and %5 with the stay table. %2 and %3 each appear twice and both
    // places are filled. ldepositor is blank when the bank number is empty; otherwise it is the
    // depositor, or the worker name when that is empty, cut to 20 characters. foregubn depends on
    // whether lforchk is '1' and whether the eighth character of wmjuno compares at or below '4'.
    const QString sql =
        QStringLiteral(
            "with jc as (select wmjuno, count(*) as junocount from workmon "
            "where member_mid = $1 and wmcomcode = $2 and wmnal = $4 group by wmjuno) "
            "select l.lname, w.wmjuno, w.wmscode, w.wmsucode, w.wmccode, w.wmocode, s.sname, "
            "su.suname, c.cname, o.oname, ") +
        days.join(QStringLiteral(", ")) +
        QStringLiteral(", w.wmil, (%1)::numeric(12,3) as wortotal, w.wmupr, w.wmkum, "
                       "w.wmsd1, w.wmsd2, w.wmsd3, w.wmgj1, w.wmgj2, w.wmgj3, w.wmgab, w.wmju, "
                       "w.wmbkum, w.wmykum, w.wmgkum, (%2) as sdtotal, (%3) as gjtotal, "
                       "(%2) - (%3) as total, l.linal, b.bname, l.lbankno, "
                       "case when coalesce(l.lbankno, '') = '' then '' "
                       "else left(coalesce(nullif(l.ldepositor, ''), l.lname), 20) end "
                       "as ldepositor, "
                       "case when %4 then '장애인' else '' end as jgubn, "
                       "case when coalesce(lo.lforchk, '') = '1' then "
                       "case when substr(w.wmjuno, 8, 1) <= '4' then '체크' else '외국인' end "
                       "else case when substr(w.wmjuno, 8, 1) <= '4' then '' else '체크' end "
                       "end as foregubn, "
                       "i.lipassport, n.ncodename as nname, coalesce(st.txt, '') as listaygubn, "
                       "jc.junocount "
                       "from workmon w "
                       "join labor l on l.member_mid = w.member_mid and l.lcomcode = w.wmcomcode "
                       "and l.ljuno = w.wmjuno "
                       "join jc on jc.wmjuno = w.wmjuno "
                       "left join bank b on b.member_mid = w.member_mid and b.bcode = l.lbank "
                       "left join laboroption lo on lo.member_mid = w.member_mid "
                       "and lo.lcomcode = w.wmcomcode and lo.ljuno = w.wmjuno "
                       "left join laborisrnc i on i.member_mid = $1 and i.licomcode = $2 "
                       "and i.lijuno = w.wmjuno "
                       "left join nationalcode n on n.ncode = i.liforeign "
                       "left join %5 on st.code = left(i.listay, 2) "
                       "left join site s on s.member_mid = w.member_mid and s.scode = w.wmscode "
                       "left join subconst su on su.site_member_mid = w.member_mid "
                       "and su.site_scode = w.wmscode and su.sucode = w.wmsucode "
                       "left join customer c on c.member_mid = w.member_mid "
                       "and c.ccode = w.wmccode "
                       "left join occtype o on o.member_mid = w.member_mid "
                       "and o.ocode = w.wmocode "
                       "where w.member_mid = $1 and w.wmcomcode = $2 and w.wmscode = $3 "
                       "and w.wmnal = $4 "
                       "order by l.lname, w.wmjuno, w.wmscode, w.wmsucode, w.wmccode, "
                       "w.wmocode")
            .arg(unitsSum("w"), grossPay("w"), deductions("w"), kDisabled, kStayCodes);
    // Parameters bind in order: $1 member, $2 company, $3 site, $4 first day of the month. The
    // same $1, $2 and $4 are reused in the jc CTE and the insurance join.
    return remote::fbTableOpen(m_connection, set, kOpen, sql,
                               {mid, ecode, scode, monthFirst(yyyymm)});
}

// Returns one aggregate row even for a site-month with no statement rows, because every sum is
// coalesced to 0 and count(*) gives 0. wmincal counts statement rows, so a worker with rows under
// several codes counts more than once, unlike in headcount.
bool WmonStore::openTotals(remote::DataSet& set, const QString& mid, const QString& ecode,
                           const QString& scode, const QString& yyyymm) {
    const QString sql =
        QStringLiteral(
            "select count(*) as wmincal, coalesce(sum(w.wmil), 0) as wmilcal, "
            "coalesce(sum(%1), 0)::numeric(14,3) as worcal, "
            "coalesce(sum(w.wmkum), 0) as wmkumcal, coalesce(sum(w.wmgab), 0) as gabcal, "
            "coalesce(sum(w.wmju), 0) as jucal, coalesce(sum(w.wmbkum), 0) as bkumcal, "
            "coalesce(sum(w.wmykum), 0) as ykumcal, coalesce(sum(w.wmgkum), 0) as gkumcal, "
            "coalesce(sum(%2), 0) as sdtocal, coalesce(sum(%3), 0) as gjtocal, "
            "coalesce(sum((%2) - (%3)), 0) as tocal "
            "from workmon w where w.member_mid = $1 and w.wmcomcode = $2 and w.wmscode = $3 "
            "and w.wmnal = $4")
            .arg(unitsSum("w"), grossPay("w"), deductions("w"));
    return remote::fbTableOpen(m_connection, set, QStringLiteral("dstpOpen10"), sql,
                               {mid, ecode, scode, monthFirst(yyyymm)});
}

// Counts the distinct worker numbers of the site-month, then classifies each one through left
// joins, so a worker without insurance or option rows still counts in allcnt. Men and women are
// chosen by whether the eighth character of the number is an odd or an even digit. Any other
// character falls in neither group, so men plus women can be less than all.
Headcount WmonStore::headcount(const QString& mid, const QString& ecode, const QString& scode,
                               const QString& yyyymm) {
    const QString sql =
        QStringLiteral(
            "select count(*) as allcnt, "
            "count(*) filter (where substr(x.juno, 8, 1) in ('1', '3', '5', '7', '9')) as men, "
            "count(*) filter (where substr(x.juno, 8, 1) in ('0', '2', '4', '6', '8')) as women, "
            "count(*) filter (where %1) as disabled, "
            "count(*) filter (where coalesce(lo.lforchk, '') = '1') as foreigners "
            "from (select distinct wmjuno as juno from workmon where member_mid = $1 "
            "and wmcomcode = $2 and wmscode = $3 and wmnal = $4) x "
            "left join laborisrnc i on i.member_mid = $1 and i.licomcode = $2 "
            "and i.lijuno = x.juno "
            "left join laboroption lo on lo.member_mid = $1 and lo.lcomcode = $2 "
            "and lo.ljuno = x.juno")
            .arg(kDisabled);
    const remote::QueryResult r =
        m_connection.open(kFind, sql, {mid, ecode, scode, monthFirst(yyyymm)});
    Headcount h;
    // An empty result leaves every count at 0. The counts arrive as text through cell and are
    // truncated to int.
    if (r.rows.empty()) return h;
    h.all = int(number(r, 0, QStringLiteral("allcnt")));
    h.men = int(number(r, 0, QStringLiteral("men")));
    h.women = int(number(r, 0, QStringLiteral("women")));
    h.disabled = int(number(r, 0, QStringLiteral("disabled")));
    h.foreigners = int(number(r, 0, QStringLiteral("foreigners")));
    return h;
}

// Unlike openStatement, there is no site filter: this lists the worker's workmon rows for the
// month at every site, with the month bound as $3 and the worker number as $4.
bool WmonStore::openMoves(remote::DataSet& set, const QString& mid, const QString& ecode,
                          const QString& yyyymm, const QString& juno) {
    const QString sql =
        QStringLiteral(
            "select s.sname, c.cname, o.oname, w.wmil, (%1)::numeric(12,3) as wortotal "
            "from workmon w "
            "left join site s on s.member_mid = w.member_mid and s.scode = w.wmscode "
            "left join customer c on c.member_mid = w.member_mid and c.ccode = w.wmccode "
            "left join occtype o on o.member_mid = w.member_mid and o.ocode = w.wmocode "
            "where w.member_mid = $1 and w.wmcomcode = $2 and w.wmnal = $3 and w.wmjuno = $4 "
            "order by w.wmscode, w.wmsucode, w.wmccode, w.wmocode")
            .arg(unitsSum("w"));
    return remote::fbTableOpen(m_connection, set, QStringLiteral("dstpOpen2"), sql,
                               {mid, ecode, monthFirst(yyyymm), juno});
}

WageMonth WmonStore::loadDays(const QString& mid, const QString& ecode, const QString& yyyymm,
                              const WmonKey& key) {
    QStringList columns;
    // The selected columns follow core::WageRow::columns(), and the same list fills each WageRow
    // below, so the query and the struct stay in step.
    for (const std::string& c : core::WageRow::columns()) columns << QString::fromStdString(c);
    // kDayKey binds $1 to $7. $8 and $9 bound the dates as "yyyymm01" and "yyyymm31" in every
    // month; for February that is "20240201" to "20240231".
    const QString sql = QStringLiteral("select wdnal, ") + columns.join(QStringLiteral(", ")) +
                        QStringLiteral(" from workday where ") + kDayKey +
                        QStringLiteral(" and wdnal between $8 and $9 order by wdnal");
    const remote::QueryResult r = m_connection.open(
        QStringLiteral("dstpOpen6"), sql,
        {mid, ecode, key.juno, key.scode, key.sucode, key.ccode, key.ocode, monthFirst(yyyymm),
         yyyymm + QStringLiteral("31")});
    WageMonth month;
    for (std::size_t i = 0; i < r.rows.size(); ++i) {
        // For example, wdnal "20240307" gives mid(6, 2) = "07", so day 7 is stored at month[6]. A
        // date whose day part is not 1 to 31 is skipped. Because rows are ordered by wdnal, a
        // later row on the same day overwrites an earlier one.
        const int day = cell(r, i, QStringLiteral("wdnal")).mid(6, 2).toInt();
        if (day < 1 || day > 31) continue;
        WageDay& d = month[day - 1];
        d.exists = true;
        for (const QString& c : columns) d.wage.at(c.toStdString()) = number(r, i, c);
    }
    return month;
}

core::ColumnRow WmonStore::loadSettings(const QString& mid) {
    // select * takes whatever columns nmconf has. Only the first row is read, and names are
    // lowercased so later lookups do not depend on the server's letter case.
    const remote::QueryResult r = m_connection.open(
        QStringLiteral("dstpOpen6"), QStringLiteral("select * from nmconf where member_mid = $1"),
        {mid});
    core::ColumnRow row;
    if (r.rows.empty()) return row;
    for (std::size_t c = 0; c < r.columns.size(); ++c) {
        row.setText(r.columns[c].name.toLower().toStdString(),
                    remote::DataSet::textOf(r.rows[0][c], r.columns[c].type).toStdString());
    }
    return row;
}

core::TaxRow WmonStore::loadTaxRow(const QString& yyyymm) {
    const remote::QueryResult r = m_connection.open(
        QStringLiteral("dstpOpen3"),
        QStringLiteral(
            "select bygkumk, byrate1, byrate2, byrate3 from boyuntax where bygubn = 'G' "
            "and bydate = coalesce((select max(bydate) from boyuntax where bygubn = 'G' "
            "and left(bydate, 6) <= $1), (select max(bydate) from boyuntax where bygubn = 'G')) "
            "order by bycode limit 1"),
        {yyyymm});
    core::TaxRow tax;
    // When there is no tax table at all, the default-constructed TaxRow is returned.
    if (r.rows.empty()) return tax;
    // The numeric fields go through number, so a null or missing value becomes 0. byrate3 is kept
    // as text.
    tax.bygkumk = number(r, 0, QStringLiteral("bygkumk"));
    tax.byrate1 = number(r, 0, QStringLiteral("byrate1"));
    tax.byrate2 = number(r, 0, QStringLiteral("byrate2"));
    tax.byrate3 = cell(r, 0, QStringLiteral("byrate3")).toStdString();
    return tax;
}

QStringList WmonStore::rowsElsewhere(const QString& mid, const QString& ecode, const WmonKey& key,
                                     const QStringList& dates) {
    // An empty date list returns at once, without sending a query.
    if (dates.isEmpty()) return {};
    // The dates travel as one comma-joined parameter, $4, which the server splits with
    // string_to_array. The not(...) clause drops rows carrying the statement row's own key,
    // comparing the optional codes as '' just as kDayKey does.
    const remote::QueryResult r = m_connection.open(
        kFind,
        QStringLiteral(
            "select d.wdnal, s.sname, c.cname, o.oname from workday d "
            "left join site s on s.member_mid = d.member_mid and s.scode = d.wdscode "
            "left join customer c on c.member_mid = d.member_mid and c.ccode = d.wdccode "
            "left join occtype o on o.member_mid = d.member_mid and o.ocode = d.wdocode "
            "where d.member_mid = $1 and d.wdcomcode = $2 and d.wdjuno = $3 "
            "and d.wdnal = any(string_to_array($4, ',')) "
            "and not (d.wdscode = $5 and coalesce(d.wdsucode, '') = $6 "
            "and coalesce(d.wdccode, '') = $7 and coalesce(d.wdocode, '') = $8) "
            "order by d.wdnal, d.wdscode"),
        {mid, ecode, key.juno, dates.join(QLatin1Char(',')), key.scode, key.sucode, key.ccode,
         key.ocode});
    QStringList lines;
    for (std::size_t i = 0; i < r.rows.size(); ++i) {
        const QString nal = cell(r, i, QStringLiteral("wdnal"));
        // Formats "20240307" with the site, customer and occupation names as "2024-03-07
        // sname/cname/oname". A name missing from a left join leaves its slot empty.
        lines << nal.left(4) + QLatin1Char('-') + nal.mid(4, 2) + QLatin1Char('-') + nal.mid(6, 2) +
                     QLatin1Char(' ') + cell(r, i, QStringLiteral("sname")) + QLatin1Char('/') +
                     cell(r, i, QStringLiteral("cname")) + QLatin1Char('/') +
                     cell(r, i, QStringLiteral("oname"));
    }
    return lines;
}

QString WmonStore::runStamp(const QString& mid, const QString& ecode, const QString& scode,
                            const QString& yyyymm) {
    // The stamp is formatted as text down to microseconds, and that text is what a caller keeps as
    // runSeen for save. No row, or a null wrat, returns an empty string.
    const auto r = m_connection.open(
        kFind,
        QStringLiteral("select to_char(wrat, 'YYYY-MM-DD HH24:MI:SS.US') from wagerun "
                       "where member_mid = $1 and wrcomcode = $2 and wrscode = $3 "
                       "and wrmonth = $4"),
        {mid, ecode, scode, yyyymm});
    if (r.rows.empty() || r.rows.front()[0].isNull()) return {};
    return r.rows.front()[0].toString();
}

void WmonStore::save(const StatementSave& s) {
    // Every statement is collected first and sent in one executeBatch call at the end, so the
    // order in which they are pushed here is the order the server runs them.
    std::vector<remote::Statement> batch;
    const WmonKey& k = s.key;
    // The statement row first: a run of the month waits for this save, and a
    // run since the days were read (or one running now) stops it here.
    batch.push_back({QStringLiteral("select pomini_wagerun_hold($1, $2, $3, $4, $5, $6, $7, $8, $9)"),
                     {s.ecode, monthFirst(s.yyyymm), k.juno, k.scode, k.sucode, k.ccode, k.ocode,
                      s.yyyymm, s.runSeen}});
    // Each day takes one of three paths. An existing day marked remove is deleted. Any other
    // existing day is updated in place. A day that did not exist is first cleared for the worker's
    // date and then inserted.
    for (const DaySave& day : s.days) {
        // key fills $1 to $8 with kDayKey's seven values plus the date, and is shared by the
        // delete and the update of an existing day.
        remote::Params key{s.mid, s.ecode, k.juno, k.scode, k.sucode, k.ccode, k.ocode, day.date};
        // remove only counts together with existed; a day with remove but no existing row takes
        // the insert path below.
        if (day.existed && day.remove) {
            batch.push_back({QStringLiteral("delete from workday where ") + kDayKey +
                                 QStringLiteral(" and wdnal = $8"),
                             key});
            continue;
        }
        if (day.existed) {
            // The run's units (wdwor11) stay: they tell what the run found
            // before the hand edit.
            QString sets = QStringLiteral("wdupr = $9::numeric, wdwor1 = $10::numeric");
            remote::Params params = key;
            params << wageText(day.wage.at("wdupr")) << wageText(day.wage.at("wdwor1"));
            // Placeholders are numbered from params.size() after each push. With the eight key
            // values and $9, $10 already bound, the money columns take $11 to $19 and the user
            // takes $20.
            for (const char* c : kMoneyColumns) {
                params << wageText(day.wage.at(c));
                sets += QStringLiteral(", %1 = $%2::numeric").arg(QLatin1String(c)).arg(params.size());
            }
            params << s.user;
            sets += QStringLiteral(", wdupdateid = $%1, wdupdatedate = localtimestamp")
                        .arg(params.size());
            batch.push_back({QStringLiteral("update workday set ") + sets +
                                 QStringLiteral(" where ") + kDayKey +
                                 QStringLiteral(" and wdnal = $8"),
                             params});
            continue;
        }
        // A new day replaces the worker's rows of that date wherever they are
        // (the notice names them), so one worker has one row a day.
        batch.push_back({QStringLiteral("delete from workday where member_mid = $1 "
                                        "and wdcomcode = $2 and wdjuno = $3 and wdnal = $4"),
                         {s.mid, s.ecode, k.juno, day.date}});
        // The insert uses the same numbering as the update: $9 rate, $10 units, $11 to $19 in
        // kMoneyColumns order, and $20 user. $10 is written again into wdwor11, and the remaining
        // unit and text columns get fixed values.
        remote::Params params = key;
        for (const char* c : {"wdupr", "wdwor1"}) params << wageText(day.wage.at(c));
        for (const char* c : kMoneyColumns) params << wageText(day.wage.at(c));
        params << s.user;
        batch.push_back(
            {QStringLiteral(
                 "insert into workday (member_mid, wdcomcode, wdjuno, wdscode, wdsucode, wdccode, "
                 "wdocode, wdnal, wdupr, wdwor1, wdwor2, wdwor3, wdkum, wdsd1, wdsd2, wdsd3, "
                 "wdgj1, wdgj2, wdgj3, wdgab, wdju, wdbigo, wddt, wdwor4, wdwor5, wdwor6, "
                 "wdwor7, wdwor8, wdchk, wdwor11, wdwor12, wdwor13, wdsecno, wddumy, "
                 "wdupdateid, wdupdatedate) values ($1, $2, $3, $4, $5, $6, $7, $8, "
                 "$9::numeric, $10::numeric, 0, 0, $11::numeric, $12::numeric, $13::numeric, "
                 "$14::numeric, $15::numeric, $16::numeric, $17::numeric, $18::numeric, "
                 "$19::numeric, '', '1', 0, 0, 0, 0, 0, '', $10::numeric, 0, 0, '', '', $20, "
                 "localtimestamp)"),
             params});
    }
    // monKey binds $3 to the month's first day, matching how wmnal is compared elsewhere, and the
    // five codes to $4 through $8.
    const remote::Params monKey{s.mid,   s.ecode,   monthFirst(s.yyyymm), k.juno,
                                k.scode, k.sucode,  k.ccode,              k.ocode};
    remote::Params params = monKey;
    // bkum, ykum and gkum take $9 to $11. A non-empty upr is added as $12; an empty one leaves
    // wmupr unchanged.
    params << s.bkum << s.ykum << s.gkum;
    QString sets = QStringLiteral("wmbkum = $9::numeric, wmykum = $10::numeric, "
                                  "wmgkum = $11::numeric");
    if (!s.upr.isEmpty()) {
        params << s.upr;
        sets += QStringLiteral(", wmupr = $12::numeric");
    }
    batch.push_back({QStringLiteral("update workmon set ") + sets +
                         QStringLiteral(" where member_mid = $1 and wmcomcode = $2 and wmnal = $3 "
                                        "and wmjuno = $4 and wmscode = $5 and wmsucode = $6 "
                                        "and wmccode = $7 and wmocode = $8"),
                     params});
    // The worker's own labor rate changes only when laborRate is set and a rate was given, reusing
    // the same text as wmupr.
    if (s.laborRate && !s.upr.isEmpty()) {
        batch.push_back({QStringLiteral("update labor set lupr = $4::numeric where member_mid = $1 "
                                        "and lcomcode = $2 and ljuno = $3"),
                         {s.mid, s.ecode, k.juno, s.upr}});
    }
    try {
        m_connection.executeBatch(kFind, batch);
    } catch (const remote::DatabaseError& e) {
        // P0002: rebuilt by a run; 55P03: a run held the row past the wait.
        if (e.sqlstate() == QLatin1String("P0002")) {
            throw StatementRebuilt(QStringLiteral(
                "저장하지 못했습니다. 그 사이 집계작업으로 이 월의 자료가 다시 만들어졌습니다.\n"
                "변경한 내용은 저장되지 않았습니다. 다시 만들어진 자료에서 수정하세요."));
        }
        if (e.sqlstate() == QLatin1String("55P03")) {
            throw StatementRebuilt(QStringLiteral(
                "저장하지 못했습니다. 이 월의 집계작업이 진행 중입니다.\n"
                "변경한 내용은 저장되지 않았습니다. 집계작업이 끝난 자료에서 수정하세요."));
        }
        // Any other sqlstate propagates as the original DatabaseError.
        throw;
    }
}

}  // namespace pomini::wages

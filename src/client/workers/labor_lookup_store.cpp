/*
 * Builds and runs the SQL behind the worker inquiry, the worker choosers, the three code lookups
 * and the ID-card report, all over one remote::Connection held by reference. openView assembles
 * its statement piece by piece from a LaborViewFilter and appends every value to a Params list
 * through bind(), so each placeholder number follows the append order. A chooser calls
 * clearTargets to empty and reopen the user's target table, then openWorkers for its source rows,
 * then moveWorker or addWorkday once per worker. ID cards go through storeCardChoice before
 * openCards reads the same tm_labor rows back. Moving a worker and testing for an existing workday
 * are left to database functions.
 */
#include "workers/labor_lookup_store.h"

#include "remote/remote_sql.h"
#include "workers/labor_lookup_rules.h"

namespace pomini::workers {
namespace {

// Provider names passed to the connection with each statement. The inquiry, the worker source, the
// chooser targets and the card rows each use their own name. moveWorker and addWorkday share
// kWriteProvider, and storeCardChoice uses kInsertProvider.
const QString kViewProvider = QStringLiteral("dstpOpen1");
const QString kWorkerProvider = QStringLiteral("dstpOpen2");
const QString kChoiceProvider = QStringLiteral("dstpFind3");
const QString kInsertProvider = QStringLiteral("dstpFind2");
const QString kCardProvider = QStringLiteral("dstpOpen6");
const QString kWriteProvider = QStringLiteral("dstpFind1");

// Appends a value and gives its placeholder.
QString bind(remote::Params& params, const QVariant& value) {
    params << value;
    // The number is the list's size after the append, so the first value bound becomes $1 and the
    // fifth becomes $5. A value can therefore be bound before or after its placeholder is written
    // into the text, as long as nothing else appends to the same Params.
    return QStringLiteral("$%1").arg(params.size());
}

// Treats a null, empty or all-blank leave date the same way, as "not left". The employed and
// months conditions use it; otherwise they compare lonal against today as text.
const QString kBlankLonal = QStringLiteral("coalesce(trim(l.lonal), '') = ''");

}  // namespace

// mid and ecode are always $1 and $2, and the stay rows come right after them. Each ticked
// condition then binds its own values in the order the ifs below run, so the final numbering
// depends on the filter.
void LaborLookupStore::openView(remote::DataSet& set, const QString& mid, const QString& ecode,
                                const LaborViewFilter& f) {
    remote::Params p;
    const QString pMid = bind(p, mid);
    const QString pEcode = bind(p, ecode);
    // Bound only when a condition uses it (an unused parameter has no type).
    QString pToday;
    // Binds f.today only on first use. The employed and months conditions then share one
    // placeholder, and the value is never bound when neither is on. Example: with both set, today
    // gets its number in the employed condition and byMonths reuses it.
    auto today = [&] {
        if (pToday.isEmpty()) pToday = bind(p, f.today);
        return pToday;
    };

    // The stay items as a list of bound pairs, so the names stay those of the register.
    QStringList stayRows;
    // Each item adds two parameters, its code and its text. Both are cast to text so that the
    // VALUES list below has typed columns for the left(li.listay, 2) join.
    for (const auto& item : stayStatusItems()) {
        const QString code = bind(p, item.first);
        const QString text = bind(p, item.second);
        stayRows << QStringLiteral("(%1::text, %2::text)").arg(code, text);
    }
    // The end date is shown only when the months condition is on: the hire date plus 12 months
    // less one day. For example, 20230315 gives 20240314. Otherwise an empty text column keeps the
    // column list the same.
    const QString dnal =
        f.byMonths ? QStringLiteral("to_char(to_date(l.linal, 'YYYYMMDD') + interval '12 months' "
                                    "- interval '1 day', 'YYYYMMDD')")
                   : QStringLiteral("''::text");

    // %1 to %4 are filled in order: the dnal expression, the VALUES rows, then the member and
    // company placeholders. The inner joins drop any worker whose site, sub-construction,
    // subcontractor or trade row is missing. laboroption, the laborisrnc subquery and the stay
    // name are optional. foregubn shows the check text when the foreigner option and the number's
    // 8th character disagree.
    QString sql = QStringLiteral(
        "select l.lname, l.ljuno, "
        "case l.ljunochk when '1' then '정상' when '2' then '오류' else '' end as junochk, "
        "s.sname, c.cname, o.oname, l.linal, l.lonal, %1 as dnal, l.linal1, l.lonal1, "
        "case l.ldt when 1 then '일당제' when 2 then '시급제' when 3 then '월정제' else '' end "
        "as dtname, l.lupr, case when l.laboruse = '1' then '마감' else '진행' end as usename, "
        "case substr(l.lbygubn, 1, 1) when '1' then 'O' when '0' then 'X' else '' end as health, "
        "case substr(l.lbygubn, 2, 1) when '1' then 'O' when '0' then 'X' else '' end as pension, "
        "case when lo.lp2 = '0' then 'X' else 'O' end as employ, "
        "trim(coalesce(l.laddr1, '') || ' ' || coalesce(l.laddr2, '')) as addr, l.lctel, l.lm, "
        "case when lo.lforchk = '1' then "
        "  case when substr(l.ljuno, 8, 1) > '4' then '외국인' else '체크' end "
        "else case when substr(l.ljuno, 8, 1) > '4' then '체크' else '' end end as foregubn, "
        "li.lipassport, li.nname, coalesce(st.name, '') as stayname, "
        "case when coalesce(li.j1 or li.j2 or li.j3, false) then '장애인' else '' end as jgubn, "
        "l.lscode, l.locode, lo.lforchk "
        "from labor l "
        "join site s on s.member_mid = l.member_mid and s.scode = l.lscode "
        "join subconst su on su.site_member_mid = l.member_mid and su.site_scode = l.lscode "
        "  and su.sucode = l.lsucode "
        "join customer c on c.member_mid = l.member_mid and c.ccode = l.lccode "
        "join occtype o on o.member_mid = l.member_mid and o.ocode = l.locode "
        "left join laboroption lo on lo.member_mid = l.member_mid and lo.lcomcode = l.lcomcode "
        "  and lo.ljuno = l.ljuno "
        "left join (select i.member_mid, i.licomcode, i.lijuno, i.lipassport, i.listay, "
        "  n.ncodename as nname, coalesce(i.ligi9, '') <> '' as j1, "
        "  coalesce(i.liyi5, '') not in ('', '0') as j2, coalesce(i.liyi6, '') <> '' as j3 "
        "  from laborisrnc i left join nationalcode n on n.ncode = i.liforeign) li "
        "  on li.member_mid = l.member_mid and li.licomcode = l.lcomcode and li.lijuno = l.ljuno "
        "left join (values %2) st(code, name) on st.code = left(li.listay, 2) "
        "where l.member_mid = %3 and l.lcomcode = %4")
                      .arg(dnal, stayRows.join(QStringLiteral(", ")), pMid, pEcode);

    // An empty onlyScode adds no condition, so every site of the company is listed.
    if (!f.onlyScode.isEmpty()) sql += QStringLiteral(" and l.lscode = ") + bind(p, f.onlyScode);
    if (f.byName && !f.name.isEmpty()) {
        // The typed text is matched literally: its own % and _ are escaped.
        QString like = f.name;
        // The backslash is escaped first so that the escapes added for % and _ are not doubled.
        // For example, 50%_A becomes 50\%\_A, which PostgreSQL's LIKE reads with its default
        // backslash escape.
        like.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('%'), QStringLiteral("\\%"))
            .replace(QLatin1Char('_'), QStringLiteral("\\_"));
        // Contains match by default, prefix match when nameStarts is set: Kim becomes %Kim% or
        // Kim%.
        like = (f.nameStarts ? QString() : QStringLiteral("%")) + like + QStringLiteral("%");
        sql += QStringLiteral(" and l.lname like ") + bind(p, like);
    }
    // Rows whose number does not begin with two digits are left out. A century character outside
    // the listed ones gives a null year, which also drops the row. Example: a number starting 05
    // with 3 as its 8th character gives 2005, so the row is kept when ageBirthYear is 2005 or
    // later.
    if (f.byAge) {
        // The century comes from the number's 8th character, so births from
        // 2000 on are not taken for births of the 1900s.
        sql += QStringLiteral(
                   " and l.ljuno ~ '^[0-9]{2}' and (case when substr(l.ljuno, 8, 1) in "
                   "('1', '2', '5', '6') then 1900 when substr(l.ljuno, 8, 1) in "
                   "('3', '4', '7', '8') then 2000 when substr(l.ljuno, 8, 1) in ('9', '0') "
                   "then 1800 end + substr(l.ljuno, 1, 2)::int) <= ") +
               bind(p, f.ageBirthYear);
    }
    if (f.employed) {
        // Employed today means hired on or before today, and either no leave date or one not
        // before today. The dates compare as yyyymmdd text.
        sql += QStringLiteral(" and l.linal <= %1 and (%2 or l.lonal >= %1)").arg(today(), kBlankLonal);
    }
    if (f.byMonths) {
        // Keeps workers for whom `months` months since hire have passed by today and who had not
        // left by then (lonal strictly after today). Only 8-digit hire dates are parsed. Example:
        // months 10 and hire date 20230315 give 20240115, so the worker appears from that day on.
        const QString months = bind(p, f.months);
        sql += QStringLiteral(
                   " and l.linal ~ '^[0-9]{8}$' and to_char(to_date(l.linal, 'YYYYMMDD') + "
                   "make_interval(months => %1::int), 'YYYYMMDD') <= %2 and (%3 or l.lonal > %2)")
                   .arg(months, today(), kBlankLonal);
    }
    if (f.byHire) {
        // Both bounds are inclusive. from is bound before to, so their numbers are consecutive.
        const QString from = bind(p, f.hireFrom);
        sql += QStringLiteral(" and l.linal between %1 and %2").arg(from, bind(p, f.hireTo));
    }
    if (f.byLeave) {
        const QString from = bind(p, f.leaveFrom);
        sql += QStringLiteral(" and l.lonal between %1 and %2").arg(from, bind(p, f.leaveTo));
    }
    if (f.managed) sql += QStringLiteral(" and l.lmag = '1'");
    // Each pair of boxes works the same way: both ticked or both clear add no condition, and only
    // one ticked narrows the rows to that side.
    if (f.junoOk != f.junoError) {
        sql += f.junoOk ? QStringLiteral(" and l.ljunochk = '1'")
                        : QStringLiteral(" and l.ljunochk = '2'");
    }
    if (f.inProgress != f.closed) {
        // In progress here means a null or empty laboruse, and closed means exactly '1'.
        sql += f.inProgress ? QStringLiteral(" and coalesce(l.laboruse, '') = ''")
                            : QStringLiteral(" and l.laboruse = '1'");
    }
    if (f.native != f.foreign) {
        // A worker without an option row was never marked a foreigner.
        sql += f.foreign ? QStringLiteral(" and lo.lforchk = '1'")
                         : QStringLiteral(" and coalesce(lo.lforchk, '0') = '0'");
    }
    // j1 to j3 come from the laborisrnc subquery. A worker without that row counts as not
    // disabled, because the coalesce turns the null into false.
    if (f.disability == LaborViewFilter::Disability::Disabled) {
        sql += QStringLiteral(" and coalesce(li.j1 or li.j2 or li.j3, false)");
    } else if (f.disability == LaborViewFilter::Disability::Excluded) {
        sql += QStringLiteral(" and not coalesce(li.j1 or li.j2 or li.j3, false)");
    }
    sql += QStringLiteral(" order by l.lname, l.ljuno, s.sname");
    // Runs the assembled text with every value gathered in p, in the order it was bound.
    remote::pTableOpen(m_connection, set, kViewProvider, sql, p);
}

void LaborLookupStore::clearTargets(remote::DataSet& target, const QString& table,
                                    const ChooserOwner& owner) {
    // Any table name other than tm_laborapp falls back to tm_labor, so the caller's text is never
    // put into the SQL itself.
    const bool app = table == QLatin1String("tm_laborapp");
    const QString from = app ? QStringLiteral("tm_laborapp") : QStringLiteral("tm_labor");
    // Deletes the user's rows first, so the target reopened below starts empty.
    remote::pExecSql(m_connection, kChoiceProvider,
                     QStringLiteral("delete from %1 where tm_mid = $1 and tm_uid = $2").arg(from),
                     {owner.mid, owner.user});
    // The tm_laborapp variant adds empty site, subcontractor and trade name columns of fixed
    // width, ready to be filled in on the client.
    const QString columns =
        app ? QStringLiteral("tm_ljuno, tm_lname, tm_lsecno, tm_ldumy, tm_lscode, "
                             "''::varchar(40) as sname, tm_lccode, ''::varchar(40) as cname, "
                             "tm_locode, ''::varchar(40) as oname")
            : QStringLiteral("tm_ljuno, tm_lname, tm_lsecno, tm_ldumy");
    // Runs after the delete on the same connection, so its purpose is to give the target set its
    // columns. setResult loads the returned rows into it.
    target.setResult(m_connection.open(
        kChoiceProvider,
        QStringLiteral("select %1 from %2 where tm_mid = $1 and tm_uid = $2").arg(columns, from),
        {owner.mid, owner.user}));
}

// Only the company code and the two site codes reach the database function. An empty scode or
// exceptScode is passed through as it is.
void LaborLookupStore::openWorkers(remote::DataSet& set, const ChooserOwner& owner,
                                   const QString& scode, const QString& exceptScode) {
    // Through the database's chooser function: a site-bound user's session
    // sees no other site's workers in the tables themselves.
    remote::pTableOpen(
        m_connection, set, kWorkerProvider,
        QStringLiteral("select * from pomini_chooser_workers($1, $2, $3)"),
        {owner.ecode, scode, exceptScode});
}

ui::HelpCodeArgs LaborLookupStore::otherSiteLookup(const QString& mid, const QString& exceptScode) {
    ui::HelpCodeArgs args;
    // Excludes the user's own site and any site whose snuse is not '0'. scode is the second column
    // so that a choice can also fill a code target.
    args.sql = QStringLiteral(
        "select sname, scode from site where member_mid = $1 and snuse = '0' and scode <> $2 "
        "order by sname, scode");
    args.params = {mid, exceptScode};
    args.fields = QStringLiteral("sname");
    args.titles = QStringLiteral("현장명칭");
    args.widths = QStringLiteral("220");
    return args;
}

ui::HelpCodeArgs LaborLookupStore::subcontractorLookup(const QString& mid) {
    ui::HelpCodeArgs args;
    args.sql = QStringLiteral(
        "select cname, ccode from customer where member_mid = $1 and cchk = '1' order by cname");
    args.params = {mid};
    args.fields = QStringLiteral("cname");
    args.titles = QStringLiteral("외주명");
    args.widths = QStringLiteral("220");
    return args;
}

ui::HelpCodeArgs LaborLookupStore::tradeLookup(const QString& mid) {
    ui::HelpCodeArgs args;
    args.sql = QStringLiteral("select oname, ocode from occtype where member_mid = $1 order by oname");
    args.params = {mid};
    args.fields = QStringLiteral("oname");
    args.titles = QStringLiteral("직종명");
    args.widths = QStringLiteral("220");
    return args;
}

// Passes the function its arguments in this order: company, worker number, target site, user,
// client address.
void LaborLookupStore::moveWorker(const ChooserOwner& o, const QString& ljuno, const QString& scode,
                                  const QString& clientIp) {
    // The move, its labormove and history rows in one statement of the
    // database, which lets a site-bound user move workers to its own site only.
    m_connection.execute(kWriteProvider,
                         QStringLiteral("select pomini_move_worker($1, $2, $3, $4, $5)"),
                         {o.ecode, ljuno, scode, o.user, clientIp});
}

bool LaborLookupStore::addWorkday(const ChooserOwner& o, const QString& yyyymmdd,
                                  const DayWorker& w, const QString& units) {
    // A single insert-select. It yields no row when pomini_has_workday reports one for the
    // company, date and worker, so the affected count says whether the worker was added. units
    // goes into wdwor1 as numeric, and the other amounts start at zero.
    const auto affected = m_connection.executeBatch(
        kWriteProvider,
        {{QStringLiteral(
              "insert into workday (member_mid, wdcomcode, wdnal, wdjuno, wdscode, wdsucode, "
              "wdccode, wdocode, wdupr, wdwor1, wdwor2, wdwor3, wdkum, wdsd1, wdsd2, wdsd3, "
              "wdgj1, wdgj2, wdgj3, wdgab, wdju, wdbigo, wddt, wdwor4, wdwor5, wdwor6, wdwor7, "
              "wdwor8, wdchk, wdwor11, wdwor12, wdwor13, wdsecno, wddumy, wdupdateid, "
              "wdupdatedate) select $1::text, $2::text, $3::text, $4::text, $5::text, '##########', "
              "$6::text, $7::text, 0, $8::numeric, "
              "0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '', '1', 0, 0, 0, 0, 0, '', 0, 0, 0, '', '', "
              "$9::text, localtimestamp "
              "where not pomini_has_workday($2::text, $3::text, $4::text)"),
          {o.mid, o.ecode, yyyymmdd, w.ljuno, w.lscode, w.lccode, w.locode, units, o.user}}});
    // Looks at the count of the one statement in the batch. It is false when nothing came back or
    // when the existence check skipped the insert.
    return !affected.empty() && affected.front() > 0;
}

void LaborLookupStore::storeCardChoice(const ChooserOwner& o, const QList<CardChoice>& cards) {
    std::vector<remote::Statement> statements;
    // A second print without a new query replaces the choice instead of failing on it.
    statements.push_back(
        {QStringLiteral("delete from tm_labor where tm_mid = $1 and tm_uid = $2 and "
                        "tm_lcomcode = $3"),
         {o.mid, o.user, o.ecode}});
    // One insert per card, in list order, sent in the same batch as the delete. An empty list just
    // clears the user's choice.
    for (const CardChoice& c : cards) {
        statements.push_back(
            {QStringLiteral("insert into tm_labor (tm_mid, tm_uid, tm_lcomcode, tm_ljuno, "
                            "tm_lname, tm_lsecno, tm_ldumy) values ($1, $2, $3, $4, $5, $6, $7)"),
             {o.mid, o.user, o.ecode, c.ljuno, c.lname, c.lsecno, c.ldumy}});
    }
    m_connection.executeBatch(kInsertProvider, statements);
}

void LaborLookupStore::openCards(remote::DataSet& set, const ChooserOwner& o) {
    // Reads back the rows storeCardChoice stored, matched on member, company, user ($3) and worker
    // number. Site, subcontractor, trade and photo are left joins, so a worker missing any of them
    // still gets a card row.
    remote::pTableOpen(
        m_connection, set, kCardProvider,
        QStringLiteral(
            "select l.member_mid, l.lcomcode, l.lscode, l.ljuno, l.lname, l.rfcode, s.syschk, "
            "s.sname, c.cname, oc.oname, p.lpphoto, p.lpmflag from labor l "
            "join tm_labor t on t.tm_mid = l.member_mid and t.tm_lcomcode = l.lcomcode "
            "  and t.tm_uid = $3 and t.tm_ljuno = l.ljuno "
            "left join site s on s.member_mid = l.member_mid and s.scode = l.lscode "
            "left join customer c on c.member_mid = l.member_mid and c.ccode = l.lccode "
            "left join occtype oc on oc.member_mid = l.member_mid and oc.ocode = l.locode "
            "left join laborphoto p on p.member_mid = l.member_mid and p.lpcomcode = l.lcomcode "
            "  and p.lpjuno = l.ljuno "
            "where l.member_mid = $1 and l.lcomcode = $2 order by l.lscode, l.ljuno"),
        {o.mid, o.ecode, o.user});
}

}  // namespace pomini::workers

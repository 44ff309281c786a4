#include "daily/day_store.h"


namespace pomini::daily {
namespace {

const QString kPrepareProvider = QStringLiteral("dstpFind1");
const QString kListProvider = QStringLiteral("dstpOpen1");

// Each step sits in a subquery whose row the next step needs, so the steps run
// in order (offset 0 keeps the planner from folding them together); a step
// whose case is false never runs.  $6 is the application server's address,
// null when the caller does not publish the site's workers first.  The rows
// still waiting for their minutes come last, read once pnmrfin has written
// (pomini_day_waiting takes its result); one row with null worker when none wait.
const QString kPrepareSql = QStringLiteral(
    "select f.face::integer, w.juno, w.intime, w.outtime "
    "  from (select z.face, pnmrfin($1, $2, $3, $4, $5) as taken "
    "          from (select y.face, case when y.face then pnmrfinzzz($1, $2, $3, $4, $5) end as zzz "
    "                  from (select a.face, "
    "                               case when a.face and $6::text is not null "
    "                                    then pnmrfauthj($1, $2, $4, $6::text) end as auth "
    "                          from (select exists (select from site where member_mid = $1 "
    "                                                  and scode = $4 and syschk = '2') as face) a "
    "                        offset 0) y "
    "                offset 0) z "
    "        offset 0) f "
    "  left join lateral pomini_day_waiting($1, $2, $3, $4, f.taken) w on true");

// The workers come from pomini_day_labor: a worker registered at another site
// who clocked in here is listed here.
// The departure row is looked up by its whole key for each arrival row (offset
// 0 keeps the lookup whole): on the day's first query the planner has no
// figures for the new date yet, and a plain join may then read all the date's
// departure rows for every worker.
const QString kListSql = QStringLiteral(
    "select l.lname, p.pliwdjuno, c.cname, o2.oname, p.pliwdintime, p.pliwdintimedir, "
    "       w.plowdouttime, w.plowdouttimedir, p.pliwdworkmin, "
    "       (coalesce(p.pliwdworkmin, 0)::integer / 60)::text || ':' || "
    "       lpad((coalesce(p.pliwdworkmin, 0)::integer % 60)::text, 2, '0') as workmin, "
    "       l.rfcode, l.linal, p.pliwdtime1, w.plowdtime2, p.pliwdnal, p.pliwdbigo, s.sname, "
    "       u.suname, p.pliwdscode, p.pliwdsucode, p.pliwdccode, p.pliwdocode, "
    "       p.pliwdscode as ascode, p.pliwdsucode as asucode, p.pliwdccode as accode, "
    "       p.pliwdocode as aocode, p.pliwdusercalc, "
    "       (p.pliwdinpic is not null)::integer as hasinpic, "
    "       coalesce(w.hasout, false)::integer as hasoutpic, "
    "       l.haslpphoto::integer as haslpphoto "
    "  from pliworkday p "
    "  join pomini_day_labor($2, $3, $4) l on l.ljuno = p.pliwdjuno "
    "  left join lateral (select w.plowdouttime, w.plowdouttimedir, w.plowdtime2, "
    "                            w.plowdoutpic is not null as hasout "
    "                       from ploworkday w where w.member_mid = p.member_mid "
    "                        and w.plowdcomcode = p.pliwdcomcode and w.plowdnal = p.pliwdnal "
    "                        and w.plowdjuno = p.pliwdjuno offset 0) w on true "
    "  left join site s on s.member_mid = p.member_mid and s.scode = p.pliwdscode "
    "  left join subconst u on u.site_member_mid = p.member_mid "
    "       and u.site_scode = p.pliwdscode and u.sucode = p.pliwdsucode "
    "  left join customer c on c.member_mid = p.member_mid and c.ccode = p.pliwdccode "
    "  left join occtype o2 on o2.member_mid = p.member_mid and o2.ocode = p.pliwdocode "
    " where p.member_mid = $1 and p.pliwdcomcode = $2 and p.pliwdnal = $3 "
    "   and p.pliwdscode = $4 ");

}  // namespace

QString fsDayOrderFields(DayOrder order) {
    return order == DayOrder::ByName ? QStringLiteral("lname;pliwdjuno")
                                     : QStringLiteral("pliwdjuno;lname");
}

QString dayListSql(DayOrder order) {
    return kListSql + (order == DayOrder::ByName ? QStringLiteral("order by l.lname, p.pliwdjuno")
                                                 : QStringLiteral("order by p.pliwdjuno, l.lname"));
}

bool DayStore::prepare(const SiteDay& day, const QString& start, const QString* appAddress,
                       std::vector<ui::WaitingRow>* waiting) {
    const remote::QueryResult r = m_connection.open(
        kPrepareProvider, kPrepareSql,
        {day.mid, day.comcode, day.date, day.scode, start,
         appAddress ? QVariant(*appAddress) : QVariant()});
    if (waiting) {
        waiting->clear();
        waiting->reserve(r.rows.size());
        for (const remote::Row& row : r.rows) {
            if (row.at(1).isNull()) continue;
            waiting->push_back(
                {row.at(1).toString(), row.at(2).toDateTime(), row.at(3).toDateTime()});
        }
    }
    return !r.rows.empty() && r.rows.front().at(0).toInt() == 1;
}

void DayStore::openList(remote::DataSet& set, const SiteDay& day, DayOrder order) {
    set.close();
    set.setResult(m_connection.open(kListProvider, dayListSql(order),
                                    {day.mid, day.comcode, day.date, day.scode}));
}

}  // namespace pomini::daily

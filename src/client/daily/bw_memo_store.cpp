/*
 * Answers the daily work report's questions for one site and date over the shared remote
 * connection, always with bound parameters. openHeads and openWorkers fill a screen's DataSet,
 * closing it first. dayWorkers and dayMemos return plain vectors for a whole date. workMemo reads
 * one trade's work content and makes an empty row when none exists, and saveWorkMemo upserts it.
 * Every memo statement binds the same kWholeSite and kDailyMemo constants as plmsucode and
 * plmgubun, so rows made by one method are the rows the others find.
 */
#include "daily/bw_memo_store.h"

#include "remote/remote_sql.h"

namespace pomini::daily {
namespace {

const QString kHeadsProvider = QStringLiteral("dstpOpen2");
const QString kWorkersProvider = QStringLiteral("dstpOpen3");
const QString kFindProvider = QStringLiteral("dstpFind1");
const QString kWholeSite = QStringLiteral("##########");
const QString kDailyMemo = QStringLiteral("J");

}  // namespace

// Counts are conditional aggregates over the rows up to the date. The month's start is the date's
// first six characters plus "01", compared as text, which only works because dates are fixed-width
// "yyyymmdd". jdinwon is the date minus one day, formatted back to that text. cname and oname go
// through max() because only the codes are grouped. Missing codes become '' so they group and sort
// with empty codes. The final ordering is by column position (cname, ccode, oname, ocode).
void BWMemoStore::openHeads(remote::DataSet& set, const QString& mid, const QString& comcode,
                            const QString& scode, const QString& date) {
    // The set is closed before the query runs, so a failing open leaves it closed rather than
    // showing the previous site's rows.
    set.close();
    set.setResult(m_connection.open(
        kHeadsProvider,
        QStringLiteral(
            "select p.pliwdscode as scode, coalesce(p.pliwdccode, '') as ccode, "
            "coalesce(max(c.cname), '') as cname, coalesce(p.pliwdocode, '') as ocode, "
            "coalesce(max(o.oname), '') as oname, "
            "count(*) filter (where p.pliwdnal = $4) as dinwon, "
            "count(*) filter (where p.pliwdnal >= substr($4, 1, 6) || '01') as minwon, "
            "count(*) filter (where p.pliwdnal = to_char(to_date($4, 'YYYYMMDD') - 1, "
            "'YYYYMMDD')) as jdinwon, "
            "count(*) filter (where p.pliwdnal < $4) as jinwon, "
            "count(*) as totinwon, 0 as djval "
            "from pliworkday p "
            "left join customer c on c.member_mid = p.member_mid and c.ccode = p.pliwdccode "
            "left join occtype o on o.member_mid = p.member_mid and o.ocode = p.pliwdocode "
            "where p.member_mid = $1 and p.pliwdcomcode = $2 and p.pliwdscode = $3 "
            "and p.pliwdnal <= $4 "
            "group by p.pliwdscode, p.pliwdccode, p.pliwdocode "
            "order by 3, 2, 5, 4"),
        {mid, comcode, scode, date}));
}

// Only the order clause is built from text, and it is one of two fixed literals. $5 and $6 are
// compared against coalesced codes, so a trade whose codes are empty also matches rows whose codes
// are null. pomini_day_labor takes company, date, site in that order.
void BWMemoStore::openWorkers(remote::DataSet& set, const QString& mid, const QString& comcode,
                              const QString& scode, const QString& date, const MemoTradeKey& trade,
                              bool byName) {
    set.close();
    set.setResult(m_connection.open(
        kWorkersProvider,
        QStringLiteral(
            "select l.ljuno, l.lname from pomini_day_labor($2, $4, $3) l "
            "join pliworkday p on p.pliwdjuno = l.ljuno "
            "where p.member_mid = $1 and p.pliwdcomcode = $2 and p.pliwdscode = $3 "
            "and p.pliwdnal = $4 and coalesce(p.pliwdccode, '') = $5 "
            "and coalesce(p.pliwdocode, '') = $6 order by ") +
            (byName ? QStringLiteral("l.lname, l.ljuno") : QStringLiteral("l.ljuno")),
        {mid, comcode, scode, date, trade.ccode, trade.ocode}));
}

// Rows are sorted by ccode and ocode first, so each trade's workers come out contiguous for a
// caller that groups them. Within a trade they are sorted by name, then number. The struct fields
// are filled in the select's column order.
std::vector<MemoWorker> BWMemoStore::dayWorkers(const QString& mid, const QString& comcode,
                                                const QString& scode, const QString& date) {
    const remote::QueryResult r = m_connection.open(
        kWorkersProvider,
        QStringLiteral(
            "select coalesce(p.pliwdccode, ''), coalesce(p.pliwdocode, ''), l.ljuno, l.lname "
            "from pomini_day_labor($2, $4, $3) l join pliworkday p on p.pliwdjuno = l.ljuno "
            "where p.member_mid = $1 and p.pliwdcomcode = $2 and p.pliwdscode = $3 "
            "and p.pliwdnal = $4 order by 1, 2, l.lname, l.ljuno"),
        {mid, comcode, scode, date});
    std::vector<MemoWorker> out;
    out.reserve(r.rows.size());
    for (const remote::Row& row : r.rows) {
        out.push_back({row[0].toString(), row[1].toString(), row[2].toString(), row[3].toString()});
    }
    return out;
}

// When the row is new, the insert's returning clause yields its plmmemo and the same statement's
// select cannot see it. When it already exists, the insert does nothing and the select finds it.
// So at most one row comes back either way. $3 is the date and $4 the site here, unlike the other
// statements.
QString BWMemoStore::workMemo(const QString& mid, const QString& comcode, const QString& scode,
                              const QString& date, const MemoTradeKey& trade) {
    const remote::QueryResult r = m_connection.open(
        kWorkersProvider,
        QStringLiteral(
            "with made as (insert into pliworkmemo (member_mid, plmcomcode, plmgubun, plmdate, "
            "plmscode, plmsucode, plmccode, plmocode) values ($1, $2, $7, $3, $4, $5, $6, $8) "
            "on conflict do nothing returning plmmemo) "
            "select plmmemo from made union all select plmmemo from pliworkmemo "
            "where member_mid = $1 and plmcomcode = $2 and plmgubun = $7 and plmdate = $3 "
            "and plmscode = $4 and plmsucode = $5 and plmccode = $6 and plmocode = $8"),
        {mid, comcode, date, scode, kWholeSite, trade.ccode, kDailyMemo, trade.ocode});
    // No row gives an empty string.
    return r.rows.empty() ? QString() : r.rows[0][0].toString();
}

// Unlike workMemo this only reads, so trades never opened have no entry. A null memo comes back as
// ''.
std::vector<std::pair<MemoTradeKey, QString>> BWMemoStore::dayMemos(const QString& mid,
                                                                    const QString& comcode,
                                                                    const QString& scode,
                                                                    const QString& date) {
    const remote::QueryResult r = m_connection.open(
        kWorkersProvider,
        QStringLiteral("select plmccode, plmocode, coalesce(plmmemo, '') from pliworkmemo "
                       "where member_mid = $1 and plmcomcode = $2 and plmgubun = $5 "
                       "and plmdate = $3 and plmscode = $4 and plmsucode = $6"),
        {mid, comcode, date, scode, kDailyMemo, kWholeSite});
    std::vector<std::pair<MemoTradeKey, QString>> out;
    for (const remote::Row& row : r.rows) {
        out.push_back({{row[0].toString(), row[1].toString()}, row[2].toString()});
    }
    return out;
}

// The conflict target is the whole memo key including plmgubun, so a second save of the same trade
// and date replaces the text instead of failing.
void BWMemoStore::saveWorkMemo(const QString& mid, const QString& comcode, const QString& scode,
                               const QString& date, const MemoTradeKey& trade,
                               const QString& text) {
    m_connection.execute(
        kFindProvider,
        QStringLiteral(
            "insert into pliworkmemo (member_mid, plmcomcode, plmgubun, plmdate, plmscode, "
            "plmsucode, plmccode, plmocode, plmmemo) values ($1, $2, $7, $3, $4, $5, $6, $8, $9) "
            "on conflict (member_mid, plmcomcode, plmdate, plmscode, plmsucode, plmccode, "
            "plmocode, plmgubun) do update set plmmemo = excluded.plmmemo"),
        {mid, comcode, date, scode, kWholeSite, trade.ccode, kDailyMemo, trade.ocode, text});
}

}  // namespace pomini::daily

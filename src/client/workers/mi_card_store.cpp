/*
 * Builds and runs the SQL behind the unregistered-card screen. It reads one site's terminal reads
 * for one day from the arrival and departure views. readsOf writes one query per view and removes
 * duplicate reads. readsSql joins the chosen views and works out the card shown for reads that
 * have no card. listSql then takes one sorted page of those rows and fetches photos only for that
 * page, while countSql counts the same rows. Every value is passed as a bound parameter: $1 is the
 * member, $2 the site, $3 the date and $4 the page limit.
 */
#include "workers/mi_card_store.h"

#include "remote/remote_sql.h"

namespace pomini::workers {
namespace {

// openList goes through kListProvider, while count and unregisteredCards go through kFindProvider.
const QString kListProvider = QStringLiteral("dstpOpen2");
const QString kFindProvider = QStringLiteral("dstpFind1");

// The day's reads of one table, grouped on every column the terminal writes
// twice (duplicates removed), the check state the largest of the group, and
// without their photos: what counts and orders the reads never carries a
// photo across the link.  $1 member, $2 site, $3 date.
QString readsOf(bool arrival, bool pendingOnly) {
    // The same query is built for either view, with column names swapped between arrival and
    // departure. Reads whose card is '00000000' are left out.
    QString sql =
        arrival ? QStringLiteral(
                      "select 'I' as kind, plirfcode as card, plbigo as bigo, plintime as at, "
                      "ip, to_char(plintime, 'YYYY-MM-DD HH24:MI:SS') as tm, "
                      "max(coalesce(btrim(plichk), '')) as chk from term_plrfin "
                      "where member_mid = $1 and pliscode = $2 and plinal = $3 "
                      "and plirfcode <> '00000000'")
                : QStringLiteral(
                      "select 'O' as kind, plorfcode as card, plbigo as bigo, plouttime as at, "
                      "ip, to_char(plouttime, 'YYYY-MM-DD HH24:MI:SS') as tm, "
                      "max(coalesce(btrim(plochk), '')) as chk from term_plrfout "
                      "where member_mid = $1 and ploscode = $2 and plonal = $3 "
                      "and plorfcode <> '00000000'");
    // A read passes only if its check state is null, blank or '5'..'8' both as stored and after
    // trimming. For example, ' 5' passes both tests and '9' fails both.
    if (pendingOnly) {
        // The plain comparisons let the terminal database leave the taken
        // reads there; the trimmed test decides.
        sql += arrival ? QStringLiteral(
                             " and (plichk is null or plichk < '1' or "
                             "(plichk >= '5' and plichk < '9')) "
                             "and coalesce(btrim(plichk), '') in ")
                       : QStringLiteral(
                             " and (plochk is null or plochk < '1' or "
                             "(plochk >= '5' and plochk < '9')) "
                             "and coalesce(btrim(plochk), '') in ");
        // This list closes the trailing "in" of whichever branch was appended.
        sql += QStringLiteral("('', '5', '6', '7', '8')");
    }
    // Each group is one distinct read, so a read written twice counts once. Its chk is the largest
    // state found among the copies.
    sql += arrival ? QStringLiteral(
                         " group by member_mid, plinal, plirfcode, pliscode, plintime, ip, plbigo")
                   : QStringLiteral(
                         " group by member_mid, plonal, plorfcode, ploscode, plouttime, ip, "
                         "plbigo");
    return sql;
}

// The photo of the read r (a row of readsSql), fetched for that row alone.
// $1 member, $2 site, $3 date.
QString photoOfRead() {
    // Runs once per outer row and matches that row's key columns. "is not distinct from" lets null
    // ip or bigo values match. "limit 1" keeps the result to one photo when copies share the key.
    return QStringLiteral(
        "case r.kind when 'I' then "
        "(select p.plinpic from term_plrfin p where p.member_mid = $1 and p.pliscode = $2 "
        "and p.plinal = $3 and p.plirfcode = r.card and p.plintime = r.at "
        "and p.ip is not distinct from r.ip and p.plbigo is not distinct from r.bigo limit 1) "
        "else "
        "(select p.ploutpic from term_plrfout p where p.member_mid = $1 and p.ploscode = $2 "
        "and p.plonal = $3 and p.plorfcode = r.card and p.plouttime = r.at "
        "and p.ip is not distinct from r.ip and p.plbigo is not distinct from r.bigo limit 1) "
        "end");
}

// The reads of the question as rows x(kind, card, bigo, at, ip, tm, chk) with
// the shown card and identifier; $1 member, $2 site, $3 date.
QString readsSql(MiCardMode mode, MiCardKinds kinds) {
    // In Unregistered mode `kinds` is ignored and both views are always read. For example, All
    // with Arrivals gives in=true and out=false, so only the arrival query is used.
    const bool pending = mode == MiCardMode::Unregistered;
    const bool in = pending || kinds != MiCardKinds::Departures;
    const bool out = pending || kinds != MiCardKinds::Arrivals;
    QString inner;
    if (in) inner = readsOf(true, pending);
    // "union all" is added only when an arrival query is already there.
    if (out)
        inner +=
            (inner.isEmpty() ? QString() : QStringLiteral(" union all ")) + readsOf(false, pending);
    // Splits bigo on '/' to get fields 6 and 7. For example, card 'ZZZZZZZZ' with bigo
    // "a/b/c/d/e/123/J" gives ident '123' and shown 'J123', cut to 20 characters. Any other read
    // shows its own card.
    return QStringLiteral(
               "select x.kind, x.card, x.bigo, x.at, x.ip, x.tm, x.chk, "
               "case when c.cardless then left(c.f7 || c.f6, 20) else x.card end as shown, "
               "case when c.cardless then c.f6 else '' end as ident "
               "from (") +
           inner +
           QStringLiteral(
               ") x "
               "cross join lateral (select btrim(split_part(x.bigo, '/', 6)) as f6, "
               "btrim(split_part(x.bigo, '/', 7)) as f7, x.card = 'ZZZZZZZZ' "
               "and btrim(split_part(x.bigo, '/', 7)) in ('M', 'J') as cardless) c");
}

}  // namespace

// The inner query sorts, then cuts the rows to $4, and photoOfRead runs only on those rows. The
// outer "order by" is repeated because the subquery's order does not carry through to the outer
// query.
QString MiCardStore::listSql(MiCardMode mode, MiCardKinds kinds) {
    // The second mode's label says "(시간순)": it is ordered by time.
    const QString order = mode == MiCardMode::Unregistered
                              ? QStringLiteral("r.shown, r.tm, r.kind")
                              : QStringLiteral("r.tm, r.shown, r.kind");
    // The page is chosen first; only its reads fetch their photos.
    return QStringLiteral(
               "select r.kind, case r.kind when 'I' then '출근' else '퇴근' end as gubun, r.card, "
               "r.ident, r.shown, r.tm as pltime, r.chk, ") +
           photoOfRead() + QStringLiteral(" as pic from (select * from (") +
           readsSql(mode, kinds) + QStringLiteral(") r order by ") + order +
           QStringLiteral(" limit $4) r order by ") + order;
}

// Counts the same rows as listSql, but with no limit and no photos.
QString MiCardStore::countSql(MiCardMode mode, MiCardKinds kinds) {
    return QStringLiteral("select count(*) from (") + readsSql(mode, kinds) +
           QStringLiteral(") r");
}

void MiCardStore::openList(remote::DataSet& set, const QString& mid, const QString& scode,
                           const QString& date, MiCardMode mode, MiCardKinds kinds, int limit) {
    // The previous result is closed before the new one is set.
    set.close();
    set.setResult(
        m_connection.open(kListProvider, listSql(mode, kinds), {mid, scode, date, qint64(limit)}));
}

qint64 MiCardStore::count(const QString& mid, const QString& scode, const QString& date,
                          MiCardMode mode, MiCardKinds kinds) {
    const remote::QueryResult r =
        m_connection.open(kFindProvider, countSql(mode, kinds), {mid, scode, date});
    // If no row comes back, the count is 0.
    return r.rows.empty() ? 0 : r.rows[0][0].toLongLong();
}

qint64 MiCardStore::unregisteredCards(const QString& mid, const QString& scode,
                                      const QString& date) {
    // Counts distinct shown cards and skips blank ones. Two reads of the same card therefore count
    // as 1.
    const remote::QueryResult r =
        m_connection.open(kFindProvider,
                          QStringLiteral("select count(distinct r.shown) from (") +
                              readsSql(MiCardMode::Unregistered, MiCardKinds::Both) +
                              QStringLiteral(") r where btrim(r.shown) <> ''"),
                          {mid, scode, date});
    return r.rows.empty() ? 0 : r.rows[0][0].toLongLong();
}

ui::HelpCodeArgs MiCardStore::workerLookup(const QString& mid, const QString& comcode,
                                           const QString& scode) {
    ui::HelpCodeArgs args;
    // Only workers whose laboruse is blank after trimming are listed, sorted by name and then by
    // number.
    args.sql = QStringLiteral(
        "select lname, ljuno, coalesce(lsucode, '') as lsucode, coalesce(lccode, '') as lccode, "
        "coalesce(locode, '') as locode from labor where member_mid = $1 and lcomcode = $2 "
        "and lscode = $3 and coalesce(btrim(laboruse), '') = '' order by lname, ljuno");
    args.params = {mid, comcode, scode};
    // fields, titles and widths are parallel lists separated by ';', one entry per shown column.
    args.fields = QStringLiteral("lname;ljuno");
    args.titles = QStringLiteral("이름;주민등록번호");
    args.widths = QStringLiteral("120;100");
    return args;
}

QString fsShownCard(const QString& shown, bool junoView) {
    // Masking applies only when numbers are hidden, the text starts with 'J' and it has at least 9
    // characters. For example, "J1234567890123" becomes "J1234567******".
    if (junoView || !shown.startsWith(QLatin1Char('J')) || shown.size() < 9) return shown;
    return shown.left(8) + QStringLiteral("******");
}

}  // namespace pomini::workers

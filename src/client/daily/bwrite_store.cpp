#include "daily/bwrite_store.h"

namespace pomini::daily {
namespace {

const QString kProvider = QStringLiteral("dstpFind1");

const QString kTerminalSql = QStringLiteral(
    "select (select pliwdintime from pliworkday where member_mid = $1 and pliwdcomcode = $2 "
    "           and pliwdnal = $3 and pliwdjuno = $4 and pliwdscode = $5), "
    "       (select plowdouttime from ploworkday where member_mid = $1 and plowdcomcode = $2 "
    "           and plowdnal = $3 and plowdjuno = $4)");

// The key is member, company, date, worker and site: an existing row takes the
// correction whatever its sub-construction, customer or trade.
const QString kArrivalSql = QStringLiteral(
    "insert into pliworkday as p (member_mid, pliwdcomcode, pliwdnal, pliwdjuno, pliwdscode, "
    "       pliwdsucode, pliwdccode, pliwdocode, pliwdintimedir, pliwdregdir, pliwdregcalc, "
    "       pliwduserdir, pliwdusercalc) "
    "values ($1, $2, $3, $4, $5, '##########', $6, $7, $8::timestamp, localtimestamp(0), "
    "        localtimestamp(0), $9, $9) "
    "on conflict (member_mid, pliwdcomcode, pliwdnal, pliwdjuno, pliwdscode) do update "
    "   set pliwdintimedir = excluded.pliwdintimedir, pliwdregcalc = localtimestamp(0), "
    "       pliwdusercalc = excluded.pliwdusercalc");

const QString kDepartureSql = QStringLiteral(
    "insert into ploworkday as o (member_mid, plowdcomcode, plowdnal, plowdjuno, "
    "       plowdouttimedir, plowdregdir, plowduserdir) "
    "values ($1, $2, $3, $4, $5::timestamp, localtimestamp(0), $6) "
    "on conflict (member_mid, plowdcomcode, plowdnal, plowdjuno) do update "
    "   set plowdouttimedir = excluded.plowdouttimedir, plowdregdir = localtimestamp(0), "
    "       plowduserdir = excluded.plowduserdir");

// The worker's arrivals of the date at the other sites wait for their minutes
// again; a site-bound user's policies leave those rows to the owner function.
const QString kOtherSitesSql =
    QStringLiteral("select pomini_rewait_other_sites($1, $2, $3, array[$4::text])");

QVariant moment(const QDateTime& at) { return at.isValid() ? QVariant(at) : QVariant(); }

}  // namespace

void BWriteStore::terminalTimes(const SiteDay& day, const QString& juno, QDateTime& in,
                                QDateTime& out) {
    const remote::QueryResult r = m_connection.open(
        kProvider, kTerminalSql, {day.mid, day.comcode, day.date, juno, day.scode});
    in = {};
    out = {};
    if (r.rows.empty()) return;
    in = r.rows.front().at(0).toDateTime();
    out = r.rows.front().at(1).toDateTime();
}

void BWriteStore::save(const SiteDay& day, const ui::PlTime& times, const Correction& c,
                       const QString& user) {
    // The minutes are those of the times the rows will hold, so the terminal
    // times are read again rather than taken from the list on the screen.
    QDateTime terminalIn, terminalOut;
    terminalTimes(day, c.juno, terminalIn, terminalOut);
    const QDateTime in = c.in.isValid() ? c.in : terminalIn;
    const QDateTime out = c.out.isValid() ? c.out : terminalOut;

    std::vector<remote::Statement> batch;
    batch.push_back({kArrivalSql,
                     {day.mid, day.comcode, day.date, c.juno, day.scode, c.ccode, c.ocode,
                      moment(c.in), user}});
    batch.push_back({kDepartureSql, {day.mid, day.comcode, day.date, c.juno, moment(c.out), user}});
    if (c.departureChanged) {
        batch.push_back({kOtherSitesSql, {day.comcode, day.date, day.scode, c.juno}});
    }
    batch.push_back(m_times.timeCalcStatement(times, day.date, c.juno, day.scode, in, out));
    m_connection.executeBatch(kProvider, batch);
}

}  // namespace pomini::daily

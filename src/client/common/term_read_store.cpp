/*
 * Builds and runs the SQL behind TermReadStore on terminal reads. Every statement reaches a read
 * through the term_ view of its table (plrfin for an arrival, plrfout for a departure). Each one
 * finds the read with the one condition from readMatch and binds the read's values through
 * readParams as $1 to $6, so those numbers mean the same in every query. The named() templating
 * lets one SQL text serve either table. putOnDay sends a batch through executeBatch that begins
 * and ends with a found check; setCheck and move are single statements whose affected count comes
 * back as a result row.
 */
#include "common/term_read_store.h"

#include <utility>

#include "remote/remote_error.h"

namespace pomini::ui {
namespace {

const QString kProvider = QStringLiteral("dstpFind1");

// The names of a read's table.
struct ReadTable {
    QString table, date, card, scode, pic, time, chk;
};
// Arrival columns; kOut below holds the departure ones, and tableOf picks between them by
// TermRead::arrival.
const ReadTable kIn{QStringLiteral("plrfin"),    QStringLiteral("plinal"),
                    QStringLiteral("plirfcode"), QStringLiteral("pliscode"),
                    QStringLiteral("plinpic"),   QStringLiteral("plintime"),
                    QStringLiteral("plichk")};
const ReadTable kOut{QStringLiteral("plrfout"),   QStringLiteral("plonal"),
                     QStringLiteral("plorfcode"), QStringLiteral("ploscode"),
                     QStringLiteral("ploutpic"),  QStringLiteral("plouttime"),
                     QStringLiteral("plochk")};

// An arrival read uses kIn, anything else kOut; move takes the other one as its destination.
const ReadTable& tableOf(const TermRead& read) { return read.arrival ? kIn : kOut; }

// `text` with {table}, {date}, ... (or {to.table}, ... with the prefix)
// replaced by the table's names.  Not QString::arg: the texts hold format()
// places such as %1$L.
QString named(QString text, const ReadTable& t, const QString& prefix = QString()) {
    // Each key is looked for with the prefix in front, so with prefix "to." the text "{to.table}"
    // becomes t.table while a plain "{table}" is left alone for a second call without the prefix,
    // which is how move fills its source and destination columns.
    const std::pair<const char*, const QString*> names[] = {
        {"table", &t.table}, {"date", &t.date}, {"card", &t.card}, {"scode", &t.scode},
        {"pic", &t.pic},     {"time", &t.time}, {"chk", &t.chk}};
    for (const auto& [key, value] : names) {
        text.replace(QLatin1Char('{') + prefix + QLatin1String(key) + QLatin1Char('}'), *value);
    }
    return text;
}

// The condition that finds exactly the read in the terminal database's view:
// $1 member, $2 site, $3 date, $4 time, $5 card, $6 ident.
QString readMatch(const ReadTable& t) {
    // A card of '00000000' never matches. A kCardless card matches only when the trimmed 6th
    // slash-separated field of plbigo equals $6; for example plbigo "a/b/c/d/e/ X " gives "X".
    // Every other card ignores $6.
    return named(QStringLiteral(
                     "member_mid = $1::text and {scode} = $2::text and {date} = $3::text "
                     "and {time} = $4::timestamp and {card} = $5::text and {card} <> '00000000' "
                     "and ({card} <> 'ZZZZZZZZ' or btrim(split_part(plbigo, '/', 6)) = $6::text)"),
                 t);
}

// The view of a read's table: the session's member and scope only.
QString viewOf(const ReadTable& t) { return QStringLiteral("term_") + t.table; }

// The read as rows of (pic, at, card, regdate).
QString readSource(const TermRead& read) {
    // A subquery aliased r with the columns pic, at, card and regdate. If several rows match, the
    // one with the earliest regdate is taken. When the read is gone it has no rows, so every
    // insert ... select from it inserts nothing.
    const ReadTable& t = tableOf(read);
    return named(QStringLiteral("(select {pic} as pic, {time} as at, {card} as card, regdate "
                                "from "),
                 t) +
           viewOf(t) + QStringLiteral(" where ") + readMatch(t) +
           QStringLiteral(" order by regdate limit 1) r");
}

// The order here fixes $1 member, $2 site, $3 date, $4 time, $5 card and $6 ident for readMatch.
// Statements that need more values append them from $7 on.
remote::Params readParams(const QString& mid, const QString& scode, const TermRead& read) {
    // An empty identifier travels as text, never as null.
    return {mid,       scode,     read.date,
            read.time, read.card, read.ident.isNull() ? QStringLiteral("") : read.ident};
}

// The stamp of a row a user set by hand, the server time as the daily rows write it.
const QString kStamp = QStringLiteral("to_char(localtimestamp, 'YYYY.MM.DD HH24:MI:SS')");

}  // namespace

// Takes any std::exception: anything that is not a remote::DatabaseError, or one with another
// sqlstate, gives false.
bool fbReadGone(const std::exception& error) {
    const auto* db = dynamic_cast<const remote::DatabaseError*>(&error);
    return db && db->sqlstate() == QStringLiteral("P0002");
}

// src binds $1 to $6; withWorker adds comcode as $7 and the worker's juno as $8; codes then adds
// sucode, ccode and ocode as $9 to $11 for the arrival upsert.
void TermReadStore::putOnDay(const QString& mid, const QString& comcode, const QString& scode,
                             const TermRead& read, const DayWorker& worker, bool asArrival) {
    const remote::Params src = readParams(mid, scode, read);
    const remote::Params withWorker = src + remote::Params{comcode, worker.juno};
    const remote::Params codes{worker.sucode, worker.ccode, worker.ocode};
    std::vector<remote::Statement> batch;
    // Nothing is written when the read has gone meanwhile.
    batch.push_back(
        {QStringLiteral("select pomini_require_found(count(*)) from ") + readSource(read), src});
    // Upserts on (member, comcode, date, juno, site). On conflict it replaces the in-time, photo,
    // card and stamp, sets the minutes to 0 and clears pliwdregcalc and pliwdusercalc, so the row
    // is one whose minutes are computed again. A blank sucode is stored as the fixed text in the
    // coalesce.
    if (asArrival) {
        batch.push_back(
            {QStringLiteral(
                 "insert into pliworkday (member_mid, pliwdcomcode, pliwdnal, pliwdjuno, "
                 "pliwdscode, pliwdsucode, pliwdccode, pliwdocode, pliwdinpic, pliwdintime, "
                 "pliwdtime1, pliwdregdate, pliwddummy2, pliwdworkmin) "
                 "select $1::text, $7::text, $3::text, $8::text, $2::text, "
                 "coalesce(nullif(btrim($9::text), ''), '##########'), $10::text, $11::text, "
                 "r.pic, r.at, r.card, r.regdate, ") +
                 kStamp + QStringLiteral(", 0 from ") + readSource(read) +
                 QStringLiteral(
                     " on conflict (member_mid, pliwdcomcode, pliwdnal, pliwdjuno, pliwdscode) "
                     "do update set pliwdinpic = excluded.pliwdinpic, "
                     "pliwdintime = excluded.pliwdintime, pliwdtime1 = excluded.pliwdtime1, "
                     "pliwdregdate = excluded.pliwdregdate, pliwddummy2 = excluded.pliwddummy2, "
                     "pliwdworkmin = 0, pliwdregcalc = null, pliwdusercalc = null"),
             withWorker + codes});
    } else {
        // The bare arrival row uses its own numbering ($1 mid through $8 ocode). "do nothing"
        // keeps an existing arrival row's times as they are.
        batch.push_back(
            {QStringLiteral(
                 "insert into pliworkday (member_mid, pliwdcomcode, pliwdnal, pliwdjuno, "
                 "pliwdscode, pliwdsucode, pliwdccode, pliwdocode, pliwdworkmin) "
                 "values ($1, $2, $3, $4, $5, coalesce(nullif(btrim($6::text), ''), "
                 "'##########'), $7, $8, 0) "
                 "on conflict (member_mid, pliwdcomcode, pliwdnal, pliwdjuno, pliwdscode) "
                 "do nothing"),
             remote::Params{mid, comcode, read.date, worker.juno, scode} + codes});
        // The departure row's key has no site, so a worker has one departure per comcode and date;
        // a conflict overwrites its time, photo, card and stamp.
        batch.push_back(
            {QStringLiteral(
                 "insert into ploworkday (member_mid, plowdcomcode, plowdnal, plowdjuno, "
                 "plowdouttime, plowdoutpic, plowdtime2, plowdregdate, plowddummy2) "
                 "select $1::text, $7::text, $3::text, $8::text, r.at, r.pic, r.card, "
                 "r.regdate, ") +
                 kStamp + QStringLiteral(" from ") + readSource(read) +
                 QStringLiteral(
                     " on conflict (member_mid, plowdcomcode, plowdnal, plowdjuno) "
                     "do update set plowdouttime = excluded.plowdouttime, "
                     "plowdoutpic = excluded.plowdoutpic, plowdtime2 = excluded.plowdtime2, "
                     "plowdregdate = excluded.plowdregdate, plowddummy2 = excluded.plowddummy2"),
             withWorker});
        // The one departure of the day serves every site: the minutes of all
        // the worker's arrival rows of the date are computed again, the other
        // sites' through their owner function (a site-bound user's policies
        // leave those rows to it).
        batch.push_back(
            {QStringLiteral("update pliworkday set pliwdworkmin = 0, pliwdregcalc = null, "
                            "pliwdusercalc = null where member_mid = $1 and pliwdcomcode = $2 "
                            "and pliwdnal = $3 and pliwdjuno = $4 and pliwdscode = $5"),
             {mid, comcode, read.date, worker.juno, scode}});
        // Passes the worker as a one-element text array; the row of this site was reset by the
        // update just before.
        batch.push_back(
            {QStringLiteral("select pomini_rewait_other_sites($1, $2, $3, array[$4::text])"),
             {comcode, read.date, scode, worker.juno}});
    }
    // The mark runs last: a failure above leaves the read as it was.
    const ReadTable& t = tableOf(read);
    // Sets the check column to '3' through the view with the same match and the same src
    // parameters, and passes the number of rows marked to pomini_require_found.
    batch.push_back({QStringLiteral("with marked as (update ") + viewOf(t) +
                         named(QStringLiteral(" set {chk} = '3' where "), t) + readMatch(t) +
                         QStringLiteral(" returning 1) select pomini_require_found(count(*)) "
                                        "from marked"),
                     src});
    // The batch is sent in one call. A DatabaseError that fbReadGone recognises becomes
    // ReadGoneError; any other is rethrown with `throw;`, which keeps its type.
    try {
        m_connection.executeBatch(kProvider, batch);
    } catch (const remote::DatabaseError& e) {
        if (fbReadGone(e)) throw ReadGoneError();
        throw;
    }
}

// Binds state as $7; nullif turns "" into SQL null. Gives the number of rows updated: 0 when the
// read is gone, with no ReadGoneError, and 0 when no result row comes back.
qint64 TermReadStore::setCheck(const QString& mid, const QString& scode, const TermRead& read,
                               const QString& state) {
    const ReadTable& t = tableOf(read);
    remote::Params p = readParams(mid, scode, read);
    p << state;
    const QString sql = QStringLiteral("with changed as (update ") + viewOf(t) +
                        named(QStringLiteral(" set {chk} = nullif($7::text, '') where "), t) +
                        readMatch(t) + QStringLiteral(" returning 1) select count(*) from changed");
    const remote::QueryResult r = m_connection.open(kProvider, sql, p);
    return r.rows.empty() ? 0 : r.rows[0][0].toLongLong();
}

// The inner named() with prefix "to." fills the destination table and columns; the outer one fills
// the source columns of the moved rows. The copied read gets a null check column, and the log
// keeps the old values.
void TermReadStore::move(const QString& mid, const QString& user, const QString& scode,
                         const TermRead& read) {
    const ReadTable& from = tableOf(read);
    const ReadTable& to = read.arrival ? kOut : kIn;
    // Deleted, logged and inserted by one statement: all of it or nothing.
    const QString sql =
        QStringLiteral("with moved as (delete from ") + viewOf(from) + QStringLiteral(" where ") +
        readMatch(from) +
        named(named(QStringLiteral(
                        " returning *), logged as (insert into term_plrfchange (chguser, "
                        "chgbefore, member_mid, plnal, plrfcode, plscode, plpic, pltime, plchk, "
                        "ip, plbigo, chk, regdate, attentions, flag) select $7::text, $8::text, "
                        "member_mid, {date}, {card}, {scode}, {pic}, {time}, {chk}, ip, plbigo, "
                        "chk, regdate, attentions, flag from moved), "
                        "put as (insert into term_{to.table} (member_mid, {to.date}, {to.card}, "
                        "{to.scode}, {to.pic}, {to.time}, {to.chk}, ip, plbigo, chk, regdate, "
                        "attentions, flag) select member_mid, {date}, {card}, {scode}, {pic}, "
                        "{time}, null, ip, plbigo, chk, regdate, attentions, flag from moved "
                        "returning 1) select count(*) from put"),
                    to, QStringLiteral("to.")),
              from);
    // $7 is the user; $8 is "I" for a read that was an arrival and "O" for a departure.
    remote::Params p = readParams(mid, scode, read);
    p << user << (read.arrival ? QStringLiteral("I") : QStringLiteral("O"));
    const remote::QueryResult r = m_connection.open(kProvider, sql, p);
    // No result row or a count of 0 means the delete matched nothing, so nothing was inserted or
    // logged.
    if (r.rows.empty() || r.rows[0][0].toLongLong() == 0) throw ReadGoneError();
}

}  // namespace pomini::ui

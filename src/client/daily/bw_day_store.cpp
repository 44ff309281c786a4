/*
 * Runs the read-history screen's queries and deletions through one remote::Connection. photos and
 * history each open one query under a provider name and map the result rows into structs.
 * removeArrival and removeDeparture build a list of statements, with clearRead's statement
 * appended last, and hand that list to executeBatch. The requireOne wrapper makes a delete or
 * update that matches no row fail the batch instead of passing silently.
 */
#include "daily/bw_day_store.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace pomini::daily {
namespace {

const QString kPhotoProvider = QStringLiteral("dstpOpen3");
const QString kHistoryProvider = QStringLiteral("dstpFind2");

// Encodes a list as one compact JSON array, so any number of values travels as a single text
// parameter that the SQL unpacks with jsonb_array_elements_text.
QString jsonList(const QStringList& values) {
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(values)).toJson(QJsonDocument::Compact));
}

// The day's minutes of the worker at this site, and (through their owner
// function, which a site-bound user's policies leave them to) at the others.
const QString kResetMinutes = QStringLiteral(
    "update pliworkday set pliwdworkmin = 0, pliwdregcalc = null, pliwdusercalc = null "
    "where member_mid = $1 and pliwdcomcode = $2 and pliwdnal = $3 and pliwdjuno = $4 "
    "and pliwdscode = $5");
// The worker's number is passed as a one-element text array after comcode, date and site.
const QString kResetOtherSites =
    QStringLiteral("select pomini_rewait_other_sites($1, $2, $3, array[$4::text])");

// A change of the row the screen shows: none changed (gone, or refused by a
// policy) is an error, never a silent success.
QString requireOne(const QString& write) {
    // Each row the write changes yields one 1, and pomini_require_found gets their count. The
    // write must carry no returning clause of its own and no trailing semicolon, because "
    // returning 1" is appended to it.
    return QStringLiteral("with w as (") + write +
           QStringLiteral(" returning 1) select pomini_require_found(count(*)) from w");
}

}  // namespace

QHash<QString, DayPhotos> BWDayStore::photos(const QString& mid, const QString& comcode,
                                             const QString& date, const QString& scode,
                                             const QStringList& junos) {
    QHash<QString, DayPhotos> out;
    // An empty list returns an empty hash without a round trip.
    if (junos.isEmpty()) return out;
    // The arrival rows drive the query: departure and registered photos are left-joined, so a
    // worker with no departure row still appears, with an empty out. $5 carries the numbers as one
    // JSON array, both for the filter and for the photo function.
    const remote::QueryResult r = m_connection.open(
        kPhotoProvider,
        QStringLiteral(
            "select p.pliwdjuno, p.pliwdinpic, w.plowdoutpic, f.lpphoto from pliworkday p "
            "left join ploworkday w on w.member_mid = p.member_mid "
            "and w.plowdcomcode = p.pliwdcomcode and w.plowdnal = p.pliwdnal "
            "and w.plowdjuno = p.pliwdjuno "
            "left join pomini_day_labor_photos($2, $3, $4, "
            "array(select jsonb_array_elements_text($5::jsonb))) f on f.ljuno = p.pliwdjuno "
            "where p.member_mid = $1 and p.pliwdcomcode = $2 and p.pliwdnal = $3 "
            "and p.pliwdscode = $4 "
            "and p.pliwdjuno in (select jsonb_array_elements_text($5::jsonb))"),
        {mid, comcode, date, scode, jsonList(junos)});
    // Column 0 is the key. A number returned twice keeps the later row's photos, since
    // QHash::insert replaces.
    for (const remote::Row& row : r.rows) {
        out.insert(row[0].toString(),
                   {row[1].toByteArray(), row[2].toByteArray(), row[3].toByteArray()});
    }
    return out;
}

std::vector<HistoryRead> BWDayStore::history(const QString& mid, const QString& scode,
                                             const QString& date, bool arrival,
                                             const QString& card, const QString& rfcode,
                                             const QString& junoBare) {
    std::vector<HistoryRead> out;
    // A blank or whitespace-only card returns no reads without querying. Because the inner select
    // matches the card exactly, cardless "ZZZZZZZZ" reads can appear only when `card` itself is
    // "ZZZZZZZZ". Reads with card "00000000" are always dropped.
    if (card.trimmed().isEmpty()) return out;
    // The reads without their photos first (a read without a card is only
    // known as his by its remark), then the photo of each read shown.
    const QString sql =
        arrival ? QStringLiteral(
                      "select x.card, to_char(x.at, 'YYYY-MM-DD HH24:MI:SS'), {ident}, "
                      "(select p.plinpic from term_plrfin p where p.member_mid = $1 "
                      "and p.pliscode = $2 and p.plinal = $3 and p.plirfcode = x.card "
                      "and p.plintime = x.at and p.plbigo is not distinct from x.bigo "
                      "and p.plinpic is not null limit 1) "
                      "from (select distinct plirfcode as card, plintime as at, plbigo as bigo "
                      "from term_plrfin where member_mid = $1 and pliscode = $2 "
                      "and plinal = $3 and plirfcode = $4 and plirfcode <> '00000000') x ")
                : QStringLiteral(
                      "select x.card, to_char(x.at, 'YYYY-MM-DD HH24:MI:SS'), {ident}, "
                      "(select p.ploutpic from term_plrfout p where p.member_mid = $1 "
                      "and p.ploscode = $2 and p.plonal = $3 and p.plorfcode = x.card "
                      "and p.plouttime = x.at and p.plbigo is not distinct from x.bigo "
                      "and p.ploutpic is not null limit 1) "
                      "from (select distinct plorfcode as card, plouttime as at, "
                      "plbigo as bigo from term_plrfout where member_mid = $1 "
                      "and ploscode = $2 and plonal = $3 and plorfcode = $4 "
                      "and plorfcode <> '00000000') x ");
    // A read without a card belongs to whoever its remark names.
    const remote::QueryResult r = m_connection.open(
        kHistoryProvider,
        QString(sql).replace(QLatin1String("{ident}"),
                             QLatin1String("case when x.card = 'ZZZZZZZZ' "
                                           "then btrim(split_part(x.bigo, '/', 6)) else '' end")) +
            QStringLiteral("where x.card <> 'ZZZZZZZZ' "
                           "or (btrim(split_part(x.bigo, '/', 7)) = 'M' and $5::text <> '' "
                           "and btrim(split_part(x.bigo, '/', 6)) = $5::text) "
                           "or (btrim(split_part(x.bigo, '/', 7)) = 'J' "
                           "and btrim(split_part(x.bigo, '/', 6)) = $6::text) "
                           "order by x.at, x.bigo"),
        {mid, scode, date, card, rfcode, junoBare});
    // Distinct (card, time, remark) triples collapse duplicate reads, and each one takes any
    // single non-null picture. The columns arrive as card, time, ident, picture and are reordered
    // to fit HistoryRead. ident is field 6 of the remark for a cardless read and empty otherwise.
    for (const remote::Row& row : r.rows) {
        out.push_back({row[1].toString(), row[0].toString(), row[2].toString(),
                       row[3].toByteArray()});
    }
    return out;
}

// Only builds the statement, which sets the read's check column to null. It matches member, site,
// date, card and exact time. A cardless read is touched only when its remark's field 6 is one of
// read.idents, so an empty idents list clears no cardless read. row.comcode and row.juno are not
// used.
remote::Statement BWDayStore::clearRead(const DayRowKey& row, bool arrival,
                                        const ClearedRead& read) const {
    const QString sql = arrival ? QStringLiteral(
                                      "update term_plrfin set plichk = null where member_mid = $1 "
                                      "and pliscode = $2 and plinal = $3 and plirfcode = $4 "
                                      "and plintime = $5::timestamp and (plirfcode <> 'ZZZZZZZZ' "
                                      "or btrim(split_part(plbigo, '/', 6)) in "
                                      "(select jsonb_array_elements_text($6::jsonb)))")
                                : QStringLiteral(
                                      "update term_plrfout set plochk = null where member_mid = $1 "
                                      "and ploscode = $2 and plonal = $3 and plorfcode = $4 "
                                      "and plouttime = $5::timestamp and (plorfcode <> 'ZZZZZZZZ' "
                                      "or btrim(split_part(plbigo, '/', 6)) in "
                                      "(select jsonb_array_elements_text($6::jsonb)))");
    // $5 is cast to timestamp in the SQL, so read.time must be text PostgreSQL can parse, such as
    // "2024-03-05 08:01:02".
    return {sql, {row.mid, row.scode, row.date, read.card, read.time, jsonList(read.idents)}};
}

void BWDayStore::removeArrival(const DayRowKey& row, bool hasDeparture,
                               const ClearedRead* cleared) {
    // The order is member, comcode, date, number, site, matching $1..$5 of both arrival
    // statements.
    const remote::Params key{row.mid, row.comcode, row.date, row.juno, row.scode};
    std::vector<remote::Statement> batch;
    // Both branches are wrapped in requireOne, so an arrival row that is already gone fails the
    // batch.
    if (hasDeparture) {
        batch.push_back(
            {requireOne(QStringLiteral(
                 "update pliworkday set pliwdinpic = null, pliwdintime = null, "
                 "pliwdtime1 = null, pliwddummy2 = null, pliwdworkmin = 0, pliwdregcalc = null, "
                 "pliwdusercalc = null where member_mid = $1 and pliwdcomcode = $2 "
                 "and pliwdnal = $3 and pliwdjuno = $4 and pliwdscode = $5")),
             key});
    } else {
        batch.push_back(
            {requireOne(QStringLiteral(
                 "delete from pliworkday where member_mid = $1 and pliwdcomcode = $2 "
                 "and pliwdnal = $3 and pliwdjuno = $4 and pliwdscode = $5")),
             key});
    }
    // A null `cleared` leaves the terminal read's check state untouched.
    if (cleared) batch.push_back(clearRead(row, true, *cleared));
    // The provider name is the same text as kHistoryProvider.
    m_connection.executeBatch(QStringLiteral("dstpFind2"), batch);
}

void BWDayStore::removeDeparture(const DayRowKey& row, bool hasArrival,
                                 const ClearedRead* cleared) {
    // day binds $1..$4. The site-bound statements append scode as $5. The departure delete matches
    // only these four, so it removes the worker's departure for the day whatever the site.
    const remote::Params day{row.mid, row.comcode, row.date, row.juno};
    std::vector<remote::Statement> batch;
    // Without the departure every site's minutes of the day change; the other
    // sites first, while the worker's row here still shows he was here.
    batch.push_back({kResetOtherSites, {row.comcode, row.date, row.scode, row.juno}});
    // If the day has no departure row, requireOne fails the batch.
    batch.push_back(
        {requireOne(QStringLiteral(
             "delete from ploworkday where member_mid = $1 and plowdcomcode = $2 "
             "and plowdnal = $3 and plowdjuno = $4")),
         day});
    // With no arrival time, the arrival row at this site is deleted too, and it must exist.
    if (!hasArrival) {
        batch.push_back(
            {requireOne(QStringLiteral(
                 "delete from pliworkday where member_mid = $1 and pliwdcomcode = $2 "
                 "and pliwdnal = $3 and pliwdjuno = $4 and pliwdscode = $5")),
             day + remote::Params{row.scode}});
    }
    // This still runs after that delete in the same batch. It then changes nothing, which is
    // allowed because it is not wrapped in requireOne.
    batch.push_back({kResetMinutes, day + remote::Params{row.scode}});
    if (cleared) batch.push_back(clearRead(row, false, *cleared));
    m_connection.executeBatch(QStringLiteral("dstpFind2"), batch);
}

}  // namespace pomini::daily

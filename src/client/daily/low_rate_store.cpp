/*
 * Runs the low-recognition review's queries over one connection: the face sites, one site's
 * low-certainty tablet reads, and the photos of chosen reads. openReads returns rows without
 * pictures. The caller later turns the rows it shows into LowRateKey values for photos, which
 * sends them as one JSON array and places each read's picture and the recognised worker's
 * registered photo by the key's position. fsReadSiteCode shortens the site code the same way for
 * both read queries.
 */
#include "daily/low_rate_store.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "remote/remote_sql.h"

namespace pomini::daily {
namespace {

// The site list goes through one provider, and both read queries go through the other.
const QString kSiteProvider = QStringLiteral("dstpFind10");
const QString kReadProvider = QStringLiteral("dstpFind9");

// The low-recognition face-tablet reads of one site and period, both kinds,
// duplicates removed, from the terminal database's views.
// $1 member, $2 site, $3 first date, $4 last date.
const QString kReadsInner = QStringLiteral(
    "select 'I' as kind, plinal, plirfcode, to_char(plintime, 'YYYY-MM-DD HH24:MI:SS') "
    "as plintime, plbigo::text as plbigo "
    "from term_plrfin where member_mid = $1 and pliscode = $2 and plinal between $3 and $4 "
    "and plirfcode = 'ZZZZZZZZ' and btrim(split_part(plbigo, '/', 2)) = 'TABLETF' "
    "and btrim(split_part(plbigo, '/', 3)) = 'N' "
    "and btrim(split_part(plbigo, '/', 7)) in ('M', 'J') "
    "union "
    "select 'O', plonal, plorfcode, to_char(plouttime, 'YYYY-MM-DD HH24:MI:SS'), plbigo "
    "from term_plrfout where member_mid = $1 and ploscode = $2 "
    "and plonal between $3 and $4 "
    "and plorfcode = 'ZZZZZZZZ' and btrim(split_part(plbigo, '/', 2)) = 'TABLETF' "
    "and btrim(split_part(plbigo, '/', 3)) = 'N' "
    "and btrim(split_part(plbigo, '/', 7)) in ('M', 'J')");

// Names come from the company's workers: the recognised one by his number,
// the entered one by his card ("M") or number ("J").
const QString kReadsSql =
    QStringLiteral(
        "select r.kind, case r.kind when 'I' then '출근' else '퇴근' end as pligubn, r.plinal, "
        "r.plirfcode, r.plintime, r.plbigo, r.seekjuno, coalesce(s.lname, '') as seekname, "
        "coalesce(s.ljuno, '') as seekljuno, r.seekper, "
        "case when r.mj = 'M' then r.entered else '' end as inputno, "
        "case when r.mj = 'J' then r.entered else '' end as inputjuno, "
        "coalesce(e.lname, '') as inputname, coalesce(e.ljuno, '') as inputljuno "
        "from (select x.kind, x.plinal, x.plirfcode, x.plintime, x.plbigo, "
        "btrim(split_part(x.plbigo, '/', 4)) as seekjuno, "
        "btrim(split_part(x.plbigo, '/', 5)) as seekper, "
        "btrim(split_part(x.plbigo, '/', 6)) as entered, "
        "btrim(split_part(x.plbigo, '/', 7)) as mj "
        "from (") +
    kReadsInner +
    QStringLiteral(
        ") x) r "
        "left join lateral (select l.lname, l.ljuno from labor l where l.member_mid = $1 "
        "and l.lcomcode = $5 and r.seekjuno <> '' and replace(l.ljuno, '-', '') = r.seekjuno "
        "order by l.ljuno limit 1) s on true "
        "left join lateral (select l.lname, l.ljuno from labor l where l.member_mid = $1 "
        "and l.lcomcode = $5 and r.entered <> '' and ((r.mj = 'M' and l.rfcode = r.entered) "
        "or (r.mj = 'J' and replace(l.ljuno, '-', '') = r.entered)) "
        "order by l.ljuno limit 1) e on true "
        "order by r.plinal, r.plintime, r.kind");

// The photos of the reads named by $3 (kind, date, time, remark, number):
// only those reads are brought from the terminal database (their dates and
// times go there as lists). $1 member, $2 site, $4 company.
const QString kPhotosSql = QStringLiteral(
    "with k as (select e.i::int as i, e.v->>0 as kind, e.v->>1 as nal, e.v->>2 as tm, "
    "e.v->>3 as bigo, e.v->>4 as seek "
    "from jsonb_array_elements($3::jsonb) with ordinality as e(v, i)), "
    "ph as materialized (select 'I' as kind, plinal::text as nal, "
    "to_char(plintime, 'YYYY-MM-DD HH24:MI:SS') as tm, plbigo::text as bigo, plinpic as pic "
    "from term_plrfin where member_mid = $1 and pliscode = $2 and plirfcode = 'ZZZZZZZZ' "
    "and plinal = any (array(select k.nal from k where k.kind = 'I')) "
    "and plintime = any (array(select k.tm::timestamp from k where k.kind = 'I')) "
    "union all select 'O', plonal, to_char(plouttime, 'YYYY-MM-DD HH24:MI:SS'), "
    "plbigo, ploutpic from term_plrfout where member_mid = $1 and ploscode = $2 "
    "and plorfcode = 'ZZZZZZZZ' "
    "and plonal = any (array(select k.nal from k where k.kind = 'O')) "
    "and plouttime = any (array(select k.tm::timestamp from k where k.kind = 'O'))) "
    "select k.i, (select ph.pic from ph where ph.kind = k.kind and ph.nal = k.nal "
    "and ph.tm = k.tm and ph.bigo = k.bigo and ph.pic is not null limit 1) as pic, "
    "lp.lpphoto, lp.lpmflag from k "
    "left join lateral (select p.lpphoto, p.lpmflag from laborphoto p "
    "where p.member_mid = $1 and p.lpcomcode = $4 and k.seek <> '' "
    "and replace(p.lpjuno, '-', '') = k.seek order by p.lpjuno limit 1) lp on true "
    "order by k.i");

}  // namespace

// Takes the text before the first "_": "000003_A" gives "000003", "000003" stays "000003", and ""
// stays "".
QString fsReadSiteCode(const QString& scode) { return scode.section(QLatin1Char('_'), 0, 0); }

QString fsJunoWithDash(const QString& number) {
    const QString n = number.trimmed();
    // Only a trimmed 13-character number without a dash gets one: "8001011234567" gives
    // "800101-1234567". "800101-1234567" and "12345" come back trimmed and otherwise unchanged.
    if (n.size() != 13 || n.contains(QLatin1Char('-'))) return n;
    return n.left(6) + QLatin1Char('-') + n.mid(6);
}

bool LowRateStore::openSites(remote::DataSet& set, const QString& mid, const QString& onlyScode) {
    remote::Params params{mid};
    QString sql = QStringLiteral(
        "select member_mid, scode, sname from site where member_mid = $1 and syschk = '2' "
        "and snuse = '0'");
    // The test is isNull, not isEmpty. A null string lists every open face site (syschk '2', snuse
    // '0'), while an empty but non-null string still adds the scode filter with an empty value.
    if (!onlyScode.isNull()) {
        params << onlyScode;
        sql += QStringLiteral(" and scode = $2");
    }
    sql += QStringLiteral(" order by sname, scode");
    // fbTableOpen's result is passed through, so a failed open gives false as the header says.
    return remote::fbTableOpen(m_connection, set, kSiteProvider, sql, params);
}

void LowRateStore::openReads(remote::DataSet& set, const QString& mid, const QString& comcode,
                             const QString& scode, const QString& d1, const QString& d2) {
    // The set is closed before the new result is installed, so a raise from open does not leave
    // the previous site's reads in it.
    set.close();
    // $1 member, $2 shortened site, $3 and $4 dates, $5 company, which only the name joins use. A
    // read is kept when its card is ZZZZZZZZ and its remark, split on "/", has TABLETF in field 2,
    // N in field 3 and M or J in field 7. Field 4 is the recognised number, 5 the certainty and 6
    // the entered value. union drops identical rows, and each lateral join takes the first
    // matching worker by ljuno.
    set.setResult(
        m_connection.open(kReadProvider, kReadsSql, {mid, fsReadSiteCode(scode), d1, d2, comcode}));
}

std::vector<LowRatePhotos> LowRateStore::photos(const QString& mid, const QString& comcode,
                                                const QString& scode,
                                                const std::vector<LowRateKey>& keys) {
    // out is sized first, so every key has an entry even when the query finds nothing for it. An
    // empty key list returns without querying.
    std::vector<LowRatePhotos> out(keys.size());
    if (keys.empty()) return out;
    QJsonArray list;
    for (const LowRateKey& k : keys) {
        // Each key becomes [kind, date, time, remark, number]. The SQL reads these as ->>0 to ->>4
        // and numbers the elements from 1 with ordinality.
        list.append(QJsonArray{k.kind, k.date, k.time, k.bigo, k.seekjuno});
    }
    // The terminal rows are first narrowed by each kind's lists of dates and times. Each key then
    // takes a picture from a row with the same kind, date, time and remark. The registered photo
    // comes from laborphoto by the number with its dashes removed, taking the first by lpjuno.
    const remote::QueryResult r = m_connection.open(
        kReadProvider, kPhotosSql,
        {mid, fsReadSiteCode(scode),
         QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)), comcode});
    for (const remote::Row& row : r.rows) {
        // The ordinality index starts at 1, so i = 1 fills out[0]. Any index outside the keys is
        // skipped.
        const qsizetype i = row[0].toLongLong() - 1;
        if (i < 0 || i >= qsizetype(out.size())) continue;
        // A null picture, or no laborphoto row from the left join, gives empty bytes.
        out[i].read = row[1].toByteArray();
        out[i].registered = row[2].toByteArray();
        out[i].registeredMark = row[3].toString();
    }
    return out;
}

}  // namespace pomini::daily

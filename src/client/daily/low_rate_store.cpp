#include "daily/low_rate_store.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "remote/remote_sql.h"

namespace pomini::daily {
namespace {

const QString kSiteProvider = QStringLiteral("dstpFind10");
const QString kReadProvider = QStringLiteral("dstpFind9");

// The low-recognition face-tablet reads of one site and period, both kinds,
// duplicates removed; the terminal database quotes the values.
// %1 member, %2 site, %3 first date, %4 last date.
const QString kReadsInner = QStringLiteral(
    "select ''I'', plinal, plirfcode, to_char(plintime, ''YYYY-MM-DD HH24:MI:SS''), plbigo "
    "from plrfin where member_mid = %1$L and pliscode = %2$L and plinal between %3$L and %4$L "
    "and plirfcode = ''ZZZZZZZZ'' and btrim(split_part(plbigo, ''/'', 2)) = ''TABLETF'' "
    "and btrim(split_part(plbigo, ''/'', 3)) = ''N'' "
    "and btrim(split_part(plbigo, ''/'', 7)) in (''M'', ''J'') "
    "union "
    "select ''O'', plonal, plorfcode, to_char(plouttime, ''YYYY-MM-DD HH24:MI:SS''), plbigo "
    "from plrfout where member_mid = %1$L and ploscode = %2$L and plonal between %3$L and %4$L "
    "and plorfcode = ''ZZZZZZZZ'' and btrim(split_part(plbigo, ''/'', 2)) = ''TABLETF'' "
    "and btrim(split_part(plbigo, ''/'', 3)) = ''N'' "
    "and btrim(split_part(plbigo, ''/'', 7)) in (''M'', ''J'')");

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
        "from dblink($1::text, format('") +
    kReadsInner +
    QStringLiteral(
        "', $2::text, $3::text, $4::text, $5::text)) "
        "as x(kind text, plinal text, plirfcode text, plintime text, plbigo text)) r "
        "left join lateral (select l.lname, l.ljuno from labor l where l.member_mid = $2 "
        "and l.lcomcode = $6 and r.seekjuno <> '' and replace(l.ljuno, '-', '') = r.seekjuno "
        "order by l.ljuno limit 1) s on true "
        "left join lateral (select l.lname, l.ljuno from labor l where l.member_mid = $2 "
        "and l.lcomcode = $6 and r.entered <> '' and ((r.mj = 'M' and l.rfcode = r.entered) "
        "or (r.mj = 'J' and replace(l.ljuno, '-', '') = r.entered)) "
        "order by l.ljuno limit 1) e on true "
        "order by r.plinal, r.plintime, r.kind");

// The photos of the reads named by four arrays (kind, date, time, remark).
// %1 member, %2 site, %3..%6 the arrays.
const QString kPhotosInner = QStringLiteral(
    "select * from (select ''I'' as kind, plinal as nal, "
    "to_char(plintime, ''YYYY-MM-DD HH24:MI:SS'') as tm, plbigo::text as bigo, plinpic as pic "
    "from plrfin where member_mid = %1$L and pliscode = %2$L and plirfcode = ''ZZZZZZZZ'' "
    "and plinal = any (%4$L::text[]) "
    "union all select ''O'', plonal, to_char(plouttime, ''YYYY-MM-DD HH24:MI:SS''), "
    "plbigo::text, ploutpic from plrfout where member_mid = %1$L and ploscode = %2$L "
    "and plorfcode = ''ZZZZZZZZ'' and plonal = any (%4$L::text[])) r "
    "where (kind, nal::text, tm, bigo) in "
    "(select * from unnest(%3$L::text[], %4$L::text[], %5$L::text[], %6$L::text[]))");

const QString kPhotosSql =
    QStringLiteral(
        "with k as (select e.i::int as i, e.v->>0 as kind, e.v->>1 as nal, e.v->>2 as tm, "
        "e.v->>3 as bigo, e.v->>4 as seek "
        "from jsonb_array_elements($4::jsonb) with ordinality as e(v, i)), "
        "ph as (select * from dblink($1::text, format('") +
    kPhotosInner +
    QStringLiteral(
        "', $2::text, $3::text, (select array_agg(kind order by i) from k), "
        "(select array_agg(nal order by i) from k), (select array_agg(tm order by i) from k), "
        "(select array_agg(bigo order by i) from k))) "
        "as x(kind text, nal text, tm text, bigo text, pic bytea)) "
        "select k.i, (select ph.pic from ph where ph.kind = k.kind and ph.nal = k.nal "
        "and ph.tm = k.tm and ph.bigo = k.bigo and ph.pic is not null limit 1) as pic, "
        "lp.lpphoto, lp.lpmflag from k "
        "left join lateral (select p.lpphoto, p.lpmflag from laborphoto p "
        "where p.member_mid = $2 and p.lpcomcode = $5 and k.seek <> '' "
        "and replace(p.lpjuno, '-', '') = k.seek order by p.lpjuno limit 1) lp on true "
        "order by k.i");

}  // namespace

QString fsReadSiteCode(const QString& scode) { return scode.section(QLatin1Char('_'), 0, 0); }

QString fsJunoWithDash(const QString& number) {
    const QString n = number.trimmed();
    if (n.size() != 13 || n.contains(QLatin1Char('-'))) return n;
    return n.left(6) + QLatin1Char('-') + n.mid(6);
}

bool LowRateStore::openSites(remote::DataSet& set, const QString& mid, const QString& onlyScode) {
    remote::Params params{mid};
    QString sql = QStringLiteral(
        "select member_mid, scode, sname from site where member_mid = $1 and syschk = '2' "
        "and snuse = '0'");
    if (!onlyScode.isNull()) {
        params << onlyScode;
        sql += QStringLiteral(" and scode = $2");
    }
    sql += QStringLiteral(" order by sname, scode");
    return remote::fbTableOpen(m_connection, set, kSiteProvider, sql, params);
}

void LowRateStore::openReads(remote::DataSet& set, const QString& mid, const QString& comcode,
                             const QString& scode, const QString& d1, const QString& d2) {
    set.close();
    set.setResult(m_connection.open(kReadProvider, kReadsSql,
                                    {m_termLink, mid, fsReadSiteCode(scode), d1, d2, comcode}));
}

std::vector<LowRatePhotos> LowRateStore::photos(const QString& mid, const QString& comcode,
                                                const QString& scode,
                                                const std::vector<LowRateKey>& keys) {
    std::vector<LowRatePhotos> out(keys.size());
    if (keys.empty()) return out;
    QJsonArray list;
    for (const LowRateKey& k : keys) {
        list.append(QJsonArray{k.kind, k.date, k.time, k.bigo, k.seekjuno});
    }
    const remote::QueryResult r = m_connection.open(
        kReadProvider, kPhotosSql,
        {m_termLink, mid, fsReadSiteCode(scode),
         QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)), comcode});
    for (const remote::Row& row : r.rows) {
        const qsizetype i = row[0].toLongLong() - 1;
        if (i < 0 || i >= qsizetype(out.size())) continue;
        out[i].read = row[1].toByteArray();
        out[i].registered = row[2].toByteArray();
        out[i].registeredMark = row[3].toString();
    }
    return out;
}

}  // namespace pomini::daily

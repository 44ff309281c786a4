#include "daily/face_mgr_store.h"

#include "remote/remote_sql.h"

namespace pomini::daily {
namespace {

const QString kWorkerProvider = QStringLiteral("dstpFind1");
const QString kLookupProvider = QStringLiteral("dstpFind2");
const QString kPhotoProvider = QStringLiteral("dstpFind3");
const QString kReadProvider = QStringLiteral("dstpFind4");

// One kind of terminal read as the inner query of the terminal link sees it:
// the worker's card (never "00000000"), or at a face site his face-tablet
// reads whose remark names him (field 7 "M": his card; "J": his number
// without "-"; field 6 never empty).
QString readsOf(const char* kind, const char* table, const char* prefix, const char* time,
                const char* pic) {
    QString sql = QStringLiteral(
        "select ''{K}'', {P}rfcode, {P}scode, {P}nal, "
        "       to_char({TIME}, ''YYYY-MM-DD HH24:MI:SS''), "
        "       case when {P}rfcode = ''ZZZZZZZZ'' then btrim(split_part(plbigo, ''/'', 6)) "
        "            else '''' end, {PIC} "
        "  from {TABLE} where member_mid = %1$L "
        "   and split_part({P}scode, ''_'', 1) = split_part(%2$L, ''_'', 1) "
        "   and {P}nal between %3$L and %4$L and {PIC} is not null "
        "   and (({P}rfcode = %5$L and {P}rfcode <> ''00000000'') "
        "        or (%6$L::boolean and {P}rfcode = ''ZZZZZZZZ'' "
        "            and split_part(plbigo, ''/'', 2) = ''TABLETF'' "
        "            and btrim(split_part(plbigo, ''/'', 6)) <> '''' "
        "            and ((btrim(split_part(plbigo, ''/'', 7)) = ''M'' "
        "                  and btrim(split_part(plbigo, ''/'', 6)) = %5$L) "
        "              or (btrim(split_part(plbigo, ''/'', 7)) = ''J'' "
        "                  and btrim(split_part(plbigo, ''/'', 6)) = %7$L))))");
    sql.replace(QLatin1String("{K}"), QLatin1String(kind));
    sql.replace(QLatin1String("{P}"), QLatin1String(prefix));
    sql.replace(QLatin1String("{TIME}"), QLatin1String(time));
    sql.replace(QLatin1String("{PIC}"), QLatin1String(pic));
    sql.replace(QLatin1String("{TABLE}"), QLatin1String(table));
    return sql;
}

// The reference row of one thumbnail, for the face link's inner query.
const QString kRefWhere = QStringLiteral(
    "where member_mid = %1$L and lfscode = %2$L and lfjuno = %3$L and lffcode = %4$L "
    "and lfwtime = %5$L::timestamp and lfnal = %6$L and lfgubun = %7$L");

remote::Params refParams(const QString& link, const QString& mid, const QString& scode,
                         const QString& juno, const FaceRead& ref) {
    return {link, mid, scode, juno, ref.card, ref.time, ref.date, ref.kind};
}

// "DELETE 2" → 2.
qint64 affectedOf(const QString& status) {
    return status.section(QLatin1Char(' '), -1).toLongLong();
}

}  // namespace

QString FaceMgrStore::faceDbAddress(remote::DataSet& set) {
    set.providerName = kLookupProvider;
    return remote::pSetCustDbIp(m_base, set, m_config.faceDbHost);
}

bool FaceMgrStore::openWorkers(remote::DataSet& set, const QString& mid,
                               const FaceWorkerFilter& filter) {
    remote::Params params{mid, filter.comcode};
    QString sql = QStringLiteral(
        "select l.lname, l.ljuno, l.lscode, s.sname, l.rfcode, s.syschk "
        "from labor l left join site s on s.member_mid = l.member_mid and s.scode = l.lscode "
        "where l.member_mid = $1 and l.lcomcode = $2");
    if (!filter.onlyScode.isEmpty()) {
        params << filter.onlyScode;
        sql += QStringLiteral(" and l.lscode = $%1").arg(params.size());
    }
    if (filter.faceOnly) sql += QStringLiteral(" and s.syschk = '2'");
    if (filter.closed) {
        sql += QStringLiteral(" and l.laboruse = '1'");
    } else if (filter.faceOnly) {
        sql += QStringLiteral(" and coalesce(btrim(l.laboruse), '') = ''");
    }
    sql += QStringLiteral(" order by l.lname, l.ljuno");
    return remote::fbTableOpen(m_connection, set, kWorkerProvider, sql, params);
}

bool FaceMgrStore::openRegisteredPhoto(remote::DataSet& set, const QString& mid,
                                       const QString& comcode, const QString& juno) {
    return remote::fbTableOpen(
        m_connection, set, kPhotoProvider,
        QStringLiteral("select lpphoto from laborphoto where member_mid = $1 and lpcomcode = $2 "
                       "and lpjuno = $3"),
        {mid, comcode, juno});
}

bool FaceMgrStore::openReads(remote::DataSet& set, const QString& mid, const QString& scode,
                             const QString& card, const QString& juno, bool faceSite,
                             const QString& from, const QString& to) {
    // union drops the duplicates a terminal may have sent twice.
    const QString inner = readsOf("I", "plrfin", "pli", "plintime", "plinpic") +
                          QStringLiteral(" union ") +
                          readsOf("O", "plrfout", "plo", "plouttime", "ploutpic") +
                          QStringLiteral(" order by 2, 4, 5");
    const QString sql =
        QStringLiteral("select kind, card, site, nal, at, key, pic from dblink($1, format('") +
        inner +
        QStringLiteral(
            "', $2::text, $3::text, $4::text, $5::text, $6::text, $7::text, "
            "$8::text)) as t(kind text, card text, site text, nal text, at text, "
            "key text, pic bytea)");
    QString digits = juno;
    digits.remove(QLatin1Char('-'));
    return remote::fbTableOpen(
        m_connection, set, kReadProvider, sql,
        {m_config.termLink, mid, scode, from, to, card,
         faceSite ? QStringLiteral("true") : QStringLiteral("false"), digits});
}

bool FaceMgrStore::openReferences(remote::DataSet& set, const QString& mid, const QString& scode,
                                  const QString& juno) {
    return remote::fbTableOpen(
        m_connection, set, kLookupProvider,
        QStringLiteral(
            "select lfscode, lffcode, lfnal, lfgubun, at, lfpic from dblink($1, format("
            "'select lfscode, lffcode, lfnal, lfgubun, "
            "to_char(lfwtime, ''YYYY-MM-DD HH24:MI:SS''), lfpic from minigface "
            "where member_mid = %L and lfscode = %L and lfjuno = %L order by lfwtime, lfid', "
            "$2::text, $3::text, $4::text)) as t(lfscode text, lffcode text, lfnal text, "
            "lfgubun text, at text, lfpic bytea)"),
        {m_config.faceLink, mid, scode, juno});
}

int FaceMgrStore::enrol(const QString& mid, const QString& comcode, const QString& juno,
                        const QString& scode, const FaceRead& read) {
    const remote::QueryResult r = m_connection.open(
        kLookupProvider,
        QStringLiteral("select pomini_face_enrol($1, $2, $3, $4, $5, $6, $7, $8, $9)"),
        {mid, comcode, juno, scode, read.kind, read.card, read.time, read.date, read.key});
    if (r.rows.empty() || r.rows[0].empty()) return -1;
    return r.rows[0][0].toInt();
}

qint64 FaceMgrStore::removeReference(const QString& mid, const QString& scode, const QString& juno,
                                     const FaceRead& ref) {
    const remote::QueryResult r = m_connection.open(
        kLookupProvider,
        QStringLiteral("select dblink_exec($1, format('delete from minigface ") + kRefWhere +
            QStringLiteral("', $2::text, $3::text, $4::text, $5::text, $6::text, $7::text, "
                           "$8::text))"),
        refParams(m_config.faceLink, mid, scode, juno, ref));
    if (r.rows.empty() || r.rows[0].empty()) return 0;
    return affectedOf(r.rows[0][0].toString());
}

qint64 FaceMgrStore::saveRegisteredPhoto(const QString& mid, const QString& comcode,
                                         const QString& juno, const QString& scode,
                                         const FaceRead& ref) {
    remote::Params params = refParams(m_config.faceLink, mid, scode, juno, ref);
    params << comcode;
    return remote::pExecSql(
        m_connection, kPhotoProvider,
        QStringLiteral("insert into laborphoto (member_mid, lpcomcode, lpjuno, lpphoto) "
                       "select $2::text, $9::text, $4::text, t.lfpic "
                       "from dblink($1, format('select lfpic from minigface ") +
            kRefWhere +
            QStringLiteral(" and lfpic is not null limit 1', $2::text, $3::text, $4::text, "
                           "$5::text, $6::text, $7::text, $8::text)) as t(lfpic bytea) "
                           "on conflict (member_mid, lpcomcode, lpjuno) "
                           "do update set lpphoto = excluded.lpphoto"),
        params);
}

void FaceMgrStore::markReset(const QString& mid, const QString& scode, const QString& juno) {
    m_connection.open(
        kLookupProvider,
        QStringLiteral("select dblink_exec($1, format('update minigface set lfflag = '''', "
                       "lfregdate = current_timestamp where member_mid = %L and lfscode = %L "
                       "and lfjuno = %L', $2::text, $3::text, $4::text))"),
        {m_config.faceLink, mid, scode, juno});
}

}  // namespace pomini::daily

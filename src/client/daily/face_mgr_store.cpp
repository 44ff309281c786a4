/*
 * Backs a face-recognition management screen: worker lists, registered photos, terminal reads and
 * the face database's reference thumbnails. It also enrols a read, removes a reference, copies a
 * thumbnail into the registered photo, and resets a worker's references. Each kind of statement
 * uses its own provider name. The statements that act on a single thumbnail share kRefWhere and
 * refParams, whose order must match placeholders $1 to $7.
 */
#include "daily/face_mgr_store.h"

#include "remote/remote_sql.h"

namespace pomini::daily {
namespace {

const QString kWorkerProvider = QStringLiteral("dstpFind1");
const QString kLookupProvider = QStringLiteral("dstpFind2");
const QString kPhotoProvider = QStringLiteral("dstpFind3");
const QString kReadProvider = QStringLiteral("dstpFind4");

// The reference row of one thumbnail in the face database's view:
// $1 member, $2 site, $3 worker, $4 card, $5 time, $6 date, $7 kind.
const QString kRefWhere = QStringLiteral(
    "where member_mid = $1 and lfscode = $2 and lfjuno = $3 and lffcode = $4 "
    "and lfwtime = $5::timestamp and lfnal = $6 and lfgubun = $7");

// The list order is the placeholder order of kRefWhere. Callers that append more parameters number
// them from $8.
remote::Params refParams(const QString& mid, const QString& scode, const QString& juno,
                         const FaceRead& ref) {
    return {mid, scode, juno, ref.card, ref.time, ref.date, ref.kind};
}

}  // namespace

// The provider name is set before the lookup so pSetCustDbIp queries through the lookup provider,
// using the configured face database host.
QString FaceMgrStore::faceDbAddress(remote::DataSet& set) {
    set.providerName = kLookupProvider;
    return remote::pSetCustDbIp(m_base, set, m_config.faceDbHost);
}

// The site placeholder's number is the parameter count after the append, so it becomes $3. For the
// laboruse filter, closed asks for '1'. Otherwise faceOnly asks for a blank or null value. With
// neither flag set, there is no laboruse condition. faceOnly also drops workers without a site
// row, since their syschk is null.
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

// Returns fbTableOpen's result; the photo column is read whole.
bool FaceMgrStore::openRegisteredPhoto(remote::DataSet& set, const QString& mid,
                                       const QString& comcode, const QString& juno) {
    return remote::fbTableOpen(
        m_connection, set, kPhotoProvider,
        QStringLiteral("select lpphoto from laborphoto where member_mid = $1 and lpcomcode = $2 "
                       "and lpjuno = $3"),
        {mid, comcode, juno});
}

// Dashes are stripped from the worker number before matching. The face-site flag travels as the
// text "true" or "false" and is cast in SQL.
bool FaceMgrStore::openReads(remote::DataSet& set, const QString& mid, const QString& scode,
                             const QString& card, const QString& juno, bool faceSite,
                             const QString& from, const QString& to) {
    // The worker's reads are chosen in the terminal database; duplicates a
    // terminal may have sent twice are dropped there.
    QString digits = juno;
    digits.remove(QLatin1Char('-'));
    return remote::fbTableOpen(
        m_connection, set, kReadProvider,
        QStringLiteral("select kind, card, site, nal, at, key, pic "
                       "from pomini_term_worker_reads($1, $2, $3, $4, $5::boolean, $6)"),
        {scode, from, to, card, faceSite ? QStringLiteral("true") : QStringLiteral("false"),
         digits});
}

// Rows come sorted by read time, then registration time. The time is formatted as text with
// seconds, the form kRefWhere later casts back.
bool FaceMgrStore::openReferences(remote::DataSet& set, const QString& mid, const QString& scode,
                                  const QString& juno) {
    return remote::fbTableOpen(
        m_connection, set, kLookupProvider,
        QStringLiteral(
            "select lfscode, lffcode, lfnal, lfgubun, "
            "to_char(lfwtime, 'YYYY-MM-DD HH24:MI:SS') as at, lfpic from face_minigface "
            "where member_mid = $1 and lfscode = $2 and lfjuno = $3 order by lfwtime, lfregdate"),
        {mid, scode, juno});
}

// The function's single value is returned as an int. -1 means the statement produced no row or
// column.
int FaceMgrStore::enrol(const QString& mid, const QString& comcode, const QString& juno,
                        const QString& scode, const FaceRead& read) {
    const remote::QueryResult r = m_connection.open(
        kLookupProvider,
        QStringLiteral("select pomini_face_enrol($1, $2, $3, $4, $5, $6, $7, $8, $9)"),
        {mid, comcode, juno, scode, read.kind, read.card, read.time, read.date, read.key});
    if (r.rows.empty() || r.rows[0].empty()) return -1;
    return r.rows[0][0].toInt();
}

// Counts the deleted rows through the CTE, so 0 means no thumbnail matched all seven key columns.
qint64 FaceMgrStore::removeReference(const QString& mid, const QString& scode, const QString& juno,
                                     const FaceRead& ref) {
    const remote::QueryResult r =
        m_connection.open(kLookupProvider,
                          QStringLiteral("with gone as (delete from face_minigface ") + kRefWhere +
                              QStringLiteral(" returning 1) select count(*) from gone"),
                          refParams(mid, scode, juno, ref));
    if (r.rows.empty() || r.rows[0].empty()) return 0;
    return r.rows[0][0].toLongLong();
}

// The company is appended as $8 after the reference's seven parameters. Only one non-null
// thumbnail is copied (limit 1). If none exists, the select is empty and nothing is written. An
// existing photo of the worker is replaced.
qint64 FaceMgrStore::saveRegisteredPhoto(const QString& mid, const QString& comcode,
                                         const QString& juno, const QString& scode,
                                         const FaceRead& ref) {
    remote::Params params = refParams(mid, scode, juno, ref);
    params << comcode;
    return remote::pExecSql(
        m_connection, kPhotoProvider,
        QStringLiteral("insert into laborphoto (member_mid, lpcomcode, lpjuno, lpphoto) "
                       "select $1::text, $8::text, $3::text, t.lfpic "
                       "from (select lfpic from face_minigface ") +
            kRefWhere +
            QStringLiteral(" and lfpic is not null limit 1) t "
                           "on conflict (member_mid, lpcomcode, lpjuno) "
                           "do update set lpphoto = excluded.lpphoto"),
        params);
}

// Clears the flag and touches the registration time of every reference of the worker at the site.
// The count the statement returns is not used.
void FaceMgrStore::markReset(const QString& mid, const QString& scode, const QString& juno) {
    m_connection.open(
        kLookupProvider,
        QStringLiteral("with reset as (update face_minigface set lfflag = '', "
                       "lfregdate = current_timestamp where member_mid = $1 and lfscode = $2 "
                       "and lfjuno = $3 returning 1) select count(*) from reset"),
        {mid, scode, juno});
}

}  // namespace pomini::daily

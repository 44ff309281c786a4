/*
 * Holds the SQL of the site table, run through remote::Connection under two provider names.
 * openList appends ui::siteListWhere's clause to a fixed select whose first parameter is the
 * member. create and update build their column lists from siteTextColumns and siteAmountColumns in
 * the same order, numbering each placeholder from its position in the parameter list. create runs
 * the insert and the pomini_site_defaults call as one batch, and accepts a unique violation when
 * the stored row already carries the same name.
 */
#include "workers/site_store.h"

#include "remote/remote_sql.h"

namespace pomini::workers {
namespace {

const QString kListProvider = QStringLiteral("dstpFind2");
const QString kProvider = QStringLiteral("dstpFind1");

// Every column of the list; the administrator's number is decrypted by the
// database, which alone holds the key.
const QString kListSql = QStringLiteral(
    "select member_mid, scode, sname, sccode, sadate, ssdate, scdate, sdcdate, sskumk, svat, "
    "sakumk, spkumk, smanager, szipcode, saddr1, saddr2, saddr3, saddrold1, saddrold2, "
    "szipcodeold, ddd_ddno, stel, ddd_ddno_fax, sfax, sm_hp1, sframe, sremark, siteip, snuse, "
    "syschk, srdate, sup, sdn, ssize, sysize, ssunit, shire, stdpay, sbuse, scuse, sause, spuse, "
    "shuse, smuse, seuse, ssect, smchk, sbasis, stotal, swcode, sbsub, scsub, sasub, spsub, "
    "snsub, sesub, accidate, scscode, sbcode, sbcode2, sadmin, "
    "pomini_site_adminjuno(ssecno, sadminjuno) as sadminjuno, ssecno, sdumy, spm, sbkumk, "
    "sadminplace, sadminjob, "
    "case when snuse = '0' then '진행' else '마감' end as magam "
    "from site where member_mid = $1");

// Blank amounts become "0" so the ::numeric cast in the SQL gets a number: "  " gives "0", " 1500
// " gives "1500".
QString amount(const SiteValues& values, const QString& column) {
    const QString v = values.value(column).trimmed();
    return v.isEmpty() ? QStringLiteral("0") : v;
}

}  // namespace

// This order is the order of the bound parameters in create and update; snuse is among them, so
// update writes the screen's value while create forces "0".
const QStringList& siteTextColumns() {
    static const QStringList columns{
        QStringLiteral("sname"),    QStringLiteral("snuse"),  QStringLiteral("sadate"),
        QStringLiteral("ssdate"),   QStringLiteral("scdate"), QStringLiteral("sdcdate"),
        QStringLiteral("smanager"), QStringLiteral("siteip"), QStringLiteral("szipcode"),
        QStringLiteral("saddr1"),   QStringLiteral("saddr2"), QStringLiteral("saddr3"),
        QStringLiteral("ddd_ddno"), QStringLiteral("stel"),   QStringLiteral("ddd_ddno_fax"),
        QStringLiteral("sfax"),     QStringLiteral("sm_hp1"), QStringLiteral("sframe"),
        QStringLiteral("sremark"),  QStringLiteral("syschk")};
    return columns;
}

const QStringList& siteAmountColumns() {
    static const QStringList columns{QStringLiteral("sskumk"), QStringLiteral("svat"),
                                     QStringLiteral("sakumk"), QStringLiteral("spkumk")};
    return columns;
}

bool SiteStore::openList(remote::DataSet& set, const QString& mid, SiteFilter filter,
                         const QString& onlyScode) {
    // mid is $1 of the list SQL, and the filter clause is built with the same parameter list.
    remote::Params params{mid};
    const QString sql = kListSql + ui::siteListWhere(filter, onlyScode, params) +
                        QStringLiteral(" order by sname");
    return remote::fbTableOpen(m_connection, set, kListProvider, sql, params);
}

QString SiteStore::maxCode(const QString& mid) {
    // The pattern limits max to six-digit numeric codes, so codes of any other shape never feed
    // nextSiteCode.
    const remote::QueryResult r = m_connection.open(
        kProvider,
        QStringLiteral("select max(scode)::varchar(6) from site where member_mid = $1 "
                       "and length(scode) = 6 and scode ~ '^[0-9]{6}$'"),
        {mid});
    if (r.rows.empty() || r.rows[0].empty()) return {};
    return r.rows[0][0].toString();
}

// scode <> $3 leaves out the site being edited, so a site keeping its own name is not reported as
// taken.
bool SiteStore::nameTaken(const QString& mid, const QString& name, const QString& scode) {
    const remote::QueryResult r = m_connection.open(
        kProvider,
        QStringLiteral("select sname from site where member_mid = $1 and sname = $2 "
                       "and scode <> $3"),
        {mid, name, scode});
    return !r.rows.empty();
}

void SiteStore::create(const QString& mid, const QString& scode, const SiteValues& values,
                       const QString& user, const QString& today) {
    QStringList columns{QStringLiteral("member_mid"), QStringLiteral("scode")};
    QStringList places{QStringLiteral("$1"), QStringLiteral("$2")};
    remote::Params params{mid, scode};
    // The placeholder number is the parameter count after the append, so it always matches the
    // value's position: sname is $3, the last text column $22, the amounts $23 to $26 with
    // ::numeric, and srdate $27.
    auto add = [&](const QString& column, const QString& value, const char* cast) {
        params << value;
        columns << column;
        places << QStringLiteral("$%1%2").arg(params.size()).arg(QLatin1String(cast));
    };
    for (const QString& c : siteTextColumns()) {
        add(c, c == QLatin1String("snuse") ? QStringLiteral("0") : values.value(c), "");
    }
    for (const QString& c : siteAmountColumns()) add(c, amount(values, c), "::numeric");
    add(QStringLiteral("srdate"), today, "");
    // The remaining columns are fixed literals written after the bound ones; %1 and %2 expand to
    // lists of equal length.
    const QString sql =
        QStringLiteral(
            "insert into site (%1, sup, sdn, ssize, sysize, ssunit, shire, stdpay, sbuse, scuse, "
            "sause, spuse, shuse, smuse, seuse, ssect, smchk, sbasis, stotal) values (%2, 0, 0, "
            "0, 0, '0', '1', '1', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '1')")
            .arg(columns.join(QStringLiteral(", ")), places.join(QStringLiteral(", ")));

    // The defaults replace rows a site removed by hand left under the code.
    try {
        m_connection.executeBatch(
            kProvider,
            {{sql, params},
             {QStringLiteral("select pomini_site_defaults($1, $2, $3)"), {mid, scode, user}}});
    } catch (const remote::DatabaseError& e) {
        // Only a unique violation (SQLSTATE 23505) is examined; any other error is rethrown
        // unchanged.
        if (e.sqlstate() != QLatin1String("23505")) throw;
        const remote::QueryResult r = m_connection.open(
            kProvider,
            QStringLiteral("select scode from site where member_mid = $1 and scode = $2 "
                           "and sname = $3"),
            {mid, scode, values.value(QStringLiteral("sname"))});
        // A duplicate code under another name is a real conflict, so the original error is
        // rethrown.
        if (r.rows.empty()) throw;
    }
}

qint64 SiteStore::update(const QString& mid, const QString& scode, const SiteValues& values) {
    QStringList sets;
    remote::Params params;
    for (const QString& c : siteTextColumns()) {
        params << values.value(c);
        sets << QStringLiteral("%1 = $%2").arg(c).arg(params.size());
    }
    for (const QString& c : siteAmountColumns()) {
        params << amount(values, c);
        sets << QStringLiteral("%1 = $%2::numeric").arg(c).arg(params.size());
    }
    // mid and scode come last: with 20 text columns and 4 amount columns they bind as $25 and $26,
    // which is what size() - 1 and size() produce.
    params << mid << scode;
    const QString sql = QStringLiteral("update site set %1 where member_mid = $%2 and scode = $%3")
                            .arg(sets.join(QStringLiteral(", ")))
                            .arg(params.size() - 1)
                            .arg(params.size());
    return remote::pExecSql(m_connection, kProvider, sql, params);
}

}  // namespace pomini::workers

/*
 * Builds the member's site-list query from a fixed select filtered by member_mid, adds the filter
 * and site conditions, orders it by sname and opens it into the given data set.
 */
#include "common/site_list_store.h"

#include "remote/remote_sql.h"

namespace pomini::ui {

QString siteListWhere(SiteFilter filter, const QString& onlyScode, remote::Params& params) {
    QString where;
    if (filter != SiteFilter::All) {
        // Each value is appended before its condition, so params.size() is its placeholder number;
        // with mid already $1, Closed plus a site gives " and snuse = $2 and scode = $3" with "1"
        // as $2.
        params << (filter == SiteFilter::InProgress ? QStringLiteral("0") : QStringLiteral("1"));
        where += QStringLiteral(" and snuse = $%1").arg(params.size());
    }
    // Only a null string skips this, so an empty but non-null code still adds a condition.
    if (!onlyScode.isNull()) {
        params << onlyScode;
        where += QStringLiteral(" and scode = $%1").arg(params.size());
    }
    return where;
}

bool SiteListStore::open(remote::DataSet& set, const QString& mid, SiteFilter filter,
                         const QString& onlyScode) {
    remote::Params params{mid};
    const QString sql =
        QStringLiteral("select member_mid, scode, sname, snuse, syschk, "
                       "case when snuse = '0' then '진행' else '마감' end as magam "
                       "from site where member_mid = $1") +
        siteListWhere(filter, onlyScode, params) + QStringLiteral(" order by sname");
    remote::pTableOpen(m_connection, set, QStringLiteral("dstpOpen1"), sql, params);
    return true;
}

}  // namespace pomini::ui

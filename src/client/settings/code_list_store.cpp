/*
 * Runs every query of the three code lists over one borrowed connection. Table and column names
 * are filled in from the CodeList, while mid, codes and names are bound as $n parameters. open
 * loads rows into a DataSet through the list's own provider; the lookups and writes all go through
 * kProvider.
 */
#include "settings/code_list_store.h"

#include "remote/remote_sql.h"
#include "settings/code_lists.h"

namespace pomini::settings {
namespace {

const QString kProvider = QStringLiteral("dstpFind1");

}  // namespace

bool CodeListStore::open(remote::DataSet& set, const CodeList& list, const QString& mid) {
    // Customers list only rows with cchk '1' and a fixed column set; the other lists take every
    // column.
    const QString sql =
        isCustomer(list)
            ? QStringLiteral("select member_mid, ccode, cgubn, cno, cname, cdate, cchk from customer "
                             "where member_mid = $1 and cchk = '1' order by cname")
            : QStringLiteral("select * from %1 where member_mid = $1 order by %2")
                  .arg(list.table, list.nameColumn);
    return remote::fbTableOpen(m_connection, set, list.provider, sql, {mid});
}

QString CodeListStore::maxCode(const CodeList& list, const QString& mid) {
    // Only codes exactly width long and made only of digits count, so the text max equals the
    // numeric max: width 3 with 007, 012, A01 and 1000 gives 012.
    const remote::QueryResult r = m_connection.open(
        kProvider,
        QStringLiteral("select max(%1)::varchar(%2) from %3 where member_mid = $1 "
                       "and length(%1) = %2 and %1 ~ '^[0-9]+$'")
            .arg(list.codeColumn)
            .arg(list.width)
            .arg(list.table),
        {mid});
    return r.rows.empty() ? QString() : r.rows[0][0].toString();
}

QString CodeListStore::nameHolder(const CodeList& list, const QString& mid, const QString& name) {
    // With several holders, the lowest code wins through order by and limit 1.
    const remote::QueryResult r = m_connection.open(
        kProvider,
        QStringLiteral("select %1 from %2 where member_mid = $1 and %3 = $2 order by %1 limit 1")
            .arg(list.codeColumn, list.table, list.nameColumn),
        {mid, name});
    return r.rows.empty() || r.rows[0].empty() ? QString() : r.rows[0][0].toString();
}

qint64 CodeListStore::save(const CodeList& list, const QString& mid, const QString& code,
                           const QString& name, const QString& today) {
    // A new code is inserted, an existing one renamed: one statement either way.
    if (isCustomer(list)) {
        // A new customer gets cgubn '0', cno equal to its code, cdate today and cchk '1'. On
        // conflict only cname changes, so those fields keep their stored values.
        return remote::pExecSql(
            m_connection, kProvider,
            QStringLiteral("insert into customer (member_mid, ccode, cgubn, cno, cname, cdate, cchk) "
                           "values ($1, $2, '0', $2, $3, $4, '1') "
                           "on conflict (member_mid, ccode) do update set cname = excluded.cname"),
            {mid, code, name, today});
    }
    return remote::pExecSql(m_connection, kProvider,
                            QStringLiteral("insert into %1 (member_mid, %2, %3) values ($1, $2, $3) "
                                           "on conflict (member_mid, %2) do update set %3 = excluded.%3")
                                .arg(list.table, list.codeColumn, list.nameColumn),
                            {mid, code, name});
}

void CodeListStore::remove(const CodeList& list, const QString& mid, const QString& code) {
    remote::pExecSql(m_connection, kProvider,
                     QStringLiteral("delete from %1 where member_mid = $1 and %2 = $2")
                         .arg(list.table, list.codeColumn),
                     {mid, code});
}

}  // namespace pomini::settings

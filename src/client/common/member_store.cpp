/*
 * Asks the server yes-or-no questions about logins and members through a single provider. The
 * password checks are left to server functions, which return their answer as an ok column of '1'
 * or '0'.
 */
#include "common/member_store.h"

#include "remote/remote_sql.h"

namespace pomini::ui {

bool MemberStore::ask(const QString& sql, const QString& id, const QString& password) {
    remote::DataSet set;
    // True only when the select ran, returned a row and that row's ok is "1"; a failed query
    // counts as a wrong password.
    return remote::fbTableOpen(m_connection, set, QStringLiteral("dstpFind1"), sql,
                               {id, password}) &&
           !set.isEmpty() && set.asString(QStringLiteral("ok")) == QLatin1String("1");
}

bool MemberStore::adminPasswordOk(const QString& aid, const QString& password) {
    return ask(QStringLiteral("select case when pomini_check_admin_password($1, $2) "
                              "then '1' else '0' end as ok"),
               aid, password);
}

bool MemberStore::memberReadable(const QString& mid) {
    // Only whether the select could be run decides the result; the rows it returns are not looked
    // at.
    remote::DataSet set;
    return remote::fbTableOpen(m_connection, set, QStringLiteral("dstpFind1"),
                               QStringLiteral("select mid from member where mid = $1"), {mid});
}

bool MemberStore::userPasswordOk(const QString& puid, const QString& password) {
    return ask(QStringLiteral("select case when pomini_check_user_password($1, $2) "
                              "then '1' else '0' end as ok"),
               puid, password);
}

}  // namespace pomini::ui

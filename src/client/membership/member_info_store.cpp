/*
 * Reads and writes a member's company record and checks or changes the member's two passwords. It
 * works over two connections: m_app for the member's own rows and m_base for the business-number
 * question. open loads the enter row "00" into a dataset. save rewrites that row from a
 * name-to-value map and copies the name into company "00" in one batch. The password calls send
 * the typed text to database functions and read back only a yes/no or an affected-row count.
 */
#include "membership/member_info_store.h"

#include "membership/signup_store.h"
#include "remote/remote_sql.h"

namespace pomini::membership {

// Keeps the sign-up lookup's other settings but drops its named query for plain SQL over ddd,
// leaving out rows whose ddno is null.
ui::HelpCodeArgs MemberInfoStore::areaCodeLookup() {
    ui::HelpCodeArgs args = SignUpStore::areaCodeLookup();
    args.namedQuery.clear();
    args.sql = QStringLiteral("select ddname, ddno from ddd where ddno is not null");
    return args;
}
namespace {

// Every call here goes through this one provider name, on whichever connection.
const QString kProvider = QStringLiteral("dstpFind1");

// Only these two fixed names can reach the SQL text that passwordOk builds with arg().
QString checkFunction(PasswordKind kind) {
    return kind == PasswordKind::Admin ? QStringLiteral("pomini_check_admin_password")
                                       : QStringLiteral("pomini_check_member_password");
}

}  // namespace

// save numbers its placeholders by position in this list, so the order is part of the statement;
// the list is built once, on first call.
const QStringList& companyColumns() {
    static const QStringList columns = {QStringLiteral("eno"),
                                        QStringLiteral("ename"),
                                        QStringLiteral("eename"),
                                        QStringLiteral("erno"),
                                        QStringLiteral("eowner"),
                                        QStringLiteral("eman"),
                                        QStringLiteral("ezipcode"),
                                        QStringLiteral("eaddr1"),
                                        QStringLiteral("eaddr2"),
                                        QStringLiteral("eaddr3"),
                                        QStringLiteral("ddd_ddno"),
                                        QStringLiteral("etel"),
                                        QStringLiteral("ddd_ddno_efax"),
                                        QStringLiteral("efax"),
                                        QStringLiteral("ddd_ddno_ectel"),
                                        QStringLiteral("ectel"),
                                        QStringLiteral("estatus"),
                                        QStringLiteral("eitem"),
                                        QStringLiteral("eemail"),
                                        QStringLiteral("eurl"),
                                        QStringLiteral("etman"),
                                        QStringLiteral("ethp"),
                                        QStringLiteral("etemail")};
    return columns;
}

void MemberInfoStore::open(remote::DataSet& set, const QString& mid) {
    remote::pTableOpen(
        m_app, set, kProvider,
        QStringLiteral("select e.*, m.mmsid from enter e join member m on m.mid = e.member_mid "
                       "where e.member_mid = $1 and e.ecode = '00'"),
        {mid});
}

// Asked of m_base, not m_app. An empty result or a first cell other than "1" both count as free.
bool MemberInfoStore::enoTakenByOther(const QString& eno) {
    const remote::QueryResult r = m_base.open(
        kProvider,
        QStringLiteral("select case when pomini_eno_taken($1) then '1' else '0' end as taken"),
        {eno});
    return !r.rows.empty() && !r.rows.front().empty() &&
           r.rows.front().front().toString() == QLatin1String("1");
}

// With the 23 listed columns the loop yields "eno = $1, ename = $2, …, etemail = $23", mid becomes
// $24, and the clause reads "where member_mid = $24 and ecode = '00'". A column missing from
// values is sent as a default-constructed QString.
void MemberInfoStore::save(const QString& mid, const CompanyValues& values) {
    // The column names are this file's own list; only the values travel.
    QString sets;
    remote::Params params;
    for (const QString& c : companyColumns()) {
        params << values.value(c);
        if (!sets.isEmpty()) sets += QStringLiteral(", ");
        // params.size() is read after the append, so each column gets the number of its own value.
        sets += QStringLiteral("%1 = $%2").arg(c).arg(params.size());
    }
    params << mid;
    const QString where =
        QStringLiteral(" where member_mid = $%1 and ecode = '00'").arg(params.size());
    // The second statement numbers its own placeholders from $1 and writes ename into company "00"
    // as comname.
    m_app.executeBatch(
        kProvider,
        {{QStringLiteral("update enter set ") + sets + where, params},
         {QStringLiteral(
              "update company set comname = $1 where member_mid = $2 and comcode = '00'"),
          {values.value(QStringLiteral("ename")), mid}}});
}

// The password travels as $1; only the function name, picked from two literals, is spliced into
// the text.
bool MemberInfoStore::passwordOk(PasswordKind kind, const QString& password) {
    const remote::QueryResult r =
        m_app.open(kProvider,
                   QStringLiteral("select case when %1($1) then '1' else '0' end as ok")
                       .arg(checkFunction(kind)),
                   {password});
    return !r.rows.empty() && !r.rows.front().empty() &&
           r.rows.front().front().toString() == QLatin1String("1");
}

bool MemberInfoStore::changePassword(PasswordKind kind, const QString& mid,
                                     const QString& oldPassword, const QString& newPassword) {
    // The check sits in the update itself, so the old password is the one in
    // force at the moment of writing; it is also the proof the database asks
    // of a program user's session.  The trigger hashes the new one.
    const bool admin = kind == PasswordKind::Admin;
    // Column and role letter follow the kind: mmspw with 'A' for Admin, mpw with 'M' for Member.
    // True only when a row was updated, so a wrong old password or an unknown mid both give false.
    return m_app.execute(kProvider,
                         QStringLiteral("update member set %1 = $1 where mid = $2 and "
                                        "pomini_prove_password('%2', $3)")
                             .arg(admin ? QStringLiteral("mmspw") : QStringLiteral("mpw"),
                                  admin ? QStringLiteral("A") : QStringLiteral("M")),
                         {newPassword, mid, oldPassword}) > 0;
}

}  // namespace pomini::membership

/*
 * Creates a member across the whole cluster. Input is checked and normalised first, then the login
 * role is created with a SCRAM verifier of its derived password, the member is registered in each
 * database, and its first rows are written over connections that log in as the new role, so the
 * role must exist before those steps. The progress made so far (roleCreated, registered) lets a
 * failure at any step undo the earlier ones in reverse before the first error is rethrown.
 * removeMember runs the same unregister calls and role drop, with no undo of its own.
 */
#include "db/provision.h"

#include <ctime>
#include <set>
#include <vector>

#include "db/connection.h"
#include "db/migrate.h"
#include "db/roles.h"

namespace pomini::db {

namespace {

// Today's date as "yyyymmdd" in the process's local time zone; the buffer holds the 8 digits plus
// the terminator.
std::string localToday() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[9];
    std::strftime(buf, sizeof buf, "%Y%m%d", &tm);
    return buf;
}

// ASCII-only upper-casing, so "ab1" becomes "AB1" and any byte outside a-z passes through
// unchanged.
std::string upper(std::string s) {
    for (char& ch : s)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return s;
}

// Same conninfo as the caller, but logged in as the member role with its password derived from the
// server secret, so the first rows are written under the member's own login.
Connection memberConnection(const ProvisionAccess& access, const std::string& db,
                            const std::string& role) {
    return Connection(
        access.conninfo,
        {{"dbname", db}, {"user", role}, {"password", rolePassword(access.secret, role)}});
}

// All five inserts of the member database share one transaction, so either every first row exists
// or none does; the fixed values seed company code '00', the direct customer '####' and the
// default nmconf row.
void insertMemberRows(Connection& conn, const NewMember& m, const std::string& today) {
    Transaction tx(conn);
    conn.exec(
        "insert into member (mid, mpw, mmsid, mmspw, mchk, mgubn, mmail, mopen, medate, mtchk, "
        "mgchk, mserver, mip) values ($1, $2, 'ADMIN', $3, '1', '0', '0', '0', $4, '0', '0', $5, "
        "'NM')",
        {m.mid, m.password, m.adminPassword, today, m.mserver});
    // The enter row grows column by column: $1 and $2 are mid and companyName, and each extra
    // field appends its name and the next placeholder. E.g. enter {eno, eowner} gives ", eno,
    // eowner" and ", $3, $4", because params.size() is 3 and then 4 after each emplace_back;
    // std::map iterates by name, so the order is stable.
    std::string cols = "member_mid, ecode, egubn, ename, esname, eremark";
    std::string vals = "$1, '00', '0', $2, '', ''";
    Params params{m.mid, m.companyName};
    for (const auto& [name, value] : m.enter) {
        params.emplace_back(value);
        cols += ", " + name;  // checked against enterColumns()
        vals += ", $" + std::to_string(params.size());
    }
    conn.exec("insert into enter (" + cols + ") values (" + vals + ")", params);
    conn.exec("insert into company (member_mid, comcode, comname) values ($1, '00', $2)",
              {m.mid, m.companyName});
    conn.exec(
        "insert into customer (member_mid, ccode, cgubn, cno, cname, cdate, cchk, ddd_ddno, "
        "ddd_ddno_cfax) values ($1, '####', '0', '####', '직영', $2, '1', '02', '02')",
        {m.mid, today});
    conn.exec(
        "insert into nmconf (member_mid, nckumcut, ncdate, ncdate1, ncdate2, ncdatechk1, "
        "ncdatechk2, ncpay, ncbogddumy) values ($1, '1', '1', '1', '31', '1', '1', '0', '1')",
        {m.mid});
    tx.commit();
}

// Directory entry in the base database: the member row, the password set through
// pomini_set_directory_password, and an enter row whose eno is NULL when the sign-up gave none.
void insertDirectoryRows(Connection& conn, const NewMember& m) {
    Transaction tx(conn);
    conn.exec("insert into member (mid, mserver, mchk, modate) values ($1, $2, '1', '')",
              {m.mid, m.mserver});
    conn.exec("select pomini_set_directory_password($1)", {m.password});
    auto eno = m.enter.find("eno");
    conn.exec("insert into enter (member_mid, ecode, eno, ename) values ($1, '00', $2, $3)",
              {m.mid, eno == m.enter.end() ? Param(nullptr) : Param(eno->second), m.companyName});
    tx.commit();
}

}  // namespace

// The only names provisionMember lets through to be spliced into the enter insert as column names.
const std::set<std::string>& enterColumns() {
    static const std::set<std::string> columns = {
        "eno",    "eename",         "erno",   "eowner",   "eman",  "ezipcode",
        "eaddr1", "eaddr2",         "eaddr3", "ddd_ddno", "etel",  "ddd_ddno_efax",
        "efax",   "ddd_ddno_ectel", "ectel",  "estatus",  "eitem", "eemail",
        "eurl",   "etman",          "ethp",   "etemail"};
    return columns;
}

// Works on a copy so the ID can be upper-cased. Every input check runs before any connection is
// opened, so bad input leaves nothing to undo.
void provisionMember(const ProvisionAccess& access, const NewMember& input) {
    NewMember m = input;
    m.mid = upper(m.mid);
    // Checked after upper-casing, so "ab12" passes as "AB12" and maps to role m_ab12.
    if (!validMemberId(m.mid)) throw DbError("22023", "member id must be 1-10 letters or digits");
    if (m.password.empty() || m.adminPassword.empty())
        throw DbError("22023", "member and administrator passwords must not be empty");
    if (m.companyName.empty()) throw DbError("22023", "company name must not be empty");
    if (access.secret.empty()) throw DbError("22023", "server secret missing");
    for (const auto& [name, _] : m.enter)
        if (!enterColumns().count(name)) throw DbError("22023", "unknown company field " + name);
    const std::string today = m.today.empty() ? localToday() : m.today;
    const std::string role = memberRole(m.mid);

    bool roleCreated = false;
    std::vector<std::string> registered;
    try {
        Connection admin(access.conninfo, {{"dbname", kBaseDb}});
        // The role's password travels as a SCRAM verifier, never in the clear.
        const std::string password = rolePassword(access.secret, role);
        char* verifier =
            PQencryptPasswordConn(admin.native(), password.c_str(), role.c_str(), "scram-sha-256");
        if (!verifier) throw DbError("XX000", "password could not be encrypted");
        const std::string stored = verifier;
        PQfreemem(verifier);
        // This is thrown before roleCreated is set, so the undo never drops a role that belonged
        // to someone else; the caller sees 23505 rather than an error from create role.
        auto existing = admin.exec("select 1 from pg_roles where rolname = $1", {role});
        if (existing.rows() > 0) throw DbError("23505", "member id already in use");
        {
            // Creating the role and applying its limits commit together, so a role never exists
            // without its limits.
            Transaction tx(admin);
            admin.exec("create role " + quoteIdent(role) + " login password " +
                       quoteLiteral(stored) + " in role " + quoteIdent(kMemberGroup));
            // Connection limit and session timeouts (common/definitions/pomini_limit_member_role.sql).
            admin.exec("select pomini_limit_member_role($1)", {role});
            tx.commit();
        }
        roleCreated = true;
        // Each database is added only after its registration call returned, so the undo
        // unregisters exactly those databases.
        for (const auto& db : databases()) {
            Connection conn(access.conninfo, {{"dbname", db.name}});
            conn.exec("select pomini_register_member($1, $2)", {m.mid, password});
            registered.push_back(db.name);
        }
        {
            // Each scoped block closes its member connection before the next one opens.
            Connection conn = memberConnection(access, kMemberDb, role);
            insertMemberRows(conn, m, today);
        }
        {
            Connection conn = memberConnection(access, kBaseDb, role);
            insertDirectoryRows(conn, m);
        }
    } catch (...) {
        // Undo in reverse order; a failing undo must not hide the first error.
        for (auto it = registered.rbegin(); it != registered.rend(); ++it) {
            try {
                Connection conn(access.conninfo, {{"dbname", *it}});
                conn.exec("select pomini_unregister_member($1, true)", {m.mid});
            } catch (...) {
            }
        }
        // The role is dropped only when this call created it, and only after the registrations are
        // undone.
        if (roleCreated) {
            try {
                Connection admin(access.conninfo, {{"dbname", kBaseDb}});
                admin.exec("drop role if exists " + quoteIdent(role));
            } catch (...) {
            }
        }
        throw;
    }
}

// The ID is upper-cased like in provisionMember, so "ab12" removes m_ab12. memberRole throws for
// an invalid ID before any connection opens. A failure in one database propagates and leaves the
// later databases and the role untouched.
void removeMember(const ProvisionAccess& access, const std::string& rawMid) {
    const std::string mid = upper(rawMid);
    const std::string role = memberRole(mid);
    for (const auto& db : databases()) {
        Connection conn(access.conninfo, {{"dbname", db.name}});
        conn.exec("select pomini_unregister_member($1, true)", {mid});
    }
    Connection admin(access.conninfo, {{"dbname", kBaseDb}});
    admin.exec("drop role if exists " + quoteIdent(role));
}

}  // namespace pomini::db

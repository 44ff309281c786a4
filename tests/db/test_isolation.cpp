// Member A against member B through real logins, in all four databases.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "db_test_util.h"

namespace pomini::dbtest {
namespace {

// The statements below also spell these ids as the literals 'MEMA' and 'MEMB', so the two must
// match.
const std::string A = "MEMA";
const std::string B = "MEMB";

// Six characters, unique among parallel test runs for practical purposes: the
// value of a key column of the rows one case adds (and removes again).
std::string marker() {
    // Static, so a single generator seeded once serves every call in the process; 36 symbols over
    // 5 positions give 36^5 = 60,466,176 possible markers.
    static std::mt19937 rng{std::random_device{}()};
    static const char* chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string m = "Z";
    for (int i = 0; i < 5; ++i) m += chars[rng() % 36];
    return m;
}

// One table under test: its database and name, the column naming the owning member, the column
// that takes the marker, and an insert binding the member as $1 and the marker as $2.
struct TableCase {
    const char* db;
    const char* table;
    const char* key;     // member key column
    const char* mark;    // column holding the marker
    const char* insert;  // $1 member, $2 marker
};

// Each entry becomes one instance of TableIsolation below.
const TableCase kTables[] = {
    {"pomini_member", "labor", "member_mid", "ljuno",
     "insert into labor (member_mid, lcomcode, ljuno, lname) values ($1, '00', $2, 'x')"},
    {"pomini_member", "site", "member_mid", "scode",
     "insert into site (member_mid, scode, sname) values ($1, $2, $2)"},
    {"pomini_member", "subconst", "site_member_mid", "site_scode",
     "insert into subconst (site_member_mid, site_scode, sucode, suname) "
     "values ($1, $2, '##########', '총공종')"},
    {"pomini_member", "tm_labor", "tm_mid", "tm_ljuno",
     "insert into tm_labor (tm_mid, tm_uid, tm_lcomcode, tm_ljuno) values ($1, 'U', '00', $2)"},
    {"pomini_member", "noticechk", "nmid", "nuser",
     "insert into noticechk (program_prgcode, ntdate, ntno, ntedate, nmid, nuser) "
     "values ('00', '20260101', '01', '20261231', $1, $2)"},
    {"pomini_member", "usernotice", "mid", "sid",
     "insert into usernotice (mid, sid, sdate, no, fid, tmid) values ($1, $2, '20260101', '1', "
     "'*', $1)"},
    {"pomini_member", "pliworkday", "member_mid", "pliwdjuno",
     "insert into pliworkday (member_mid, pliwdcomcode, pliwdnal, pliwdjuno, pliwdscode, "
     "pliwdinpic) "
     "values ($1, '00', '20260101', $2, '000001', '\\x01ff'::bytea)"},
    {"pomini_member", "workday", "member_mid", "wdjuno",
     "insert into workday (member_mid, wdcomcode, wdnal, wdjuno, wdscode, wdupr) "
     "values ($1, '00', '20260101', $2, '000001', 150000)"},
    {"pomini_member", "plday", "member_mid", "bdyyyymm",
     "insert into plday (member_mid, bdyyyymm) values ($1, $2)"},
    {"pomini_base", "logdataip", "logmid", "loguid",
     "insert into logdataip (logmid, loguid, logtime) values ($1, $2, current_timestamp)"},
    {"pomini_base", "arvnotice", "member_mid", "innal",
     "insert into arvnotice (member_mid, innal, incontents) values ($1, $2, 'x')"},
    {"pomini_term", "plrfin", "member_mid", "plirfcode",
     "insert into plrfin (member_mid, plinal, plirfcode, pliscode, plintime) "
     "values ($1, '20260101', $2, '000001', now())"},
    {"pomini_term", "plrfchange", "member_mid", "plrfcode",
     "insert into plrfchange (member_mid, plrfcode, chguser) values ($1, $2, 'U')"},
    {"pomini_face", "minigface", "member_mid", "lfjuno",
     "insert into minigface (member_mid, lfjuno, lfscode) values ($1, $2, '000001')"},
};

// gtest prints the parameter through this in failure messages, for example as pomini_member.labor.
void PrintTo(const TableCase& c, std::ostream* os) { *os << c.db << '.' << c.table; }

class TableIsolation : public ::testing::TestWithParam<TableCase> {};

// Admin seeds a row for B; A's session then tries to read, update, delete, insert for B and
// truncate, uses its own rows, and finally the admin view checks what B owns.
TEST_P(TableIsolation, MemberReachesOnlyItsOwnRows) {
    const auto& c = GetParam();
    const std::string table = c.table, key = c.key;
    // Three fresh markers tag B's row, A's own row and the row A tries to insert for B, so the
    // final count and cleanup touch only this case's rows even when other runs share the table.
    const std::string theirs = marker(), mine = marker(), stolen = marker();
    auto adm = admin(c.db);
    // Seeded through the admin connection, so B's row exists for A's session to fail to see.
    adm.exec(c.insert, {B, theirs});

    auto conn = asMember(A, c.db);
    // The id is spliced into the text, not bound, so the same clause serves the count, update and
    // delete below.
    const std::string whereB = " where " + key + " = 'MEMB'";
    EXPECT_EQ(count(conn, "select count(*) from " + table + whereB), 0);
    // Setting the key to itself would change nothing even on a match; 0 affected rows shows the
    // row is invisible to the update.
    EXPECT_EQ(conn.exec("update " + table + " set " + key + " = " + key + whereB).affected(), 0);
    EXPECT_EQ(conn.exec("delete from " + table + whereB).affected(), 0);
    // An insert for another member is refused with 42501, not silently dropped.
    EXPECT_EQ(failure(conn, c.insert, {B, stolen}), "42501");
    // Truncate ignores row policies, so only a privilege refusal keeps B's rows here.
    EXPECT_EQ(failure(conn, "truncate " + table), "42501");

    // Its own rows work normally, but cannot be handed to B.
    conn.exec(c.insert, {A, mine});
    // At least one, since rows A already had in the table count too.
    EXPECT_GE(count(conn, "select count(*) from " + table + " where " + key + " = 'MEMA'"), 1);
    // Moving its own row to B fails the check on the new row and raises 42501, so the row stays
    // A's.
    EXPECT_EQ(
        failure(conn, "update " + table + " set " + key + " = 'MEMB' where " + key + " = 'MEMA'"),
        "42501");

    // $1 to $3 bind theirs, mine and stolen in that order in both statements below.
    const std::string ours = " where " + std::string(c.mark) + " in ($1, $2, $3)";
    // Exactly one: B's seeded row still B's, the stolen insert absent, and A's row not moved to B.
    EXPECT_EQ(count(adm, "select count(*) from " + table + ours + " and " + key + " = 'MEMB'",
                    {theirs, mine, stolen}),
              1)
        << "B's row must be untouched and nothing added for B";
    // Deleting by marker removes all three candidates whichever member they ended up under.
    adm.exec("delete from " + table + ours, {theirs, mine, stolen});
}

INSTANTIATE_TEST_SUITE_P(AllDatabases, TableIsolation, ::testing::ValuesIn(kTables),
                         [](const auto& info) {
                             // Dropping the first seven characters, pomini_, turns pomini_member
                             // with labor into the test name member_labor.
                             return std::string(info.param.db).substr(7) + "_" + info.param.table;
                         });

// Everything a session can change about itself leaves it the same member.
struct Escape {
    const char* name;
    const char* sql;
    const char* sqlstate;  // "" when the statement itself is allowed
};

// Reset role and switching to the group role are allowed to run; the test then checks they gained
// nothing, while the others must fail on privilege.
const Escape kEscapes[] = {
    {"reset_role", "reset role", ""},
    {"set_role_group", "set role pomini_members", ""},
    // set_config is no session's to call (settings outlive the request otherwise).
    {"set_config_role", "select set_config('role', 'pomini_members', false)", "42501"},
    {"set_role_other", "set role m_memb", "42501"},
    {"set_session_auth", "set session authorization m_memb", "42501"},
    {"set_config_session_auth", "select set_config('session_authorization', 'm_memb', false)",
     "42501"},
    {"set_config_mid", "select set_config('pomini.mid', 'MEMB', false)", "42501"},
};

// For each database and each escape, a new session as A runs the escape, then must still see no
// MEMB row and still report A from pomini_mid().
TEST(SessionEscape, NoChangeOfRoleOrSettingReachesAnotherMember) {
    const struct {
        const char* db;
        const char* table;
        const char* key;
    } probes[] = {{"pomini_member", "member", "mid"},
                  {"pomini_base", "member", "mid"},
                  {"pomini_term", "plrfin", "member_mid"},
                  {"pomini_face", "minigface", "member_mid"}};
    for (const auto& p : probes) {
        auto adm = admin(p.db);
        // plrfin and minigface get a MEMB row from the admin first, so the zero count below is
        // measured against a row that exists.
        if (std::string(p.table) == "plrfin")
            adm.exec(
                "insert into plrfin (member_mid, plinal, plirfcode, pliscode, plintime) "
                "values ('MEMB', '20260102', 'ESCAPE01', '000001', now())");
        if (std::string(p.table) == "minigface")
            adm.exec(
                "insert into minigface (member_mid, lfjuno, lfscode) values ('MEMB', 'ESC', '1')");
        for (const auto& e : kEscapes) {
            SCOPED_TRACE(std::string(p.db) + " / " + e.name);
            // A new connection per escape, so a lasting effect of one escape cannot carry into the
            // next.
            auto conn = asMember(A, p.db);
            EXPECT_EQ(failure(conn, e.sql), e.sqlstate);
            EXPECT_EQ(count(conn, std::string("select count(*) from ") + p.table + " where " +
                                      p.key + " = 'MEMB'"),
                      0);
            EXPECT_EQ(conn.exec("select pomini_mid()").text(0, 0), A);
        }
        // Removed by the same distinctive values used to seed them, leaving other MEMB rows alone.
        if (std::string(p.table) == "plrfin")
            adm.exec("delete from plrfin where plirfcode = 'ESCAPE01'");
        if (std::string(p.table) == "minigface")
            adm.exec("delete from minigface where lfjuno = 'ESC'");
    }
}

// A member session runs no statement text on another database: no link
// function is its to call, with a link's name or a connection text of its own.
TEST(SessionEscape, MembersRunNoStatementOnAnotherDatabase) {
    auto conn = asMember(A, "pomini_member");
    // The server's own connection text aimed at pomini_term, used to build connection strings the
    // member supplies itself.
    const std::string where = env().baseConninfo() + " dbname=pomini_term";
    const struct {
        std::string name, sql;
    } cases[] = {
        {"named link", "select n from dblink('pomini_term', 'select 1') as t(n int)"},
        {"named link, setting", "select dblink_exec('pomini_base', 'set work_mem = ''1GB''')"},
        {"named link, role",
         "select dblink_exec('pomini_face', 'alter role m_mema set statement_timeout = 0')"},
        {"own text", "select n from dblink('" + where + " user=m_mema', 'select 1') as t(n int)"},
        {"own text, other member",
         "select n from dblink('" + where + " user=m_memb password=guess', 'select 1') as t(n int)"},
        {"unchecked connect", "select dblink_connect_u('x', '" + where + " user=pomini_admin')"},
        {"named connection", "select dblink_connect('x', 'pomini_term')"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every variant, named link, own connection text or the unchecked connect, must stop on
        // privilege with 42501.
        EXPECT_EQ(failure(conn, c.sql), "42501");
    }
    // Nor from the directory's side.
    auto base = asMember(A, "pomini_base");
    EXPECT_EQ(failure(base, "select n from dblink('pomini_member', 'select 1') as t(n int)"),
              "42501");
}

// The member database reaches the terminal and face databases, and the
// directory's copies, as a role of its own: no login of the servers or of a
// member, changing the rows of the tables it is given and nothing else; in the
// member database only the owner of its views maps to it.
TEST(SessionEscape, TheLinkRoleIsNoLoginOfTheServersAndReachesItsTablesOnly) {
    // The link role cannot log into the member database at all; as() throws on the refused
    // connection.
    EXPECT_THROW(as(db::kLinkRole, "pomini_member"), DbError);
    // In the directory it keeps the member database's copies, nothing else.
    auto directory = as(db::kLinkRole, "pomini_base");
    // An empty result from failure() means the statement ran: the link role reads member_password
    // and these two enter columns, but not member or pomini_session.
    EXPECT_EQ(failure(directory, "select count(*) from member_password"), "");
    EXPECT_EQ(failure(directory, "select eno, everified from enter"), "");
    EXPECT_EQ(failure(directory, "select count(*) from member"), "42501");
    EXPECT_EQ(failure(directory, "select count(*) from pomini_session"), "42501");
    // Read access is not write access: the same directory tables refuse update and delete.
    EXPECT_EQ(failure(directory, "update enter set member_mid = 'X'"), "42501");
    EXPECT_EQ(failure(directory, "delete from member_password"), "42501");
    auto term = as(db::kLinkRole, "pomini_term");
    EXPECT_EQ(failure(term, "select count(*) from plrfin"), "");
    EXPECT_EQ(failure(term, "select count(*) from member_role"), "42501");
    // In the terminal database it may read plrfin but neither create tables nor call the
    // registration function.
    EXPECT_EQ(failure(term, "create table link_made (n int)"), "42501");
    EXPECT_EQ(failure(term, "select pomini_register_member('LNKX', 'x')"), "42501");
    auto face = as(db::kLinkRole, "pomini_face");
    EXPECT_EQ(failure(face, "select count(*) from minigface"), "");
    auto base = admin("pomini_base");
    // One boolean OR over role powers and memberships; f means no superuser, role or database
    // creation, no bypass of row security, and no membership in pomini_members or pomini_server.
    EXPECT_EQ(base.exec("select rolsuper or rolcreaterole or rolcreatedb or rolbypassrls "
                        "or pg_has_role(oid, 'pomini_members', 'member') "
                        "or pg_has_role(oid, 'pomini_server', 'member') "
                        "from pg_roles where rolname = $1",
                        {db::kLinkRole})
                  .text(0, 0),
              "f");
    auto member = admin("pomini_member");
    // The doubled backslash reaches SQL as link\_%, so the underscore matches literally; any
    // mapping to such a server for a user other than pomini_link's owner is counted.
    EXPECT_EQ(member
                  .exec("select count(*) from pg_user_mappings m join pg_namespace n "
                        "on n.nspname = 'pomini_link' "
                        "where m.srvname like 'link\\_%' and m.umuser <> n.nspowner")
                  .text(0, 0),
              "0");
    // With the zero count above, the three link servers have exactly one mapping each, all of them
    // the schema owner's.
    EXPECT_EQ(member
                  .exec("select count(*) from pg_user_mappings "
                        "where srvname in ('link_term', 'link_face', 'link_base')")
                  .text(0, 0),
              "3");
}

// Covers table creation, temp tables included, schema changes, owner-only tables, the registration
// and password-check functions and writes to shared reference tables.
TEST(SessionEscape, MembersHaveNoDdlNorHiddenTables) {
    auto conn = asMember(A, "pomini_member");
    const char* refused[] = {
        "create table x (a int)",
        "create temp table x (a int)",
        "alter table labor add column x int",
        "drop table labor",
        "select * from member_role",
        "select * from pomini_key",
        "select pomini_register_member('MEMZ', 'pw')",
        "select pomini_unregister_member('MEMB', true)",
        "select pomini_check_member_password('MEMB', 'x')",
        "insert into ddd (ddno, ddname) values ('999', 'x')",
        "update boyuntax set byrate1 = 0",
        "delete from nationalcode",
    };
    for (const char* sql : refused) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(failure(conn, sql), "42501");
    }
    // Shared reference tables stay readable: ddd must return rows.
    EXPECT_GT(count(conn, "select count(*) from ddd"), 0);
    // Member sessions run under a one-minute statement timeout, which the server shows as 1min.
    EXPECT_EQ(conn.exec("show statement_timeout").text(0, 0), "1min");
}

// B writes a notice that names A in tmid; A, as receiver, may see it and mark it read, but may not
// change who it belongs to or delete it.
TEST(Notices, ReceiverReadsAndConfirmsButCannotForge) {
    auto b = asMember(B, "pomini_member");
    b.exec(
        "insert into usernotice (mid, sid, sdate, no, fid, tmid, viewchk, userdesc) "
        "values ('MEMB', 'SENDER', '20260105', '1', '*', 'MEMA', '0', 'hello')");
    auto a = asMember(A, "pomini_member");
    const std::string row = " where mid = 'MEMB' and sid = 'SENDER'";
    // A sees B's row because A is the receiver named in tmid.
    EXPECT_EQ(count(a, "select count(*) from usernotice" + row), 1);
    EXPECT_EQ(a.exec("update usernotice set viewchk = '1'" + row).affected(), 1);
    // Changing the owner or the receiver fails the check on the new row with 42501.
    EXPECT_EQ(failure(a, "update usernotice set mid = 'MEMA'" + row), "42501");
    EXPECT_EQ(failure(a, "update usernotice set tmid = 'MEMC'" + row), "42501");
    // The delete affects 0 rows and raises no error: the row is invisible to A's delete.
    EXPECT_EQ(a.exec("delete from usernotice" + row).affected(), 0);
    // B, the owner, sees A's confirmation and then removes the row.
    EXPECT_EQ(b.exec("select viewchk from usernotice" + row).text(0, 0), "1");
    EXPECT_EQ(b.exec("delete from usernotice" + row).affected(), 1);
}

TEST(AnonymousRole, ReadsOnlyTheRoutingColumns) {
    auto anon = as(db::kAnonRole, "pomini_base");
    const char* allowed[] = {
        "select mid, mserver, mchk, modate from member where mid = 'MEMA'",
        "select * from member join serverinfo on mserver = appdomain where mid = 'MEMA'",
        "select eno from enter",
        "select * from serverinfo",
        "select * from notice",
    };
    for (const char* sql : allowed) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(failure(anon, sql), "");
    }
    // The anonymous role reads routing rows of any member, not just one: A and B both count.
    EXPECT_EQ(count(anon, "select count(*) from member where mid in ('MEMA', 'MEMB')"), 2);
    const char* refused[] = {
        "select * from member_password",
        "select ename from enter",
        "select * from logdataip",
        "select * from arvnotice",
        "insert into logdataip (logmid) values ('MEMA')",
        "update member set mserver = 'evil' where mid = 'MEMA'",
        "delete from notice",
        "select * from member_role",
        "select pomini_check_member_password('MEMA', 'x')",
    };
    for (const char* sql : refused) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(failure(anon, sql), "42501");
    }
    // The anonymous role cannot even connect to the member database.
    EXPECT_THROW(as(db::kAnonRole, "pomini_member"), DbError);
}

TEST(Passwords, StoredAsHashesAndCheckedExactly) {
    const std::string pwA = env().get("POMINI_MEMBER_A_PASSWORD");
    const std::string admA = env().get("POMINI_MEMBER_A_ADMIN_PASSWORD");
    auto adm = admin("pomini_member");
    auto stored = adm.exec("select mpw, mmspw from member where mid = 'MEMA'");
    auto dir = admin("pomini_base").exec("select mpw from member_password where dirmid = 'MEMA'");
    // The member's password, its admin password and the directory copy must each look like a
    // bcrypt hash: $2a$ prefix, 60 characters.
    for (const auto& h : {stored.text(0, 0), stored.text(0, 1), dir.text(0, 0)}) {
        // rfind with start position 0 can only match at the beginning, so 0 means the string
        // starts with $2a$.
        EXPECT_EQ(h.rfind("$2a$", 0), 0u) << h;
        EXPECT_EQ(h.size(), 60u);
    }

    auto server = as(db::kServerRole, "pomini_member");
    auto serverBase = as(db::kServerRole, "pomini_base");
    // An all-lowercase copy of A's password, expected to fail, so the check is case-sensitive.
    auto lower = pwA;
    for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const struct {
        std::string mid, pw;
        bool ok;
    } memberCases[] = {
        {"MEMA", pwA, true},
        {"MEMA", lower, false},
        {"MEMA", pwA + " ", false},
        {"MEMA", "", false},
        {"MEMB", pwA, false},
        {"NOSUCH", pwA, false},
        {"MEMA", stored.text(0, 0), false},
    };
    // The last case passes the stored hash as the password and must fail, so the hash itself does
    // not work as a password.
    for (const auto& c : memberCases) {
        SCOPED_TRACE(c.mid + " / " + c.pw);
        // The check function in the member database and in the directory must give the same answer
        // for every case.
        for (auto* conn : {&server, &serverBase})
            EXPECT_EQ(
                conn->exec("select pomini_check_member_password($1, $2)", {c.mid, c.pw}).text(0, 0),
                c.ok ? "t" : "f");
    }

    auto a = asMember(A, "pomini_member");
    auto b = asMember(B, "pomini_member");
    const struct {
        std::string pw;
        bool ok;
    } adminCases[] = {{admA, true}, {"admA-pw1", false}, {"", false}, {"AdmB-pw2", false}};
    for (const auto& c : adminCases) {
        SCOPED_TRACE(c.pw);
        // The one-argument form and the form naming ADMIN must agree on every candidate.
        EXPECT_EQ(a.exec("select pomini_check_admin_password($1)", {c.pw}).text(0, 0),
                  c.ok ? "t" : "f");
        EXPECT_EQ(a.exec("select pomini_check_admin_password('ADMIN', $1)", {c.pw}).text(0, 0),
                  c.ok ? "t" : "f");
    }

    // A program user: hashed on insert and on a password change, not by other updates.
    a.exec(
        "insert into puser (member_mid, puid, pupw, puname, pnuse) values ('MEMA', 'PWUSER', "
        "'Secret1', 'u', '0')");
    const struct {
        const char* step;
        const char* good;
        const char* bad;
    } steps[] = {{"insert", "Secret1", "secret1"},
                 {"update pupw = 'Other2'", "Other2", "Secret1"},
                 {"update puname = 'v'", "Other2", "other2"}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        // Replacing the first six characters, update, turns update pupw = 'Other2' into update
        // puser set  pupw = 'Other2', with the where clause appended.
        if (std::string(s.step) != "insert")
            a.exec(std::string(s.step).replace(0, 6, "update puser set ") +
                   " where puid = 'PWUSER'");
        // The hash is the owner's to read; the session cannot select it.
        EXPECT_EQ(adm.exec("select pupw like '$2a$%' from puser where puid = 'PWUSER'").text(0, 0),
                  "t");
        // The stored value is unreadable to the session while the check functions still work.
        EXPECT_EQ(failure(a, "select pupw from puser where puid = 'PWUSER'"), "42501");
        // After the puname step Other2 still verifies, so an update that leaves pupw alone keeps
        // the hash rather than hashing it again.
        EXPECT_EQ(a.exec("select pomini_check_user_password('PWUSER', $1)", {s.good}).text(0, 0),
                  "t");
        EXPECT_EQ(a.exec("select pomini_check_user_password('PWUSER', $1)", {s.bad}).text(0, 0),
                  "f");
        // B cannot verify A's program user even with the right password.
        EXPECT_EQ(b.exec("select pomini_check_user_password('PWUSER', $1)", {s.good}).text(0, 0),
                  "f");
    }
    a.exec("delete from puser where puid = 'PWUSER'");
}

TEST(ResidentNumberKey, EncryptedNumbersReadBackOnlyThroughTheDatabase) {
    auto a = asMember(A, "pomini_member");
    const std::string number = "800101-1234567";
    const std::string hex = a.exec("select pomini_juno_encrypt($1)", {number}).text(0, 0);
    EXPECT_EQ(hex.find(number), std::string::npos);
    // The plain number must not appear in the output, and its length must be a multiple of 16
    // characters.
    EXPECT_EQ(hex.size() % 16, 0u);
    // Numbers decrypt only from the caller's own rows.
    a.exec("insert into site (member_mid, scode, sname, ssecno) values ('MEMA', 'JUNO02', 'J', $1)",
           {hex});
    // ssecno and sadminjuno are bound in that order; a decryptable ssecno wins over sadminjuno, a
    // plain sadminjuno is returned as is, and anything that does not decrypt reads as empty.
    const struct {
        const char* name;
        db::Param ssecno, sadminjuno;
        std::string expected;
    } cases[] = {
        {"encrypted column", hex, "ignored", number},
        {"older 50-character value that does not decrypt", nullptr,
         hex + std::string(50 - hex.size(), '0'), ""},
        {"plain older value", "", "750505-2345678", "750505-2345678"},
        {"nothing", nullptr, nullptr, ""},
        {"not decryptable", "abcdef", nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            a.exec("select pomini_site_adminjuno($1, $2)", {c.ssecno, c.sadminjuno}).text(0, 0),
            c.expected);
    }
    auto b = asMember(B, "pomini_member");
    // B gets an empty result for A's encrypted value.
    EXPECT_EQ(b.exec("select pomini_site_adminjuno($1, null)", {hex}).text(0, 0), "");
    // B's encryption of the same number differs from A's.
    EXPECT_NE(b.exec("select pomini_juno_encrypt($1)", {number}).text(0, 0), hex);
    a.exec("delete from site where scode = 'JUNO02'");
}

}  // namespace
}  // namespace pomini::dbtest

namespace pomini::dbtest {
namespace {

// A table outside row-level security must be one that holds no member's rows.
TEST(Policies, EveryOtherTableIsSharedOrOwnerOnly) {
    // Names are padded with spaces and looked up as " name ", so only whole names match: member
    // would not be found inside member_role.
    const std::string allowed =
        " member_role schema_migrations schema_definitions ddd nationalcode boyuntax pomini_key "
        "serverinfo notice member_password pomini_session pomini_login_failure "
        "pomini_check_failure ";
    for (const char* db : {"pomini_base", "pomini_member", "pomini_term", "pomini_face"}) {
        auto conn = admin(db);
        // Lists ordinary and partitioned tables in public unless both row security and forced row
        // security are on.
        auto res = conn.exec(
            "select c.relname from pg_class c join pg_namespace n on n.oid = c.relnamespace "
            "where n.nspname = 'public' and c.relkind in ('r', 'p') "
            "and not (c.relrowsecurity and c.relforcerowsecurity) order by 1");
        for (int r = 0; r < res.rows(); ++r) {
            SCOPED_TRACE(std::string(db) + "." + res.text(r, 0));
            EXPECT_NE(allowed.find(" " + res.text(r, 0) + " "), std::string::npos);
        }
        // Members write no shared table and touch no owner-only one.
        auto writable = conn.exec(
            "select c.relname from pg_class c join pg_namespace n on n.oid = c.relnamespace "
            "where n.nspname = 'public' and c.relkind in ('r', 'p') "
            "and not c.relforcerowsecurity and (has_table_privilege('pomini_members', c.oid, "
            "'INSERT, UPDATE, DELETE, TRUNCATE, REFERENCES, TRIGGER') or "
            "(c.relname in ('member_role', 'schema_migrations', 'schema_definitions', "
            "'pomini_key', 'member_password', 'pomini_session', 'pomini_login_failure', "
            "'pomini_check_failure') "
            "and has_table_privilege('pomini_members', c.oid, 'SELECT')))");
        // Counts any table without forced row security that members may change, and any owner-only
        // table they may read; the message names the first such table.
        EXPECT_EQ(writable.rows(), 0) << db << ": " << (writable.rows() ? writable.text(0, 0) : "");
    }
}

}  // namespace
}  // namespace pomini::dbtest

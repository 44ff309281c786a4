// Sign-up provisioning through the server's own login, and repeated migration.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "db/migrate.h"
#include "db/provision.h"
#include "db_test_util.h"

namespace pomini::dbtest {
namespace {

// Logs in to the base database as pomini_server, with the password rolePassword derives from the
// test secret and that role name; the secret itself travels in the second member.
db::ProvisionAccess serverAccess() {
    return {env().baseConninfo() +
                " user=pomini_server password=" + db::rolePassword(secret(), db::kServerRole),
            secret()};
}

// Passwords follow the given ID, so sample("pvok1") gives "Pw-pvok1" and "Adm-pvok1"; today is the
// date later read back as medate.
db::NewMember sample(const std::string& mid) {
    db::NewMember m;
    m.mid = mid;
    m.password = "Pw-" + mid;
    m.adminPassword = "Adm-" + mid;
    m.companyName = "시험건설";
    m.enter["eno"] = "111-22-33332";
    m.today = "20260301";
    return m;
}

// Everything a member may leave behind, described; empty when nothing is left.
std::vector<std::string> leftovers(const std::string& mid) {
    // Roles belong to the whole cluster, so one look in pomini_base's pg_roles covers all four
    // databases.
    std::vector<std::string> found;
    const std::string role = db::memberRole(mid);
    auto base = admin("pomini_base");
    if (count(base, "select count(*) from pg_roles where rolname = $1", {role}) > 0)
        found.push_back("role");
    const struct {
        const char* db;
        std::vector<std::string> tables;
    } places[] = {
        {"pomini_base", {"member", "enter", "member_password"}},
        {"pomini_member", {"member", "enter", "company", "customer", "nmconf"}},
        {"pomini_term", {}},
        {"pomini_face", {}},
    };
    // In each database: the member's member_role rows, user mappings for its role, and its rows in
    // the listed tables.
    for (const auto& p : places) {
        auto conn = admin(p.db);
        if (count(conn, "select count(*) from member_role where mid = $1", {mid}) > 0)
            found.push_back(std::string(p.db) + " member_role");
        if (count(conn, "select count(*) from pg_user_mappings where usename = $1", {role}) > 0)
            found.push_back(std::string(p.db) + " user mapping");
        for (const auto& t : p.tables) {
            // The member table is keyed by mid, member_password by dirmid, every other listed
            // table by member_mid; table names come only from the fixed list above, while the ID
            // is bound as $1.
            const std::string key =
                t == "member" ? "mid" : (t == "member_password" ? "dirmid" : "member_mid");
            if (count(conn, "select count(*) from " + t + " where " + key + " = $1", {mid}) > 0)
                found.push_back(std::string(p.db) + " " + t);
        }
    }
    return found;
}

TEST(Provision, SignUpCreatesAWorkingMemberAndRemovalLeavesNothing) {
    const std::string mid = "PVOK1";
    // Asserted first, so a member left over from an earlier run cannot make the final check
    // meaningless.
    ASSERT_TRUE(leftovers(mid).empty());
    // Passed in lower case; the rows read back below hold "PVOK1".
    auto input = sample("pvok1");  // stored in upper case
    input.adminPassword = "Adm-Ok1";
    db::provisionMember(serverAccess(), input);

    auto m = asMember(mid, "pomini_member");
    auto row = m.exec("select mid, mmsid, mchk, medate, mip from member");
    ASSERT_EQ(row.rows(), 1);
    EXPECT_EQ(row.text(0, 0), mid);
    EXPECT_EQ(row.text(0, 1), "ADMIN");
    EXPECT_EQ(row.text(0, 3), "20260301");
    EXPECT_EQ(m.exec("select cname, cchk from customer where ccode = '####'").text(0, 0), "직영");
    EXPECT_EQ(m.exec("select comname from company where comcode = '00'").text(0, 0), "시험건설");
    EXPECT_EQ(m.exec("select ncdate2 from nmconf").text(0, 0), "31");
    EXPECT_EQ(m.exec("select pomini_check_admin_password('Adm-Ok1')").text(0, 0), "t");
    // The directory row the new member reaches in the base database itself.
    auto directoryRow = asMember(mid, "pomini_base");
    EXPECT_EQ(count(directoryRow, "select count(*) from member"), 1);
    auto anon = as(db::kAnonRole, "pomini_base");
    EXPECT_EQ(count(anon, "select count(*) from enter where eno = '111-22-33332'"), 1);

    // Password and business number changed in the member database reach the directory.
    m.exec("update member set mpw = 'New-Pw9' where mid = 'PVOK1'");
    m.exec("update enter set eno = '999-88-77774', eowner = 'x' where ecode = '00'");
    auto server = as(db::kServerRole, "pomini_base");
    EXPECT_EQ(server.exec("select pomini_check_member_password('PVOK1', 'New-Pw9')").text(0, 0),
              "t");
    EXPECT_EQ(server.exec("select pomini_check_member_password('PVOK1', 'Pw-pvok1')").text(0, 0),
              "f");
    EXPECT_EQ(count(anon, "select count(*) from enter where eno = '999-88-77774'"), 1);
    // Nothing else writes the directory's copies: the member's own session
    // neither sets the directory password again nor reaches the link's tables.
    auto sqlstateOf = [](db::Connection& c, const std::string& sql) {
        try {
            c.exec(sql);
            return std::string("ok");
        } catch (const db::DbError& e) {
            return e.sqlstate();
        }
    };
    auto mb = asMember(mid, "pomini_base");
    EXPECT_EQ(sqlstateOf(mb, "select pomini_set_directory_password('Other-pw1')"), "42501");
    EXPECT_EQ(sqlstateOf(m, "update pomini_link.base_member_password set mpw = 'x'"), "42501");
    EXPECT_EQ(sqlstateOf(m, "select eno from pomini_link.base_enter"), "42501");
    // After the refused attempts the directory still holds the password set through the member
    // database.
    EXPECT_EQ(server.exec("select pomini_check_member_password('PVOK1', 'New-Pw9')").text(0, 0),
              "t");

    db::removeMember(serverAccess(), mid);
    EXPECT_EQ(leftovers(mid), std::vector<std::string>{});
}

// A business number is checked wherever a member session writes it; only the
// operator's verification makes it another company's, and only the operator
// verifies.
TEST(Provision, BusinessNumbersAreCheckedWhereverWritten) {
    const std::string a = "PVENOA", b = "PVENOB", c = "PVENOC";
    // Removes any of the three left by an earlier run, so provisioning does not fail on a taken
    // ID.
    for (const auto& mid : {a, b, c}) {
        if (leftovers(mid).empty()) continue;
        db::removeMember(serverAccess(), mid);
    }
    const std::pair<std::string, std::string> members[] = {
        {a, "318-04-72650"}, {b, "507-39-11425"}, {c, "629-73-05187"}};
    for (const auto& [mid, eno] : members) {
        auto input = sample(mid);
        input.enter["eno"] = eno;
        db::provisionMember(serverAccess(), input);
    }
    auto base = admin("pomini_base");
    // Only B's number is verified, set through the admin connection.
    base.exec("update enter set everified = now() where member_mid = $1", {b});
    auto m = asMember(a, "pomini_member");
    auto update = [&m](const std::string& eno) {
        try {
            m.exec("update enter set eno = $1 where ecode = '00'", {eno});
            return std::string("ok");
        } catch (const db::DbError& e) {
            return e.sqlstate();
        }
    };
    const struct {
        const char* eno;
        const char* outcome;
    } cases[] = {
        {"318-04-72651", "22023"},  // check digit wrong
        {"31804726", "22023"},      // not a number
        {"507-39-11425", "23505"},  // verified for B
        {"629-73-05187", "ok"},     // only claimed by C: a claim of A too
    };
    // The cases run in order on one row; a refused update leaves the previous number, so after the
    // last case A holds C's number, as checked below.
    for (const auto& k : cases) EXPECT_EQ(update(k.eno), k.outcome) << k.eno;
    const auto verifiedOf = [&base](const std::string& mid) {
        return base.exec("select everified is not null from enter where member_mid = $1", {mid})
            .text(0, 0);
    };
    EXPECT_EQ(base.exec("select eno from enter where member_mid = $1", {a}).text(0, 0),
              "629-73-05187");
    // The member's own session cannot verify its claim, through the member
    // screen's copy or the directory directly.
    m.exec("update enter set ename = '바뀐건설' where ecode = '00'");
    auto own = asMember(a, "pomini_base");
    // The statement raises no error, yet verifiedOf(a) stays false.
    own.exec("update enter set everified = now() where ecode = '00'");
    EXPECT_EQ(verifiedOf(a), "f");
    // A verified member that changes its number makes a new, unverified claim.
    asMember(b, "pomini_member").exec("update enter set eno = '318-04-72650' where ecode = '00'");
    EXPECT_EQ(verifiedOf(b), "f");
    for (const auto& mid : {a, b, c}) db::removeMember(serverAccess(), mid);
}

TEST(Provision, FailureAtAnyStepLeavesNothingBehind) {
    auto base = admin("pomini_base");
    // Makes the last step (the directory row) fail for one member ID.
    base.exec(
        "create or replace function pomini_test_refuse() returns trigger language plpgsql as "
        "$$ begin if new.mid = 'PVDIR1' then raise exception 'refused'; end if; return new; end "
        "$$");
    base.exec("drop trigger if exists pomini_test_refuse on member");
    base.exec(
        "create trigger pomini_test_refuse before insert on member for each row "
        "execute function pomini_test_refuse()");

    const struct {
        const char* name;
        std::string mid;
        std::function<void(db::NewMember&)> change;
        const char* sqlstate;
    } cases[] = {
        {"member id taken", "MEMA", [](db::NewMember&) {}, "23505"},
        {"member id with a quote", "A'B", [](db::NewMember&) {}, "22023"},
        {"company field outside the row", "PVCOL1", [](db::NewMember& m) { m.enter["mpw"] = "x"; },
         "22023"},
        {"empty administrator password", "PVPW1", [](db::NewMember& m) { m.adminPassword.clear(); },
         "22023"},
        {"member rows refused (business number too long)", "PVENO1",
         [](db::NewMember& m) { m.enter["eno"] = "123-45-678901234"; }, "22001"},
        {"directory row refused", "PVDIR1", [](db::NewMember&) {}, "P0001"},
    };
    // Each case starts from sample() with one change; provisioning must throw DbError with the
    // expected SQLSTATE, and "provisioning succeeded" marks a case that went through.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = sample(c.mid);
        c.change(m);
        try {
            db::provisionMember(serverAccess(), m);
            ADD_FAILURE() << "provisioning succeeded";
        } catch (const DbError& e) {
            EXPECT_EQ(e.sqlstate(), c.sqlstate) << e.message();
        }
        // Skipped for MEMA, an existing member whose rows must stay, and for IDs validMemberId
        // refuses, since leftovers() would throw building their role name.
        if (c.mid != "MEMA" && db::validMemberId(c.mid)) {
            EXPECT_EQ(leftovers(c.mid), std::vector<std::string>{});
        }
    }
    // Dropped before PVDIR1 signs up again below, which shows the refused attempt left nothing
    // holding that ID.
    base.exec("drop trigger pomini_test_refuse on member");
    base.exec("drop function pomini_test_refuse()");

    // The existing member is untouched, and a refused ID can sign up afterwards.
    EXPECT_EQ(asMember("MEMA", "pomini_member").exec("select count(*) from member").text(0, 0),
              "1");
    db::provisionMember(serverAccess(), sample("PVDIR1"));
    EXPECT_EQ(asMember("PVDIR1", "pomini_base").exec("select mid from member").text(0, 0),
              "PVDIR1");
    db::removeMember(serverAccess(), "PVDIR1");
    EXPECT_EQ(leftovers("PVDIR1"), std::vector<std::string>{});
}

TEST(Migrate, SecondRunChangesNothing) {
    db::ClusterOptions options{env().adminDsn(), secret(), POMINI_DEFAULT_DB_DIR, "", ""};
    auto countApplied = [] {
        long long n = 0;
        for (const auto& d : db::databases()) {
            auto conn = admin(d.name);
            n += count(conn, "select count(*) from schema_migrations");
        }
        return n;
    };
    // Counts applied migrations across all databases before and after, so a second run that
    // records a new row fails even if its report looks empty.
    const long long before = countApplied();
    EXPECT_GT(before, 0);
    const auto report = db::migrateCluster(options);
    // Four databases are expected in the report; each must list no applied schema file and no
    // definitions.
    ASSERT_EQ(report.databases.size(), 4u);
    for (const auto& [name, result] : report.databases) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(result.applied.empty());
        EXPECT_TRUE(result.definitions.empty());
    }
    EXPECT_EQ(countApplied(), before);
    // Logins and the member database's links still work after the run.
    auto a = asMember("MEMA", "pomini_member");
    // An empty string from failure() means the query ran; face_minigface is read from the member
    // database through its link.
    EXPECT_EQ(failure(a, "select count(*) from face_minigface"), "");
    EXPECT_EQ(count(a, "select count(*) from member"), 1);
}

}  // namespace
}  // namespace pomini::dbtest

namespace pomini::dbtest {
namespace {

TEST(ResidentNumberKey, ReplacingTheKeyIsRefusedWhileNumbersDependOnIt) {
    auto adm = admin("pomini_member");
    const std::string current =
        adm.exec("select value from pomini_key where name = 'juno'").text(0, 0);
    // A fresh installation's key is random and of full length.
    ASSERT_EQ(current.size(), 16u);
    auto a = asMember("MEMA", "pomini_member");
    // An encrypted number stored under the current key is what the forced and unforced
    // replacements are weighed against.
    a.exec(
        "insert into site (member_mid, scode, sname, ssecno) "
        "values ('MEMA', 'KEYT01', 'KEYT01', pomini_juno_encrypt('800101-1234567'))");
    const std::string other = current == "0123456789" ? "9876543210" : "0123456789";
    const struct {
        std::string key;
        bool force;
        const char* sqlstate;
    } cases[] = {{"12345", true, "22023"},
                 {"12345678ab", true, "22023"},
                 {other, false, "55000"},
                 {current, true, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        std::string state;
        try {
            db::setResidentNumberKey(env().adminDsn(), c.key, c.force);
        } catch (const DbError& e) {
            state = e.sqlstate();
        }
        EXPECT_EQ(state, c.sqlstate);
        // Whatever the case's outcome, the stored key stays the same.
        EXPECT_EQ(adm.exec("select value from pomini_key where name = 'juno'").text(0, 0), current);
    }
    // The number stored before the cases still decrypts to its original text.
    EXPECT_EQ(
        a.exec("select pomini_juno_decrypt(ssecno) from site where scode = 'KEYT01'").text(0, 0),
        "800101-1234567");
    a.exec("delete from site where scode = 'KEYT01'");
}

}  // namespace
}  // namespace pomini::dbtest

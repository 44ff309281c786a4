// A site-bound program user through the real server: every table with a site
// code or a worker key, the rules that take a site code, the sign-in keys of
// the other persons and the statistics of the other members. One member of
// its own, with two sites: S1 (the user's) and S2.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server_harness.h"

namespace pomini::servertest {
namespace {

using server::Role;

constexpr const char* kMid = "SRVS";
constexpr const char* kPassword = "SrvS-pw7";

class SiteScope : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ensureMember(kMid, kPassword);
    }

    void SetUp() override {
        m = std::make_unique<Client>(app.port(), "TServerMethods2");
        ASSERT_FALSE(m->authenticate(kMid, kPassword).empty());
        for (const char* table :
             {"pliworkday", "ploworkday", "labor", "site", "puser", "laborphoto",
              "laborisrnc", "laboroption", "laboruseradd", "history", "labormove", "tm_labor",
              "tm_laborapp"}) {
            ASSERT_EQ(m->execute(std::string("delete from ") + table).status, 200) << table;
        }
        // The users' last sessions are written by the sign-in functions only.
        db::Connection(env().adminDsn(), {{"dbname", db::kMemberDb}})
            .exec("delete from pusermulti where member_mid = $1", {kMid});
        // Sites S1 and S2, worker JS1 of S1 and JS2 of S2; both arrived at
        // their own sites on 2 March, and JS1 at S2 on 3 March.
        seed("insert into site (member_mid, scode, sname) values ($1, 'S1', 'S1'), ($1, 'S2', 'S2')");
        seed("insert into labor (member_mid, lcomcode, ljuno, lname, lscode) values "
             "($1, '00', 'JS1', 'WS1', 'S1'), ($1, '00', 'JS2', 'WS2', 'S2')");
        seed("insert into pliworkday (member_mid, pliwdcomcode, pliwdnal, pliwdjuno, pliwdscode) "
             "values ($1, '00', '20260302', 'JS1', 'S1'), ($1, '00', '20260302', 'JS2', 'S2'), "
             "($1, '00', '20260303', 'JS1', 'S2')");
        seed("insert into puser (member_mid, puid, pupw, puname, puscode, pnuse) values "
             "($1, 'SITE1', 'Site1-pw', '현장', 'S1', '0'), "
             "($1, 'HEADU', 'Head-pw', '본사', '', '0')");
        site1.emplace(login("SITE1", "Site1-pw", false));
    }

    void seed(const std::string& sql) {
        const Reply r = m->execute(sql, {kMid});
        ASSERT_EQ(r.status, 200) << sql << r.body;
    }

    Client login(const std::string& user, const std::string& pw, bool admin) {
        Client c(app.port(), "TServerMethods2");
        EXPECT_FALSE(c.memberLogin(kMid, kPassword).empty());
        const Reply r =
            c.post("UserLogin", json{{"user", user}, {"password", pw}, {"admin", admin}});
        EXPECT_EQ(r.status, 200) << user << r.body;
        if (r.status == 200) c.setToken(r.body.at("token").get<std::string>());
        return c;
    }

    static long count(Client& c, const std::string& table, const std::string& where) {
        const Reply r = c.open("select count(*) from " + table + " where " + where);
        EXPECT_EQ(r.status, 200) << table << " " << where << r.body;
        return r.status == 200 ? r.body["rows"][0][0].get<long>() : -1;
    }

    static std::string sqlstate(const Reply& r) {
        return r.body.value("error", json::object()).value("sqlstate", std::string());
    }

    RunningServer app{testConfig(Role::App)};
    std::unique_ptr<Client> m;
    std::optional<Client> site1;
};

// Each table with a site code or a worker key, with a row of the user's site
// and a row of another site: the user reads and changes its own, neither reads
// nor changes nor deletes the other, and cannot write a row of another site.
TEST_F(SiteScope, EveryTableWithASiteOrWorkerKeyHoldsTheUserToItsSite) {
    struct Case {
        const char* table;
        const char* seed;     // both rows, as the member ($1 the member)
        const char* own;      // the user's row
        const char* other;    // another site's row
        const char* touch;    // an assignment that changes nothing
        const char* intrude;  // a new row of another site, by the user ($1 the member)
    };
    const Case cases[] = {
        {"laborphoto",
         "insert into laborphoto (member_mid, lpcomcode, lpjuno, lpmflag) values "
         "($1, '00', 'JS1', '1'), ($1, '00', 'JS2', '1')",
         "lpjuno = 'JS1'", "lpjuno = 'JS2'", "lpmflag = lpmflag",
         "insert into laborphoto (member_mid, lpcomcode, lpjuno) values ($1, '01', 'JS2')"},
        {"laborisrnc",
         "insert into laborisrnc (member_mid, licomcode, lijuno, liename) values "
         "($1, '00', 'JS1', 'A'), ($1, '00', 'JS2', 'B')",
         "lijuno = 'JS1'", "lijuno = 'JS2'", "liename = liename",
         "insert into laborisrnc (member_mid, licomcode, lijuno) values ($1, '01', 'JS2')"},
        {"laboroption",
         "insert into laboroption (member_mid, lcomcode, ljuno, lp1) values "
         "($1, '00', 'JS1', 'A'), ($1, '00', 'JS2', 'B')",
         "ljuno = 'JS1'", "ljuno = 'JS2'", "lp1 = lp1",
         "insert into laboroption (member_mid, lcomcode, ljuno) values ($1, '01', 'JS2')"},
        {"laboruseradd",
         "insert into laboruseradd (member_mid, lucomcode, lujuno, luseq, lufname) values "
         "($1, '00', 'JS1', '1', 'a.pdf'), ($1, '00', 'JS2', '1', 'b.pdf')",
         "lujuno = 'JS1'", "lujuno = 'JS2'", "lufname = lufname",
         "insert into laboruseradd (member_mid, lucomcode, lujuno, luseq) "
         "values ($1, '00', 'JS2', '2')"},
        {"history",
         "insert into history (member_mid, hcomcode, hjuno, hnal, hscode) values "
         "($1, '00', 'JS1', '20260301', 'S1'), ($1, '00', 'JS2', '20260301', 'S2')",
         "hjuno = 'JS1'", "hjuno = 'JS2'", "hchk = hchk",
         "insert into history (member_mid, hcomcode, hjuno, hnal, hscode) "
         "values ($1, '00', 'JS1', '20260305', 'S2')"},
        {"labormove",
         "insert into labormove (member_mid, lmcomcode, lmljuno, lmnal, lmpscode, lmnscode) values "
         "($1, '00', 'JS1', '20260301', 'S3', 'S1'), ($1, '00', 'JS2', '20260301', 'S3', 'S2')",
         "lmljuno = 'JS1'", "lmljuno = 'JS2'", "lmip = lmip",
         "insert into labormove (member_mid, lmcomcode, lmljuno, lmnal, lmpscode, lmnscode) "
         "values ($1, '00', 'JS2', '20260305', 'S3', 'S2')"},
        // A departure belongs to the site its worker arrived at that day: the
        // user's own worker's departure from another site is not the user's.
        {"ploworkday",
         "insert into ploworkday (member_mid, plowdcomcode, plowdnal, plowdjuno, plowdoutno) values "
         "($1, '00', '20260302', 'JS1', '1'), ($1, '00', '20260302', 'JS2', '1'), "
         "($1, '00', '20260303', 'JS1', '1')",
         "plowdnal = '20260302' and plowdjuno = 'JS1'",
         "(plowdjuno = 'JS2' or plowdnal = '20260303')", "plowdoutno = plowdoutno",
         "insert into ploworkday (member_mid, plowdcomcode, plowdnal, plowdjuno) "
         "values ($1, '00', '20260304', 'JS2')"},
        // The choice lists of the card and application screens are each user's own.
        {"tm_labor",
         "insert into tm_labor (tm_mid, tm_uid, tm_lcomcode, tm_ljuno, tm_lname) values "
         "($1, 'SITE1', '00', 'JS1', 'WS1'), ($1, 'HEADU', '00', 'JS2', 'WS2')",
         "tm_uid = 'SITE1'", "tm_uid = 'HEADU'", "tm_lname = tm_lname",
         "insert into tm_labor (tm_mid, tm_uid, tm_lcomcode, tm_ljuno) "
         "values ($1, 'HEADU', '00', 'JS1')"},
        {"tm_laborapp",
         "insert into tm_laborapp (tm_mid, tm_uid, tm_lcomcode, tm_ljuno, tm_lscode) values "
         "($1, 'SITE1', '00', 'JS1', 'S1'), ($1, 'HEADU', '00', 'JS2', 'S2')",
         "tm_uid = 'SITE1'", "tm_uid = 'HEADU'", "tm_lname = tm_lname",
         "insert into tm_laborapp (tm_mid, tm_uid, tm_lcomcode, tm_ljuno) "
         "values ($1, 'HEADU', '00', 'JS1')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        seed(c.seed);
        const long others = count(*m, c.table, c.other);
        ASSERT_GE(others, 1);
        EXPECT_EQ(count(*site1, c.table, c.own), 1);
        EXPECT_EQ(count(*site1, c.table, c.other), 0);
        const std::string update = std::string("update ") + c.table + " set " + c.touch + " where ";
        EXPECT_EQ(site1->execute(update + c.own).body["affected"], 1);
        EXPECT_EQ(site1->execute(update + c.other).body["affected"], 0);
        EXPECT_EQ(site1->execute(std::string("delete from ") + c.table + " where " + c.other)
                      .body["affected"],
                  0);
        EXPECT_EQ(count(*m, c.table, c.other), others) << "the member still has them";
        EXPECT_EQ(sqlstate(site1->execute(c.intrude, {kMid})), "42501");
    }
}

// The rules that take a site code refuse another site themselves. The head-office user still
// prepares any site.
TEST_F(SiteScope, RulesThatTakeASiteRefuseAnotherSite) {
    const std::string other[] = {
        "select pnmrfin('SRVS', '00', '20260302', 'S2', '0000')",
        "select pnmrfinzzz('SRVS', '00', '20260302', 'S2', '0000')",
        "select pnmrfauthj('SRVS', '00', 'S2', '127.0.0.1')",
        // The user's own worker, a read at another site.
        "select pomini_face_enrol('SRVS', '00', 'JS1', 'S2_1', 'I', '12345678', "
        "'2026-03-02 08:00:00', '20260302', '')",
        "select pomini_move_worker('00', 'JS2', 'S2', 'SITE1', '')",
        "select pomini_site_defaults('SRVS', 'S2', 'SITE1')",
        "select pomini_wagerun_begin('00', 'S2', '202603', 'Y', '', '', 'SITE1', 0)",
    };
    for (const std::string& sql : other) {
        EXPECT_EQ(sqlstate(site1->execute(sql)), "42501") << sql;
    }
    EXPECT_EQ(site1->open("select count(*) from pomini_day_waiting('SRVS', '00', '20260302', "
                         "'S2', 0)")
                  .body["rows"][0][0],
              0);
    // Its own site, and head office anywhere. The preparation writes an
    // arrival and its departure in one statement.
    seed("update labor set rfcode = 'C0000001' where member_mid = $1 and ljuno = 'JS1'");
    db::Connection term(env().adminDsn(), {{"dbname", db::kTermDb}});
    term.exec("delete from plrfin where member_mid = $1", {kMid});
    term.exec("delete from plrfout where member_mid = $1", {kMid});
    term.exec("insert into plrfin (member_mid, plinal, plirfcode, pliscode, plintime) "
              "values ($1, '20260304', 'C0000001', 'S1', '2026-03-04 08:10')",
              {kMid});
    term.exec("insert into plrfout (member_mid, plonal, plorfcode, ploscode, plouttime) "
              "values ($1, '20260304', 'C0000001', 'S1', '2026-03-04 17:30')",
              {kMid});
    const Reply own = site1->open("select pnmrfin('SRVS', '00', '20260304', 'S1', '0800')");
    EXPECT_EQ(own.body.value("rows", json::array()).dump(), "[[2]]") << own.body;
    EXPECT_EQ(count(*site1, "ploworkday", "plowdnal = '20260304' and plowdjuno = 'JS1'"), 1);
    Client head = login("HEADU", "Head-pw", false);
    EXPECT_EQ(head.open("select pnmrfin('SRVS', '00', '20260302', 'S2', '0000')").status, 200);
    EXPECT_EQ(head.open("select count(*) from pomini_day_waiting('SRVS', '00', '20260302', "
                        "'S2', 0)")
                  .body["rows"][0][0],
              1);
}

// The terminal and face databases are reached through the member database's
// views and rules only: the user sees and changes the reads and reference
// photos of its own site (by the site of the read's terminal, up to "_"),
// writes none of another site, and the member sees none of another member.
// The foreign tables behind the views, and the link's own functions, are the
// owner's.
TEST_F(SiteScope, TerminalAndFaceRowsKeepToTheUsersSite) {
    db::Connection term(env().adminDsn(), {{"dbname", db::kTermDb}});
    db::Connection face(env().adminDsn(), {{"dbname", db::kFaceDb}});
    for (const char* t : {"plrfin", "plrfout", "plrfchange"})
        term.exec(std::string("delete from ") + t + " where member_mid in ($1, 'SRVX')", {kMid});
    face.exec("delete from minigface where member_mid in ($1, 'SRVX')", {kMid});
    // S1_1 is a terminal of S1; SRVX is another member with a read at S1.
    term.exec(
        "insert into plrfin (member_mid, plinal, plirfcode, pliscode, plintime, plinpic) "
        "select m, '20260302', 'C0000001', s, '2026-03-02 08:00', '\\x01' "
        "from (values ($1, 'S1'), ($1, 'S1_1'), ($1, 'S2'), ('SRVX', 'S1')) v(m, s)",
        {kMid});
    term.exec(
        "insert into plrfout (member_mid, plonal, plorfcode, ploscode, plouttime) "
        "values ($1, '20260302', 'C0000001', 'S1', '2026-03-02 17:00'), "
        "($1, '20260302', 'C0000001', 'S2', '2026-03-02 17:00')",
        {kMid});
    term.exec(
        "insert into plrfchange (member_mid, plnal, plrfcode, plscode) "
        "values ($1, '20260302', 'C0000001', 'S1'), ($1, '20260302', 'C0000001', 'S2')",
        {kMid});
    face.exec(
        "insert into minigface (member_mid, lfjuno, lfscode, lffcode, lfnal) "
        "values ($1, 'JS1', 'S1', 'C0000001', '20260302'), "
        "($1, 'JS2', 'S2_1', 'C0000001', '20260302')",
        {kMid});
    struct Case {
        const char* view;
        const char* site;     // the site column
        long own, other;      // rows of S1 (and its terminals), of other sites
        const char* touch;    // an assignment that changes nothing
        const char* intrude;  // a new row of S2, by the user ($1 the member)
    };
    const Case cases[] = {
        {"term_plrfin", "pliscode", 2, 1, "plichk = plichk",
         "insert into term_plrfin (member_mid, plinal, plirfcode, pliscode, plintime) "
         "values ($1, '20260302', 'C0000009', 'S2', '2026-03-02 09:00')"},
        {"term_plrfout", "ploscode", 1, 1, "plochk = plochk",
         "insert into term_plrfout (member_mid, plonal, plorfcode, ploscode, plouttime) "
         "values ($1, '20260302', 'C0000009', 'S2', '2026-03-02 19:00')"},
        {"term_plrfchange", "plscode", 1, 1, "chguser = chguser",
         "insert into term_plrfchange (member_mid, plnal, plscode) values ($1, '20260302', 'S2')"},
        {"face_minigface", "lfscode", 1, 1, "lfflag = lfflag",
         "insert into face_minigface (member_mid, lfjuno, lfscode) values ($1, 'JS2', 'S2_2')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        const std::string mine = std::string("split_part(") + c.site + ", '_', 1) = 'S1'";
        const std::string theirs = std::string("split_part(") + c.site + ", '_', 1) <> 'S1'";
        EXPECT_EQ(count(*m, c.view, "true"), c.own + c.other) << "not another member's";
        EXPECT_EQ(count(*site1, c.view, "true"), c.own);
        EXPECT_EQ(count(*site1, c.view, theirs), 0);
        const std::string update = std::string("update ") + c.view + " set " + c.touch + " where ";
        EXPECT_EQ(site1->execute(update + mine).body["affected"], c.own);
        EXPECT_EQ(site1->execute(update + theirs).body["affected"], 0);
        EXPECT_EQ(site1->execute(std::string("delete from ") + c.view + " where " + theirs)
                      .body["affected"],
                  0);
        EXPECT_EQ(count(*m, c.view, theirs), c.other) << "the member still has them";
        EXPECT_EQ(sqlstate(site1->execute(c.intrude, {kMid})), "44000");
        // Its own row moved to another site, or given to another member.
        EXPECT_EQ(sqlstate(site1->execute(std::string("update ") + c.view + " set " + c.site +
                                          " = 'S2' where " + mine)),
                  "44000");
        EXPECT_EQ(sqlstate(m->execute(std::string("update ") + c.view +
                                      " set member_mid = 'SRVX' where " + mine)),
                  "44000");
    }
    EXPECT_EQ(term.exec("select count(*) from plrfin where member_mid = 'SRVX'").text(0, 0), "1");

    // The rules behind the day preparation and the face screen refuse
    // another site; the foreign tables, their servers and the link's
    // connection functions are not the sessions'.
    for (const char* sql :
         {"select count(*) from pomini_term_site_reads('S2', '20260302', '20260303', "
          "'2026-03-02', '2026-03-03', false, '{\"\"}')",
          "select count(*) from pomini_term_worker_reads('S2_1', '20260301', '20260331', "
          "'C0000001', true, '')",
          "select pomini_term_mark_taken('S2', '20260302', '20260303', '{\"\"}', "
          "'{C0000001}', '{2026-03-02 08:00}', '{\"\"}', '{}', '{}', '{}')",
          "select count(*) from pomini_link.plrfin", "select count(*) from pomini_link.minigface",
          "select postgres_fdw_disconnect_all()",
          "select count(*) from postgres_fdw_get_connections()"}) {
        EXPECT_EQ(sqlstate(site1->execute(sql)), "42501") << sql;
    }
    for (const char* sql : {"select count(*) from pomini_link.plrfout",
                            "select postgres_fdw_disconnect('link_term')"}) {
        EXPECT_EQ(sqlstate(m->execute(sql)), "42501") << sql;
    }
    // Its own site through the same rules: the reads, the photo of those
    // that have one.
    EXPECT_EQ(site1
                  ->open("select count(*) || '/' || count(pic) from pomini_term_site_reads("
                         "'S1', '20260302', '20260303', '2026-03-02', '2026-03-03', false, "
                         "'{\"\"}')")
                  .body["rows"][0][0],
              "2/1");
    EXPECT_EQ(site1
                  ->open("select count(*) from pomini_term_worker_reads('S1', '20260301', "
                         "'20260331', 'C0000001', false, '')")
                  .body["rows"][0][0],
              2);
}

// Sign-in keys change through the owner functions only, for the session's own
// person or with the key being released; a user neither writes another
// person's key nor its own directly, nor reads another user's last session.
TEST_F(SiteScope, SignInKeysAreEachPersonsOwn) {
    Client head = login("HEADU", "Head-pw", false);
    for (Client* c : {&head, &*site1}) {
        const std::string key = c == &head ? "H1" : "S1";
        ASSERT_EQ(c->open("select pomini_set_session_key($1) + pomini_record_session($1)", {key})
                      .body["rows"][0][0],
                  2);
    }
    for (const char* sql : {"update puser set puauthkey = '42' where puid = 'HEADU'",
                            "update puser set puauthkey = '', pustate = '1' where puid = 'HEADU'",
                            "update puser set pustate = '1' where puid = 'HEADU'",
                            "update puser set puauthkey = '42' where puid = 'SITE1'",
                            "update member set mauthkey = 'A1'",
                            "update pusermulti set puauthkey = 'X'",
                            "delete from pusermulti",
                            "insert into pusermulti (member_mid, puid, puauthkey) "
                            "values ('SRVS', 'SITE1', 'X')",
                            "select pomini_release_session_key('U', 'HEADU', '', true)",
                            "select pomini_release_session_key('A', 'ADMIN', '', true)"}) {
        const Reply r = site1->execute(sql);
        EXPECT_EQ(sqlstate(r), "42501") << sql << r.body;
    }
    EXPECT_EQ(count(*site1, "pusermulti", "puid = 'HEADU'"), 0);
    EXPECT_EQ(count(*m, "pusermulti", "puid = 'HEADU' and puauthkey = 'H1'"), 1);
    // The member itself, without a person, runs no statement at all.
    Client bare(app.port(), "TServerMethods2");
    ASSERT_FALSE(bare.memberLogin(kMid, kPassword).empty());
    for (const char* sql :
         {"update member set mauthkey = 'M1'", "select pomini_set_session_key('M1')",
          "select pomini_record_session('M1')"}) {
        EXPECT_EQ(bare.execute(sql).status, 403) << sql;
    }

    // Its own key, through the function.
    EXPECT_EQ(site1->open("select pomini_set_session_key('K1')").body["rows"][0][0], 1);
    EXPECT_EQ(count(*m, "puser", "puid = 'SITE1' and puauthkey = 'K1' and pustate = '0'"), 1);
    EXPECT_EQ(site1->open("select pomini_record_session('K1')").body["rows"][0][0], 1);
    EXPECT_EQ(count(*site1, "pusermulti", "puid = 'SITE1' and puauthkey = 'K1'"), 1);
    EXPECT_EQ(count(*m, "pusermulti", "puid = 'HEADU' and puauthkey = 'H1'"), 1);
    // A computer releases a key it holds, and only that one.
    ASSERT_EQ(head.open("select pomini_set_session_key('H2')").body["rows"][0][0], 1);
    EXPECT_EQ(site1->open("select pomini_release_session_key('U', 'HEADU', 'H1', true)")
                  .body["rows"][0][0],
              0);
    EXPECT_EQ(site1->open("select pomini_release_session_key('U', 'HEADU', 'H2', true)")
                  .body["rows"][0][0],
              1);
    EXPECT_EQ(count(*m, "puser", "puid = 'HEADU' and puauthkey = '' and pustate = '1'"), 1);
    EXPECT_EQ(site1->open("select pomini_release_session_key('U', 'SITE1', '', false)")
                  .body["rows"][0][0],
              1);
    // The administrator sets its own and releases any user's.
    Client admin = login("ADMIN", "Adm-SrvS-pw7", true);
    EXPECT_EQ(admin.open("select pomini_set_session_key('A2')").body["rows"][0][0], 1);
    EXPECT_EQ(count(*m, "member", "mauthkey = 'A2'"), 1);
    ASSERT_EQ(site1->open("select pomini_set_session_key('K3')").body["rows"][0][0], 1);
    EXPECT_EQ(admin.open("select pomini_release_session_key('U', 'SITE1', '', true)")
                  .body["rows"][0][0],
              1);
    EXPECT_EQ(admin.open("select pomini_release_session_key('A', 'ADMIN', '', false)")
                  .body["rows"][0][0],
              1);
    EXPECT_EQ(count(*m, "member", "coalesce(mauthkey, '') = ''"), 1);
}

// The base database has no way back into the member database, where a
// session would come without the user's scope; the notice window asks the
// member database for the person's own hidden operator notices.
TEST_F(SiteScope, BaseServerHasNoWayBackIntoTheMemberDatabase) {
    RunningServer base(testConfig(Role::Base));
    Client b(base.port(), "TServerMethods1");
    ASSERT_FALSE(b.authenticate(kMid, kPassword).empty());
    const Reply link =
        b.open("select n from dblink('pomini_member', 'select count(*) from labor') as t(n bigint)");
    EXPECT_NE(link.status, 200) << link.body;
    seed("delete from noticechk where nmid = $1");
    seed("insert into noticechk (program_prgcode, ntdate, ntno, ntedate, nmid, nuser) values "
         "('00', '20260301', '91', '20991231', $1, 'SITE1'), "
         "('00', '20260301', '92', '20991231', $1, 'HEADU')");
    const Reply marks = site1->open("select ntno from pomini_notice_marks('20260301')");
    ASSERT_EQ(marks.status, 200) << marks.body;
    EXPECT_EQ(marks.body["rows"], json::array({json::array({"91"})}));
}

// Statistics answer for the whole cluster, all members together: a member's
// session calls none of the functions behind them.
TEST_F(SiteScope, StatisticsOfOtherMembersAreOutOfReach) {
    for (Client* c : {&*site1, m.get()}) {
        Client& s = *c;
        for (const char* sql :
             {"select count(*) from pg_stat_get_activity(null)",
              "select pg_stat_get_backend_activity(s) from pg_stat_get_backend_idset() s",
              "select pg_stat_get_live_tuples('labor'::regclass)",
              "select pg_stat_get_tuples_inserted('pliworkday'::regclass)",
              "select pg_stat_get_numscans('labor'::regclass)",
              "select pg_relation_size('labor')", "select pg_total_relation_size('labor')",
              "select pg_table_size('pliworkday')", "select pg_database_size(current_database())",
              "select count(*) from pg_locks", "select count(*) from pg_lock_status()"}) {
            const Reply r = s.open(sql);
            EXPECT_EQ(sqlstate(r), "42501") << sql << r.body;
        }
    }
}

}  // namespace
}  // namespace pomini::servertest

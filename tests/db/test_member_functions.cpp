// What a member session may call, per database: every routine a member role
// can execute is one of the reviewed ones below. A new rule callable by members
// is added here with the way it holds the caller to its member and person
// (tests/server/site_scope_test.cpp tries those that take a site); the link
// functions of another database are not among them.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "db_test_util.h"

namespace pomini::dbtest {
namespace {

// Routines a member role can execute, leaving out the trigger functions (they
// run only as triggers), the cipher and hash functions of pgcrypto and the
// handler and validator of foreign-data wrappers (callable only by the server).
std::set<std::string> callableByMembers(const std::string& database) {
    auto conn = admin(database);
    const db::Result r = conn.exec(
        "select p.oid::regprocedure::text from pg_proc p "
        "join pg_namespace n on n.oid = p.pronamespace "
        "where n.nspname not in ('pg_catalog', 'information_schema') "
        "  and has_function_privilege('pomini_members', p.oid, 'execute') "
        "  and p.prorettype not in ('trigger'::regtype, 'fdw_handler'::regtype) "
        "  and p.proname not like '%\\_fdw\\_validator' "
        "  and not exists (select from pg_depend d join pg_extension e on e.oid = d.refobjid "
        "                  where d.classid = 'pg_proc'::regclass and d.objid = p.oid "
        "                    and d.deptype = 'e' and e.extname = 'pgcrypto')");
    std::set<std::string> out;
    for (int i = 0; i < r.rows(); ++i) out.insert(r.text(i, 0));
    return out;
}

TEST(MemberFunctions, EveryCallableRoutineIsAReviewedOne) {
    // In every database: who the session is, and the password hashes' helpers.
    const std::set<std::string> common = {
        "pomini_mid()", "pomini_is_hash(text)", "pomini_hash(text)",
        "pomini_password_matches(text,text)", "pomini_eno_valid(text)"};
    auto with = [&common](std::set<std::string> own) {
        own.insert(common.begin(), common.end());
        return own;
    };
    const std::map<std::string, std::set<std::string>> expected = {
        {"pomini_base",
         with({// once, at sign-up
               "pomini_set_directory_password(text)",
               // whether another member holds a number verified: yes or no
               "pomini_eno_taken(text)"})},
        {"pomini_member",
         with({
             // the member's own passwords, counted per person
             "pomini_check_member_password(text)",
             "pomini_check_admin_password(text)",
             "pomini_check_admin_password(text,text)",
             "pomini_check_user_password(text,text)",
             "pomini_prove_password(text,text)",
             // resident numbers of the caller's own rows
             "pomini_juno_encrypt(text)",
             "pomini_juno_decrypt(text)",
             "pomini_site_adminjuno(text,text)",
             // refusals with a message of their own
             "pomini_require_found(bigint)",
             "pomini_require_site(text)",
             // a site's rules: each refuses a site outside the caller's scope
             "pomini_attach_reads(text,text,text,text,text,boolean)",
             "pnmrfin(text,text,text,text,text)",
             "pnmrfinzzz(text,text,text,text,text)",
             "pnmrfauthj(text,text,text,text)",
             "pomini_face_enrol(text,text,text,text,text,text,text,text,text)",
             "pomini_day_waiting(text,text,text,text,integer)",
             "pomini_site_defaults(character varying,character varying,character varying)",
             "pomini_wagerun_begin(text,text,text,text,text,text,text,integer)",
             "pomini_wagerun_hold(text,text,text,text,text,text,text,text,text)",
             "pomini_chooser_workers(text,text,text)",
             "pomini_move_worker(text,text,text,text,text)",
             "pomini_term_site_reads(text,text,text,timestamp without time zone,"
             "timestamp without time zone,boolean,text[])",
             "pomini_term_mark_taken(text,text,text,text[],text[],timestamp without time zone[],"
             "text[],text[],timestamp without time zone[],text[])",
             "pomini_term_worker_reads(text,text,text,text,boolean,text)",
             // a worker's day at other sites, from the caller's own site: put
             // back to waiting, matched, listed, or only whether one exists
             "pomini_rewait_other_sites(text,text,text,text[])",
             "pomini_read_workers(text,text,text[],text[])",
             "pomini_day_labor(text,text,text)",
             "pomini_day_labor_photos(text,text,text,text[])",
             "pomini_has_workday(text,text,text)",
             // the person's own hidden operator notices
             "pomini_notice_marks(text)",
             // the person of the session and its own sign-in keys
             "pomini_enter_scope(text,boolean)",
             "pomini_set_session_key(text)",
             "pomini_record_session(text)",
             "pomini_release_session_key(text,text,text,boolean)",
         })},
        {"pomini_term", with({})},
        {"pomini_face", with({})},
    };
    for (const auto& [database, names] : expected) {
        const std::set<std::string> found = callableByMembers(database);
        for (const auto& f : found)
            EXPECT_TRUE(names.count(f)) << database << ": members may call " << f
                                        << ", which is not a reviewed rule";
        for (const auto& f : names)
            EXPECT_TRUE(found.count(f)) << database << ": " << f << " is not callable (renamed?)";
    }
}

// No member role keeps a mapping that logs in elsewhere as itself.
TEST(MemberFunctions, MemberRolesHaveNoLinkMappings) {
    for (const char* database : {"pomini_base", "pomini_member", "pomini_term", "pomini_face"}) {
        auto conn = admin(database);
        EXPECT_EQ(count(conn,
                        "select count(*) from pg_user_mappings u join pg_roles r "
                        "on r.rolname = u.usename where r.rolname like 'm\\_%' "
                        "and pg_has_role(r.oid, 'pomini_members', 'member') and not r.rolsuper"),
                  0)
            << database;
    }
}

}  // namespace
}  // namespace pomini::dbtest

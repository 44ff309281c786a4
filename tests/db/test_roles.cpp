/*
 * Checks pure helpers with no database: memberRole turns a member ID into a lower-case "m_" role
 * name and throws for any ID validMemberId refuses, rolePassword gives hex HMAC-SHA256,
 * quoteLiteral and quoteIdent quote for SQL, and withDatabase puts a database into keyword or URI
 * conninfo. A second block checks that loadMigrations keeps only numbered .sql files.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "db/connection.h"
#include "db/roles.h"

namespace {

using namespace pomini::db;

TEST(Roles, MemberRoleLowersAndRefusesOddIds) {
    EXPECT_EQ(memberRole("MEMA"), "m_mema");
    EXPECT_EQ(memberRole("Ab12"), "m_ab12");
    // Refused: empty, a space, a quote, eleven letters, a semicolon, non-ASCII letters; each fails
    // validMemberId and makes memberRole throw invalid_argument.
    for (const char* bad : {"", "A B", "x'y", "ABCDEFGHIJK", "a;drop", "가나"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(validMemberId(bad));
        EXPECT_THROW(memberRole(bad), std::invalid_argument);
    }
}

TEST(Roles, RolePasswordIsHexHmacSha256) {
    // Known answer of HMAC-SHA256 (key "Jefe").
    EXPECT_EQ(rolePassword("Jefe", "what do ya want for nothing?"),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    // One secret gives different passwords for different role names.
    EXPECT_NE(rolePassword("s", "m_mema"), rolePassword("s", "m_memb"));
}

TEST(Quoting, LiteralsAndIdentifiers) {
    struct Case {
        std::string in, literal, ident;
    } cases[] = {
        {"O'Neil", "'O''Neil'", "\"O'Neil\""},
        {"plain", "'plain'", "\"plain\""},
        {"a\\b'c", " E'a\\\\b''c'", "\"a\\b'c\""},
        {"say \"hi\"", "'say \"hi\"'", "\"say \"\"hi\"\"\""},
        {"한글", "'한글'", "\"한글\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(quoteLiteral(c.in), c.literal);
        EXPECT_EQ(quoteIdent(c.in), c.ident);
    }
    // A string with an embedded NUL cannot be a literal, and an empty identifier is refused.
    EXPECT_THROW(quoteLiteral(std::string("a\0b", 3)), std::invalid_argument);
    EXPECT_THROW(quoteIdent(""), std::invalid_argument);
}

TEST(Conninfo, DatabaseIsReplacedInBothForms) {
    struct Case {
        std::string in;
    } cases[] = {{"host=/tmp port=5433 dbname=postgres user=admin"},
                 {"postgresql://admin@localhost:5433/postgres"},
                 {"host=/tmp port=5433 user=admin"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        const auto out = withDatabase(c.in, "pomini_term");
        // Keyword and URI inputs alike come back in keyword form with dbname='pomini_term',
        // whether or not they named a database, and keep their quoted user.
        EXPECT_NE(out.find("dbname='pomini_term'"), std::string::npos);
        EXPECT_EQ(out.find("postgres'"), std::string::npos);
        EXPECT_NE(out.find("user='admin'"), std::string::npos);
    }
    EXPECT_THROW(withDatabase("host='unterminated", "x"), DbError);
}

}  // namespace

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "db/migrate.h"

namespace {

TEST(Migrations, OnlyNumberedSqlFilesInNameOrder) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("pomini-mig-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // 01_short.sql has two digits, and README.md and 003_c.sql.bak don't end in .sql, so only
    // three files are kept, sorted by name.
    for (const char* name :
         {"010_later.sql", "002_b.sql", "001_a.sql", "README.md", "01_short.sql", "003_c.sql.bak"})
        std::ofstream(dir / name) << "select 1;";
    const auto list = pomini::db::loadMigrations(dir);
    std::vector<std::string> names;
    for (const auto& m : list) names.push_back(m.name);
    EXPECT_EQ(names, (std::vector<std::string>{"001_a.sql", "002_b.sql", "010_later.sql"}));
    std::filesystem::remove_all(dir);
    // The directory has just been removed, and loading a missing directory throws.
    EXPECT_THROW(pomini::db::loadMigrations(dir), std::runtime_error);
}

}  // namespace

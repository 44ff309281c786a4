// Databases set up by the last release (its numbered files, tables and rules
// together, applied the way its migrate applied them) are taken over by today's
// migrate and end with the same catalog as databases migrated from scratch; then
// migrate re-applies exactly the definitions whose files change.
//
// On a cluster of its own (CTest fixture pg_baseline): the database and role
// names are fixed, so these tests drop and rebuild all four databases.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/migrate.h"
#include "db/roles.h"
#include "fixtures/pg_env.h"

namespace {

namespace fs = std::filesystem;
using pomini::db::Connection;

// The last release: the numbered files under db/ at this commit.
constexpr const char* kReleased = "c06ec36";
// The first tree with definition files, whose rules are those of the release:
// taking a released database over with it changes nothing. Rules changed since
// (new schema files, changed definitions) change a taken-over database as they
// change any other, which the comparison with a fresh database checks.
constexpr const char* kFirstDefinitions = "6d0368c";

const pomini::testing::PgEnv& cluster() {
    static const pomini::testing::PgEnv env;
    return env;
}

struct Outcome {
    int code = -1;
    std::string output;  // standard output and error
};

Outcome run(const std::string& command) {
    Outcome result;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return result;
    std::array<char, 4096> buf{};
    while (fgets(buf.data(), int(buf.size()), p)) result.output += buf.data();
    const int status = pclose(p);
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

Outcome tool(const std::string& command, const fs::path& tree = POMINI_DEFAULT_DB_DIR) {
    return run(std::string(POMINI_TOOL_PATH) + " db " + command + " --dsn " +
               quoted(cluster().adminDsn()) + " --secret-file " + quoted(cluster().secretFile()) +
               " --migrations " + quoted(tree.string()));
}

Outcome dbStatus(const fs::path& tree = POMINI_DEFAULT_DB_DIR) {
    return run(std::string(POMINI_TOOL_PATH) + " db status --dsn " + quoted(cluster().adminDsn()) +
               " --migrations " + quoted(tree.string()));
}

Connection admin(const std::string& dbname = "postgres") {
    return Connection(cluster().adminDsn(), {{"dbname", dbname}});
}

std::string sha256Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(text.data(), text.size(), digest, &len, EVP_sha256(), nullptr);
    std::string out;
    static const char* hex = "0123456789abcdef";
    for (unsigned int i = 0; i < len; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 0x0f];
    }
    return out;
}

// Drops the four databases and the roles they made: an empty cluster.
void emptyCluster() {
    auto conn = admin();
    for (const auto& db : pomini::db::databases())
        conn.exec("drop database if exists " + pomini::db::quoteIdent(db.name) + " with (force)");
    auto members = conn.exec("select rolname from pg_roles where rolname like 'm\\_%'");
    for (int r = 0; r < members.rows(); ++r)
        conn.exec("drop role " + pomini::db::quoteIdent(members.text(r, 0)));
    for (const char* role : {"pomini_members", "pomini_anon", "pomini_server", "pomini_reaper"})
        conn.exec(std::string("drop role if exists ") + role);
}

// A file of the released tree, from the history of the source folder.
std::string released(const std::string& path) {
    const Outcome r =
        run("git -C " + quoted(POMINI_SOURCE_DIR) + " show " + kReleased + ":" + path);
    if (r.code != 0)
        throw std::runtime_error(std::string("cannot read ") + path + " of commit " + kReleased +
                                 " from the git history of " + POMINI_SOURCE_DIR +
                                 " (these tests need a clone with its full history): " + r.output);
    return r.output;
}

// The numbered files of db/<folder>/ in the released tree.
std::vector<std::string> releasedFiles(const std::string& folder) {
    const Outcome r = run("git -C " + quoted(POMINI_SOURCE_DIR) + " ls-tree --name-only " +
                          kReleased + " db/" + folder + "/");
    if (r.code != 0)
        throw std::runtime_error(std::string("cannot list db/") + folder + " of commit " +
                                 kReleased + " in " + POMINI_SOURCE_DIR + ": " + r.output);
    static const std::regex numbered(R"(^db/[a-z]+/([0-9]{3}_[A-Za-z0-9_]+\.sql)$)");
    std::vector<std::string> out;
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_match(line, m, numbered)) out.push_back(m[1]);
    }
    if (out.empty()) throw std::runtime_error("no files in db/" + folder + " of " + kReleased);
    return out;
}

// Sets the four databases up as the released migrate did: each database's own
// files and common's in name order (those up to `upTo` only, when given), each
// in a transaction and recorded with its checksum, then the tenant policies.
void installReleased(const std::string& upTo = "") {
    for (const auto& db : pomini::db::databases()) {
        admin().exec("create database " + pomini::db::quoteIdent(db.name) +
                     " encoding 'UTF8' template template0");
        std::map<std::string, std::string> files;  // name -> path
        for (const char* folder : {db.folder.c_str(), "common"})
            for (const auto& name : releasedFiles(folder))
                if (upTo.empty() || name <= upTo)
                    files[name] = std::string("db/") + folder + "/" + name;
        auto conn = admin(db.name);
        conn.exec(
            "create table if not exists schema_migrations (name text primary key, checksum text "
            "not null, applied_at timestamptz not null default now())");
        conn.exec("revoke all on schema_migrations from public");
        for (const auto& [name, path] : files) {
            const std::string sql = released(path);
            pomini::db::Transaction tx(conn);
            conn.execScript(sql);
            conn.exec("insert into schema_migrations (name, checksum) values ($1, $2)",
                      {name, sha256Hex(sql)});
            tx.commit();
        }
        conn.exec("select pomini_secure_tables()");
        // The released migrate pointed the links at the cluster too.
        auto servers =
            conn.exec("select srvname from pg_foreign_server where srvname like 'pomini\\_%'");
        for (int r = 0; r < servers.rows(); ++r)
            conn.exec("alter server " + pomini::db::quoteIdent(servers.text(r, 0)) +
                      " options (add host " + pomini::db::quoteLiteral(cluster().host()) +
                      ", add port " + pomini::db::quoteLiteral(cluster().port()) + ")");
    }
}

// `pg_dump --schema-only` of each database, lines sorted (pg_dump's per-run
// \restrict key left out).
std::map<std::string, std::vector<std::string>> dumps() {
    const char* bin = std::getenv("POMINI_PGBIN");
    const std::string pgDump = std::string(bin ? bin : "/usr/lib/postgresql/15/bin") + "/pg_dump";
    std::map<std::string, std::vector<std::string>> out;
    for (const auto& db : pomini::db::databases()) {
        const Outcome r = run(pgDump + " --schema-only -d " +
                              quoted(pomini::db::withDatabase(cluster().adminDsn(), db.name)));
        if (r.code != 0) throw std::runtime_error("pg_dump " + db.name + ": " + r.output);
        std::vector<std::string> lines;
        std::istringstream in(r.output);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("\\restrict ", 0) != 0 && line.rfind("\\unrestrict ", 0) != 0)
                lines.push_back(line);
        std::sort(lines.begin(), lines.end());
        out[db.name] = std::move(lines);
    }
    return out;
}

// The lines of `a` that `b` lacks (sorted line lists, repeated lines counted).
std::vector<std::string> missingFrom(const std::vector<std::string>& a,
                                     const std::vector<std::string>& b) {
    std::vector<std::string> only;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(only));
    return only;
}

// "- line" only in `taken` (the taken-over databases), "+ line" only in `fresh`.
std::string difference(const std::vector<std::string>& taken,
                       const std::vector<std::string>& fresh) {
    std::string out;
    for (const auto& l : missingFrom(taken, fresh)) out += "- " + l + "\n";
    for (const auto& l : missingFrom(fresh, taken)) out += "+ " + l + "\n";
    return out;
}

// The lines of `db status`: database, state, file.
struct StatusLine {
    std::string database, state, path;
};

std::vector<StatusLine> statusLines(const Outcome& r) {
    static const std::regex header(R"(^(pomini_[a-z]+)( .*)?$)");
    static const std::regex entry(
        R"(^  (applied|pending|changed|current|will re-apply|new) +([a-z]+/[a-z]+/\S+)$)");
    std::vector<StatusLine> out;
    std::string database;
    std::istringstream in(r.output);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_match(line, m, header))
            database = m[1];
        else if (std::regex_match(line, m, entry))
            out.push_back({database, m[1], m[2]});
        else
            ADD_FAILURE() << "odd status line: " << line;
    }
    return out;
}

int countState(const std::vector<StatusLine>& lines, const std::string& state,
               const std::string& path = "") {
    return int(std::count_if(lines.begin(), lines.end(), [&](const StatusLine& l) {
        return l.state == state && (path.empty() || l.path == path);
    }));
}

int countMatches(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Every database line of a migrate report that applied nothing.
void expectNothingApplied(const Outcome& r) {
    for (const auto& db : pomini::db::databases())
        EXPECT_NE(r.output.find(db.name + ": 0 applied; 0 definitions applied\n"),
                  std::string::npos)
            << r.output;
}

TEST(Baseline, ReleasedDatabasesTakenOverEqualFreshOnes) {
    emptyCluster();
    const Outcome fresh = tool("migrate");
    ASSERT_EQ(fresh.code, 0) << fresh.output;
    const auto expected = dumps();

    // Everything released, and a database left between releases (rules of
    // later files never installed, a function since retired still there).
    for (const std::string upTo : {"", "081_user_scope.sql"}) {
        SCOPED_TRACE(upTo.empty() ? "all released files" : "released files up to " + upTo);
        emptyCluster();
        installReleased(upTo);
        EXPECT_EQ(countMatches(dbStatus().output, "set up by an earlier version"), 4);

        const Outcome taken = tool("migrate");
        ASSERT_EQ(taken.code, 0) << taken.output;
        EXPECT_EQ(countMatches(taken.output, "set up by an earlier version"), 4) << taken.output;
        const auto actual = dumps();
        for (const auto& [db, lines] : expected) {
            SCOPED_TRACE(db);
            EXPECT_GT(lines.size(), 100u);
            EXPECT_TRUE(actual.at(db) == lines)
                << "catalog of the taken-over database differs from a fresh one:\n"
                << difference(actual.at(db), lines);
        }

        // Taken over for good: nothing left to do, and a second run does nothing.
        const Outcome after = dbStatus();
        ASSERT_EQ(after.code, 0) << after.output;
        const auto lines = statusLines(after);
        EXPECT_EQ(after.output.find("earlier"), std::string::npos) << after.output;
        EXPECT_EQ(countState(lines, "applied") + countState(lines, "current"), int(lines.size()))
            << after.output;
        EXPECT_GT(countState(lines, "current"), 4 * 9) << after.output;
        const Outcome again = tool("migrate");
        ASSERT_EQ(again.code, 0) << again.output;
        expectNothingApplied(again);
    }
}

// The migrations folder of a commit of the history, unpacked for the tool.
struct HistoryTree {
    explicit HistoryTree(const std::string& commit) {
        dir = fs::temp_directory_path() / ("pomini-history-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        const Outcome r = run("git -C " + quoted(POMINI_SOURCE_DIR) + " archive " + commit +
                              " db | tar -x -C " + quoted(dir.string()));
        if (r.code != 0)
            throw std::runtime_error("cannot unpack db/ of commit " + commit + ": " + r.output);
    }
    ~HistoryTree() { fs::remove_all(dir); }
    fs::path db() const { return dir / "db"; }
    fs::path dir;
};

// The definitions first written hold the bodies the release installed: taking
// a released database over with them adds their bookkeeping and changes
// nothing.
TEST(Baseline, FirstDefinitionsHoldTheReleasedBodies) {
    const HistoryTree first(kFirstDefinitions);
    emptyCluster();
    installReleased();
    const auto before = dumps();
    const Outcome taken = tool("migrate", first.db());
    ASSERT_EQ(taken.code, 0) << taken.output;
    const auto actual = dumps();
    for (const auto& [db, lines] : before) {
        SCOPED_TRACE(db);
        std::string changed;
        for (const auto& l : missingFrom(lines, actual.at(db))) changed += "- " + l + "\n";
        EXPECT_TRUE(changed.empty())
            << "taking the released database over changed these lines:\n"
            << changed;
    }
}

TEST(Baseline, RecordedFileWithoutSchemaFileStopsEveryDatabase) {
    emptyCluster();
    installReleased();
    admin("pomini_term")
        .exec("insert into schema_migrations (name, checksum) values ('099_gone.sql', 'x')");
    const Outcome r = tool("migrate");
    EXPECT_NE(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("pomini_term"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("099_gone.sql"), std::string::npos) << r.output;
    // Checked before anything was applied anywhere, the base database included.
    for (const auto& db : pomini::db::databases()) {
        auto conn = admin(db.name);
        EXPECT_EQ(conn.exec("select to_regclass('schema_definitions') is null").text(0, 0), "t")
            << db.name;
    }
}

// A private copy of the migrations folder.
struct TreeCopy {
    TreeCopy() {
        dir = fs::temp_directory_path() / ("pomini-tree-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::copy(POMINI_DEFAULT_DB_DIR, dir, fs::copy_options::recursive);
    }
    ~TreeCopy() { fs::remove_all(dir); }
    void append(const std::string& file, const std::string& text) const {
        std::ofstream(dir / file, std::ios::app | std::ios::binary) << text;
    }
    fs::path dir;
};

TEST(Definitions, OnlyTheChangedDefinitionIsAppliedAgain) {
    emptyCluster();
    const TreeCopy tree;
    ASSERT_EQ(tool("migrate", tree.dir).code, 0);

    struct Case {
        std::string file;      // under the tree
        std::string function;  // its signature, for the probe comment
        std::vector<std::string> databases;
    } cases[] = {
        {"member/definitions/pomini_require_found.sql",
         "pomini_require_found(bigint)",
         {"pomini_member"}},
        {"common/definitions/pomini_is_hash.sql",
         "pomini_is_hash(text)",
         {"pomini_base", "pomini_member", "pomini_term", "pomini_face"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string probe = "probe of " + c.file;
        tree.append(c.file, "comment on function " + c.function + " is '" + probe + "';\n");

        const Outcome before = dbStatus(tree.dir);
        const auto lines = statusLines(before);
        EXPECT_EQ(countState(lines, "will re-apply"), int(c.databases.size())) << before.output;
        EXPECT_EQ(countState(lines, "will re-apply", c.file), int(c.databases.size()))
            << before.output;

        const Outcome r = tool("migrate", tree.dir);
        ASSERT_EQ(r.code, 0) << r.output;
        const std::string name = fs::path(c.file).filename().string();
        for (const auto& db : pomini::db::databases()) {
            const bool changed = std::count(c.databases.begin(), c.databases.end(), db.name) > 0;
            EXPECT_NE(r.output.find(db.name + ": 0 applied; " +
                                    (changed ? "1 definitions applied " + name
                                             : std::string("0 definitions applied")) +
                                    "\n"),
                      std::string::npos)
                << r.output;
            if (!changed) continue;
            auto conn = admin(db.name);
            EXPECT_EQ(conn.exec("select obj_description($1::regprocedure, 'pg_proc')", {c.function})
                          .text(0, 0),
                      probe)
                << db.name;
        }
        expectNothingApplied(tool("migrate", tree.dir));
    }

    // A schema file is another matter: once applied, an edit is refused.
    tree.append("member/schema/050_attendance.sql", "-- edited\n");
    const auto lines = statusLines(dbStatus(tree.dir));
    EXPECT_EQ(countState(lines, "changed"), 1);
    EXPECT_EQ(countState(lines, "changed", "member/schema/050_attendance.sql"), 1);
    EXPECT_EQ(tool("migrate", tree.dir).code, 2);
}

}  // namespace

// The files under db/ as migrate reads them, without a database: released
// schema files stay as released, every rule has one definition file, and the
// definition lists are checked when they are loaded.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "db/migrate.h"

namespace {

namespace fs = std::filesystem;
using pomini::db::loadDatabaseFiles;
using pomini::db::loadDefinitions;

// Reads in binary mode, so the text hashed or loaded is the exact bytes on disk with no newline
// translation.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Hashes in one EVP_Digest call; SHA-256 leaves len at 32, so the result is 64 lowercase hex
// characters, the form the manifest holds. Each byte gives two characters, high nibble first: 0xa5
// gives 'a' (0xa5 >> 4 is 10) and then '5' (0xa5 & 0x0f).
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

// Manifest paths start at db/, so joining them to this root reaches the file itself.
const fs::path kSource = POMINI_SOURCE_DIR;

// Installed databases have applied the released schema files as they were;
// db/released.sha256 (sha256sum's format, paths from the repository root) keeps
// their checksums.
TEST(ReleasedSchema, FilesAreUnchanged) {
    std::istringstream manifest(readFile(kSource / "db/released.sha256"));
    // Each line is the 64-hex checksum, one space, then a space or '*' (sha256sum's text or binary
    // marker), then a path that must be a numbered .sql file under db/<folder>/schema/.
    static const std::regex line(
        R"(^([0-9a-f]{64}) [ *](db/[a-z]+/schema/[0-9]{3}_[A-Za-z0-9_]+\.sql)$)");
    std::string text;
    int listed = 0;
    while (std::getline(manifest, text)) {
        std::smatch m;
        // ASSERT rather than EXPECT: the first line that doesn't match ends the test, so later
        // entries go unchecked until it is corrected.
        ASSERT_TRUE(std::regex_match(text, m, line)) << "db/released.sha256: odd line: " << text;
        ++listed;
        const std::string path = m[2];
        // A missing file fails but does not stop the loop, so every other listed file is still
        // compared.
        if (!fs::exists(kSource / path)) {
            ADD_FAILURE() << path
                          << " is released and must not be removed: installed databases have "
                             "applied it";
            continue;
        }
        EXPECT_EQ(sha256Hex(readFile(kSource / path)), m.str(1))
            << path
            << " is released and must not change: add a new numbered schema file (or change "
               "its definition file) instead";
    }
    // Without this, an empty or unreadable manifest would pass, since the loop would run zero
    // times.
    EXPECT_GT(listed, 0) << "db/released.sha256 lists no file";
}

// Rules live in definitions only, and each in one file of a database (common's
// files count for every database): two files making the same function would
// leave the catalog to whichever ran last.
TEST(DefinitionFiles, EachRuleHasOneFileAndSchemaFilesMakeNone) {
    // Case-insensitive; group 1 is the kind and group 2 the bare name after it, so "CREATE OR
    // REPLACE FUNCTION pomini_mid" gives "function" and "pomini_mid".
    static const std::regex made(
        R"(create\s+(?:or\s+replace\s+)?(function|trigger|policy)\s+([A-Za-z0-9_]+))",
        std::regex::icase);
    for (const auto& db : pomini::db::databases()) {
        SCOPED_TRACE(db.folder);
        // Loads the files the way migrate does, so a database's definitions include common's.
        const auto files = loadDatabaseFiles(kSource / "db", db.folder);
        EXPECT_FALSE(files.schema.empty());
        // Each match in a schema file is its own failure: schema files must make no function,
        // trigger or policy.
        for (const auto& m : files.schema) {
            for (std::sregex_iterator it(m.sql.begin(), m.sql.end(), made), end; it != end; ++it)
                ADD_FAILURE() << m.path << " makes " << (*it)[1] << ' ' << (*it)[2]
                              << ": rules belong in definitions/";
        }
        // Keyed by kind and name together, so a trigger and a function sharing a name do not
        // clash.
        std::map<std::string, std::string> home;  // "function name" -> file
        for (const auto& d : files.definitions) {
            for (std::sregex_iterator it(d.sql.begin(), d.sql.end(), made), end; it != end; ++it) {
                const std::string kind = (*it)[1], name = (*it)[2];
                if (kind == "policy") continue;  // one name serves many tables
                // emplace keeps the first file that made the name; a second match in that same
                // file passes, but one in a.sql and one in b.sql reports both paths.
                const auto [at, fresh] = home.emplace(kind + ' ' + name, d.path);
                EXPECT_TRUE(fresh || at->second == d.path)
                    << kind << ' ' << name << " is made in " << at->second << " and in " << d.path;
            }
        }
    }
}

// A throwaway db folder: definitions/ files and a definitions.list.
struct Folder {
    // Every Folder in the process uses the same pid-named path, so only one may exist at a time;
    // the constructor clears anything a previous run left there.
    Folder() {
        root = fs::temp_directory_path() / ("pomini-defs-" + std::to_string(::getpid()));
        fs::remove_all(root);
    }
    ~Folder() { fs::remove_all(root); }
    // Creates the parent directories as needed and overwrites any earlier file at that path.
    void write(const std::string& path, const std::string& text) const {
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / path, std::ios::binary) << text;
    }
    fs::path root;
};

std::vector<std::string> names(const std::vector<pomini::db::Migration>& list) {
    std::vector<std::string> out;
    for (const auto& m : list) out.push_back(m.name);
    return out;
}

// Common's schema files merge into the database's by number (001, common's 002, 003); definitions
// keep list order, not name order, with common's list first. List lines drop blanks, text after
// '#', and surrounding spaces; notes.txt, not a .sql file, is neither loaded nor refused.
TEST(DefinitionFiles, LoadedInListOrderCommonFirst) {
    const Folder f;
    f.write("common/schema/002_shared.sql", "select 1;");
    f.write("common/definitions/b_shared.sql", "select 'b';");
    f.write("common/definitions/a_shared.sql", "select 'a';");
    f.write("common/definitions.list", "b_shared.sql\n# a comment line\n\n  a_shared.sql  # why\n");
    f.write("member/schema/001_tables.sql", "select 1;");
    f.write("member/schema/003_more.sql", "select 3;");
    f.write("member/definitions/z_own.sql", "select 'z';");
    f.write("member/definitions/m_own.sql", "select 'm';");
    f.write("member/definitions.list", "z_own.sql\nm_own.sql\n");
    f.write("member/definitions/notes.txt", "not a definition");
    const auto files = loadDatabaseFiles(f.root, "member");
    EXPECT_EQ(names(files.schema),
              (std::vector<std::string>{"001_tables.sql", "002_shared.sql", "003_more.sql"}));
    EXPECT_EQ(names(files.definitions),
              (std::vector<std::string>{"b_shared.sql", "a_shared.sql", "z_own.sql", "m_own.sql"}));
    // Paths are relative to the folder root given, and sql is the file's text unchanged.
    EXPECT_EQ(files.definitions[2].path, "member/definitions/z_own.sql");
    EXPECT_EQ(files.definitions[2].sql, "select 'z';");
    EXPECT_EQ(files.schema[1].path, "common/schema/002_shared.sql");
}

TEST(DefinitionFiles, ListAndFolderMustAgree) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> files;  // under member/
        const char* error;                         // part of the message
    } cases[] = {
        {"a file left out of the list",
         {{"definitions/a.sql", "x"}, {"definitions/b.sql", "x"}, {"definitions.list", "a.sql\n"}},
         "not in member/definitions.list: member/definitions/b.sql"},
        {"a list line without its file",
         {{"definitions/a.sql", "x"}, {"definitions.list", "a.sql\ngone.sql\n"}},
         "member/definitions.list line 2: gone.sql is not in member/definitions/"},
        {"a name listed twice",
         {{"definitions/a.sql", "x"}, {"definitions.list", "a.sql\na.sql\n"}},
         "line 2: a.sql is listed twice"},
        {"a path instead of a name",
         {{"definitions/a.sql", "x"}, {"definitions.list", "../a.sql\n"}},
         "not a definition file name: ../a.sql"},
        {"files but no list", {{"definitions/a.sql", "x"}}, "there is no member/definitions.list"},
    };
    // Each case fills member/ in a fresh Folder; loading must throw runtime_error whose message
    // contains the case's fragment, and "loaded" flags a case that loaded instead.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Folder f;
        for (const auto& [path, text] : c.files) f.write("member/" + path, text);
        try {
            loadDefinitions(f.root / "member");
            ADD_FAILURE() << "loaded";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
    // Neither list nor folder: a database without rules.
    const Folder none;
    // The face folder has neither definitions.list nor definitions/, and that yields an empty list
    // rather than an error.
    fs::create_directories(none.root / "face");
    EXPECT_TRUE(loadDefinitions(none.root / "face").empty());
}

// The two same.sql files have identical text, yet one name in common and in term is still refused
// when term is loaded.
TEST(DefinitionFiles, OneNameInCommonAndADatabaseIsRefused) {
    const Folder f;
    for (const char* folder : {"common", "term"}) {
        f.write(std::string(folder) + "/schema/001_" + folder + ".sql", "select 1;");
        f.write(std::string(folder) + "/definitions/same.sql", "select 1;");
        f.write(std::string(folder) + "/definitions.list", "same.sql\n");
    }
    EXPECT_THROW(loadDatabaseFiles(f.root, "term"), std::runtime_error);
}

}  // namespace

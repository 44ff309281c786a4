#pragma once
// Database set-up from the files under db/: per database a folder of numbered
// schema files (tables, columns, indexes, seed rows, grants), applied once each
// and recorded in schema_migrations, and a folder of definitions (functions,
// trigger sets, policy sets), each applied again whenever its text changes and
// recorded in schema_definitions. db/common/ holds what every database shares.
//
//   db/<folder>/schema/NNN_name.sql      history: never edited once released
//   db/<folder>/definitions/<name>.sql   the living body of one rule
//   db/<folder>/definitions.list         the order the definitions are applied in
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/connection.h"

namespace pomini::db {

struct Migration {
    std::string name;  // file name, e.g. "001_tables.sql"; what is recorded
    std::string sql;
    std::string path;  // where it lives under the migrations root, e.g.
                       // "member/schema/001_tables.sql" (messages, status)
};

// The NNN_*.sql files of a folder in name order. Throws when the folder is missing.
std::vector<Migration> loadMigrations(const std::filesystem::path& dir);

// The definitions of `dir` (a database's folder, e.g. db/member) in the order of
// dir/definitions.list: one file name a line, '#' starts a comment. Throws when a
// listed file is missing, a file of dir/definitions/ is not listed or a name is
// listed twice. Neither the list nor the folder: no definitions.
std::vector<Migration> loadDefinitions(const std::filesystem::path& dir);

// Everything one database is made of: its own schema files together with those
// of root/common in name order, and the definitions of root/common followed by
// its own.
struct DatabaseFiles {
    std::vector<Migration> schema;
    std::vector<Migration> definitions;
};
DatabaseFiles loadDatabaseFiles(const std::filesystem::path& root, const std::string& folder);

struct MigrateResult {
    std::vector<std::string> applied;      // schema files applied by this run
    std::vector<std::string> definitions;  // definitions applied by this run
    // Installed by an earlier version (schema files recorded, definitions never
    // recorded): its recorded files were taken as the schema files of the same
    // names, and every definition was applied.
    bool baselined = false;
};

// An applied schema file is history: its checksum (SHA-256 of the exact bytes,
// comments included) is recorded, and a file whose bytes differ from what was
// applied stops the run before anything is applied.
struct ChangedMigrations : std::runtime_error {
    explicit ChangedMigrations(std::vector<std::string> files);
    std::vector<std::string> files;  // "database: file" or "file"
};

// The recorded schema files of `conn`'s database whose text differs from
// `files`; empty when none, when nothing has been applied yet, or when the
// database was installed by an earlier version (any recorded text is accepted
// then). Throws std::runtime_error when such a database has recorded a file
// that has no schema file of the same name.
std::vector<std::string> changedMigrations(Connection& conn, const DatabaseFiles& files);

// In one transaction, under an advisory lock: takes over a database installed by
// an earlier version (see MigrateResult::baselined), applies the schema files not
// yet recorded in name order, then each definition whose checksum differs from
// the recorded one in list order, then puts any new member-keyed table under the
// tenant policies. Running it again is a no-op. Throws ChangedMigrations, having
// applied nothing, when an applied schema file changed.
MigrateResult applyMigrations(Connection& conn, const DatabaseFiles& files);

// What the four databases are called and where their files live.
struct DatabaseSet {
    std::string name;    // e.g. "pomini_member"
    std::string folder;  // e.g. "member" (under the migrations root)
};
const std::vector<DatabaseSet>& databases();

struct ClusterOptions {
    std::string adminDsn;  // superuser / owner connection
    std::string secret;    // server secret (empty: leave login passwords alone)
    std::filesystem::path migrationsRoot;
    std::string linkHost;  // host of the database links (default: the admin's)
    std::string linkPort;  // port of the database links (default: the admin's)
};

struct ClusterReport {
    std::vector<std::pair<std::string, MigrateResult>> databases;
};

// Checks every existing database for changed schema files first
// (ChangedMigrations, nothing applied anywhere), then creates missing databases,
// migrates all four, gives pomini_server and pomini_anon their derived login
// passwords and points the links at the cluster.
ClusterReport migrateCluster(const ClusterOptions& options);

// Drops the four databases and every member role, then migrates from scratch.
ClusterReport resetCluster(const ClusterOptions& options);

// Where each database stands against the files: what migrate would do.
enum class SchemaState { Applied, Pending, Changed };
enum class DefinitionState { Current, Reapply, New };
const char* stateName(SchemaState state);      // "applied", "pending", "changed"
const char* stateName(DefinitionState state);  // "current", "will re-apply", "new"

struct DatabaseStatus {
    std::string name;
    bool exists = false;
    bool earlier = false;  // installed by an earlier version (see MigrateResult::baselined)
    std::vector<std::pair<std::string, SchemaState>> schema;           // path, state
    std::vector<std::pair<std::string, DefinitionState>> definitions;  // path, state
};
std::vector<DatabaseStatus> clusterStatus(const ClusterOptions& options);

}  // namespace pomini::db

namespace pomini::db {

// Replaces the resident-number key (10 digits) of the member database. Refused
// while encrypted numbers exist, unless force: they would no longer decrypt.
void setResidentNumberKey(const std::string& adminDsn, const std::string& key, bool force);

}  // namespace pomini::db

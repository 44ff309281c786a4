#pragma once
// Schema migrations and cluster set-up: numbered SQL files per database, applied
// once each and recorded in schema_migrations.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/connection.h"

namespace pomini::db {

struct Migration {
    std::string name;  // file name, e.g. "001_tables.sql"
    std::string sql;
};

// The NNN_*.sql files of a folder in name order. Throws when the folder is missing.
std::vector<Migration> loadMigrations(const std::filesystem::path& dir);
// The migrations of one database: its own folder under `root` together with the
// files of `root/common` that every database shares, in name order.
std::vector<Migration> loadDatabaseMigrations(const std::filesystem::path& root,
                                              const std::string& folder);

struct MigrateResult {
    std::vector<std::string> applied;  // files applied by this run
};

// An applied migration is history: its checksum (SHA-256 of the exact bytes,
// comments included) is recorded, and a file whose bytes differ from what was
// applied stops the run before anything is applied.
struct ChangedMigrations : std::runtime_error {
    explicit ChangedMigrations(std::vector<std::string> files);
    std::vector<std::string> files;  // "database: file" or "file"
};

// The recorded files of `conn`'s database whose text differs from `migrations`;
// empty when none (or when nothing has been applied yet).
std::vector<std::string> changedMigrations(Connection& conn,
                                           const std::vector<Migration>& migrations);

// Applies the files not yet recorded, each in its own transaction, then puts any
// new member-keyed table under the tenant policies. Running it again is a no-op.
// Throws ChangedMigrations, having applied nothing, when an applied file changed.
MigrateResult applyMigrations(Connection& conn, const std::vector<Migration>& migrations);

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

// Checks every existing database for changed files first (ChangedMigrations,
// nothing applied anywhere), then creates missing databases, migrates all four, gives pomini_server
// and pomini_anon their derived login passwords and points the links at the cluster.
ClusterReport migrateCluster(const ClusterOptions& options);

// Drops the four databases and every member role, then migrates from scratch.
ClusterReport resetCluster(const ClusterOptions& options);

}  // namespace pomini::db

namespace pomini::db {

// Replaces the resident-number key (10 digits) of the member database. Refused
// while encrypted numbers exist, unless force: they would no longer decrypt.
void setResidentNumberKey(const std::string& adminDsn, const std::string& key, bool force);

}  // namespace pomini::db

/*
 * Loads migration and definition SQL files from disk, compares them with what each database has
 * recorded, and applies them. Schema files run once each and are recorded by SHA-256 checksum in
 * schema_migrations; an applied file whose text has changed stops the run. Definition files come
 * from an ordered list, are re-run whenever their checksum differs, and are recorded in
 * schema_definitions. migrateCluster reads every database's files, checks for changes, creates
 * missing databases, applies each database in a retrying transaction, then sets link servers, user
 * mappings and service role passwords. resetCluster drops everything first; clusterStatus only
 * reports.
 */
#include "db/migrate.h"

#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "db/roles.h"

namespace pomini::db {

namespace {

// Lowercase hex SHA-256 of the text; this is the checksum both record tables store and compare, so
// any byte change in a file, line endings included, changes it.
std::string sha256Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(text.data(), text.size(), digest, &len, EVP_sha256(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        // High nibble first, so each digest byte becomes two hex characters.
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 0x0f];
    }
    return out;
}

// Serialises concurrent migrate runs on one database (a transaction lock: it
// ends with the run's transaction).
constexpr const char* kLockKey = "7093117";

// Chooses set when the server already has the option and add when it lacks it, since alter server
// rejects add for an existing option and set for a missing one.
std::string linkOptionSql(Connection& conn, const std::string& server, const std::string& key,
                          const std::string& value) {
    auto res = conn.exec(
        "select exists (select from pg_foreign_server s, unnest(coalesce(s.srvoptions, '{}')) o "
        "where s.srvname = $1 and o like $2 || '=%')",
        {server, key});
    // The exists query always returns a single row holding t or f.
    const bool present = res.text(0, 0) == "t";
    return "alter server " + quoteIdent(server) + " options (" + (present ? "set " : "add ") + key +
           " " + quoteLiteral(value) + ")";
}

void configureLinks(Connection& conn, const ClusterOptions& options, Connection& admin) {
    // An explicit link host or port wins, otherwise the admin connection's own is used; an empty
    // result leaves that option untouched below.
    const std::string host = !options.linkHost.empty()
                                 ? options.linkHost
                                 : (PQhost(admin.native()) ? PQhost(admin.native()) : "");
    const std::string port = !options.linkPort.empty()
                                 ? options.linkPort
                                 : (PQport(admin.native()) ? PQport(admin.native()) : "");
    // Underscores are escaped so like matches a literal underscore after each prefix rather than
    // any character.
    auto servers = conn.exec(
        "select srvname from pg_foreign_server where srvname like 'pomini\\_%' "
        "or srvname like 'link\\_%'");
    for (int r = 0; r < servers.rows(); ++r) {
        const std::string server = servers.text(r, 0);
        if (!host.empty()) conn.exec(linkOptionSql(conn, server, "host", host));
        if (!port.empty()) conn.exec(linkOptionSql(conn, server, "port", port));
    }
}

// The member database's postgres_fdw servers log in as the link role, with
// the mapping of the owner of the views that use them (the schema pomini_link).
void mapRowLinks(Connection& conn, const std::string& secret) {
    auto servers = conn.exec(
        "select srvname from pg_foreign_server s join pg_foreign_data_wrapper w "
        "on w.oid = s.srvfdw where w.fdwname = 'postgres_fdw' "
        "and s.srvname like 'link\\_%'");
    auto owner = conn.exec(
        "select pg_get_userbyid(nspowner) from pg_namespace where nspname = 'pomini_link'");
    // Without link servers or the pomini_link schema there is nothing to map.
    if (servers.rows() == 0 || owner.rows() == 0) return;
    const std::string user = quoteIdent(owner.text(0, 0));
    const std::string password = rolePassword(secret, kLinkRole);
    for (int r = 0; r < servers.rows(); ++r) {
        const std::string server = quoteIdent(servers.text(r, 0));
        // The mapping is dropped and recreated so its password follows the current secret on every
        // run.
        conn.exec("drop user mapping if exists for " + user + " server " + server);
        conn.exec("create user mapping for " + user + " server " + server + " options (user " +
                  quoteLiteral(kLinkRole) + ", password " + quoteLiteral(password) + ")");
    }
}

void setServiceLogins(Connection& admin, const std::string& secret) {
    for (const char* role : {kServerRole, kAnonRole, kLinkRole}) {
        const std::string password = rolePassword(secret, role);
        // libpq hashes the password on the client with the server's configured method, so only the
        // verifier appears in the statement text.
        char* verifier = PQencryptPasswordConn(admin.native(), password.c_str(), role, nullptr);
        if (!verifier) throw DbError("XX000", "password could not be encrypted");
        const std::string stored = verifier;
        PQfreemem(verifier);
        admin.exec("alter role " + quoteIdent(role) + " login password " + quoteLiteral(stored));
    }
}

bool hasTable(Connection& conn, const char* name) {
    // to_regclass yields null for a missing name instead of raising an error, so the check cannot
    // abort the surrounding transaction.
    return conn.exec("select to_regclass($1) is not null", {name}).text(0, 0) == "t";
}

std::string joinNames(const std::vector<std::string>& files) {
    std::string out;
    for (const auto& f : files) out += (out.empty() ? "" : ", ") + f;
    return out;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The last `parts` components of a folder ("member/schema"), for messages.
std::string label(const std::filesystem::path& dir, int parts) {
    auto d = dir.lexically_normal();
    // A trailing slash leaves an empty filename, so the parent is used instead.
    if (d.filename().empty()) d = d.parent_path();
    std::string out;
    // Walks upward prepending names: for migrations/member/schema with parts 2 the result is
    // member/schema.
    for (int i = 0; i < parts && !d.filename().empty(); ++i, d = d.parent_path())
        out = d.filename().string() + (out.empty() ? "" : "/" + out);
    return out;
}

std::map<std::string, std::string> recordedSums(Connection& conn, const char* table) {
    std::map<std::string, std::string> sums;
    // The table name is pasted into the SQL; every caller in this file passes one of the two
    // record table names.
    auto rows = conn.exec(std::string("select name, checksum from ") + table);
    for (int r = 0; r < rows.rows(); ++r) sums[rows.text(r, 0)] = rows.text(r, 1);
    return sums;
}

// A database with schema_migrations but without schema_definitions was set up by
// an earlier version, whose files held tables and rules together.
bool installedEarlier(Connection& conn) {
    return hasTable(conn, "schema_migrations") && !hasTable(conn, "schema_definitions");
}

// Every file an earlier version recorded must have a schema file of its name.
void checkEarlierNames(Connection& conn, const DatabaseFiles& files) {
    std::vector<std::string> unknown;
    // Checksums are not compared here, only whether each recorded name still has a schema file.
    for (const auto& [name, sum] : recordedSums(conn, "schema_migrations")) {
        (void)sum;
        if (std::none_of(files.schema.begin(), files.schema.end(),
                         [&](const Migration& m) { return m.name == name; }))
            unknown.push_back(name);
    }
    if (!unknown.empty())
        throw std::runtime_error(conn.database() +
                                 " was set up by an earlier version and has applied files "
                                 "that have no schema file of the same name: " +
                                 joinNames(unknown));
}

void rethrowNamed(const DbError& e, const Migration& m) {
    // Keeps the SQLSTATE so the retry check still sees deadlocks and lock timeouts, and prefixes
    // the file path to the message.
    throw DbError(e.sqlstate(), m.path + ": " + e.message());
}

}  // namespace

ChangedMigrations::ChangedMigrations(std::vector<std::string> changed)
    : std::runtime_error("applied migrations have changed since: " + joinNames(changed)),
      files(std::move(changed)) {}

std::vector<std::string> changedMigrations(Connection& conn, const DatabaseFiles& files) {
    std::vector<std::string> out;
    // A database never migrated has nothing to compare, so nothing counts as changed.
    if (!hasTable(conn, "schema_migrations")) return out;
    // An earlier-version database has its checksums replaced during the run, so only its names are
    // checked and none is reported changed.
    if (installedEarlier(conn)) {
        checkEarlierNames(conn, files);
        return out;
    }
    const auto sums = recordedSums(conn, "schema_migrations");
    for (const auto& m : files.schema) {
        const auto it = sums.find(m.name);
        // Only recorded files can be changed; unrecorded ones are pending, and recorded names
        // without a file are not reported.
        if (it != sums.end() && it->second != sha256Hex(m.sql)) out.push_back(m.name);
    }
    return out;
}

std::vector<Migration> loadMigrations(const std::filesystem::path& dir) {
    if (!std::filesystem::is_directory(dir))
        throw std::runtime_error("migration folder not found: " + dir.string());
    // Names must be three digits, an underscore, letters, digits or underscores, then .sql, such
    // as 012_site_photos.sql; any other entry is skipped without error.
    static const std::regex pattern(R"(^[0-9]{3}_[A-Za-z0-9_]+\.sql$)");
    const std::string where = label(dir, 2);
    std::vector<Migration> out;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || !std::regex_match(name, pattern)) continue;
        out.push_back({name, readFile(entry.path()), where + "/" + name});
    }
    // Sorting by name makes the three-digit prefix the apply order, since directory iteration
    // order is unspecified.
    std::sort(out.begin(), out.end(),
              [](const Migration& a, const Migration& b) { return a.name < b.name; });
    return out;
}

std::vector<Migration> loadDefinitions(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    const fs::path list = dir / "definitions.list";
    const fs::path folder = dir / "definitions";
    const std::string where = label(dir, 1);
    std::set<std::string> present;
    if (fs::is_directory(folder)) {
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file() && entry.path().extension() == ".sql")
                present.insert(entry.path().filename().string());
    }
    // With no list file, an absent or empty definitions folder means no definitions, but a folder
    // holding .sql files is an error.
    if (!fs::exists(list)) {
        if (!present.empty())
            throw std::runtime_error(where + "/definitions/ has files but there is no " + where +
                                     "/definitions.list");
        return {};
    }
    static const std::regex pattern(R"(^[A-Za-z0-9_][A-Za-z0-9_.-]*\.sql$)");
    std::istringstream lines(readFile(list));
    std::string line;
    std::vector<Migration> out;
    std::set<std::string> listed;
    for (int number = 1; std::getline(lines, line); ++number) {
        // Text after # is a comment; blank or comment-only lines are skipped.
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos) continue;
        // Leading and trailing spaces, tabs and carriage returns are trimmed, so "  a.sql  # note"
        // yields a.sql.
        const std::string name = line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
        const std::string at = where + "/definitions.list line " + std::to_string(number);
        if (!std::regex_match(name, pattern))
            throw std::runtime_error(at + ": not a definition file name: " + name);
        // A name listed twice is an error rather than a second run.
        if (!listed.insert(name).second)
            throw std::runtime_error(at + ": " + name + " is listed twice");
        if (!present.count(name))
            throw std::runtime_error(at + ": " + name + " is not in " + where + "/definitions/");
        // Definitions keep list order, which is the order they are applied in.
        out.push_back({name, readFile(folder / name), where + "/definitions/" + name});
    }
    std::vector<std::string> unlisted;
    // Every .sql file in the folder must appear in the list, so none is left out unnoticed.
    for (const auto& name : present)
        if (!listed.count(name)) unlisted.push_back(where + "/definitions/" + name);
    if (!unlisted.empty())
        throw std::runtime_error("not in " + where + "/definitions.list: " + joinNames(unlisted));
    return out;
}

DatabaseFiles loadDatabaseFiles(const std::filesystem::path& root, const std::string& folder) {
    DatabaseFiles out;
    out.schema = loadMigrations(root / folder / "schema");
    const auto common = root / "common";
    if (std::filesystem::is_directory(common)) {
        // Common schema files merge with the database's own and are sorted together, so their
        // numbers interleave; a name present in both folders is an error.
        auto shared = loadMigrations(common / "schema");
        for (const auto& m : shared) {
            if (std::any_of(out.schema.begin(), out.schema.end(),
                            [&](const Migration& own) { return own.name == m.name; }))
                throw std::runtime_error("schema file " + m.name + " is in " + folder +
                                         " and in common");
        }
        out.schema.insert(out.schema.end(), shared.begin(), shared.end());
        std::sort(out.schema.begin(), out.schema.end(),
                  [](const Migration& a, const Migration& b) { return a.name < b.name; });
        // Common definitions come first, then the database's own in their list order.
        out.definitions = loadDefinitions(common);
    }
    for (auto& d : loadDefinitions(root / folder)) {
        // A definition name may appear in only one of common and the database folder.
        if (std::any_of(out.definitions.begin(), out.definitions.end(),
                        [&](const Migration& shared) { return shared.name == d.name; }))
            throw std::runtime_error("definition " + d.name + " is in " + folder +
                                     " and in common");
        out.definitions.push_back(std::move(d));
    }
    return out;
}

namespace {

MigrateResult applyOnce(Connection& conn, const DatabaseFiles& files) {
    MigrateResult result;
    // Everything below runs in one transaction, so a failure leaves no file applied without its
    // record.
    Transaction tx(conn);
    // The advisory lock comes first, so a concurrent run waits here before reading any records.
    conn.exec(std::string("select pg_advisory_xact_lock(") + kLockKey + ")");
    // The run yields to the work of a database in use: it is the one that
    // gives up when it meets a deadlock (it looks for one sooner than any
    // session), and it does not wait long for a table's lock, since a session
    // holding one may itself wait on another database (a link's transaction
    // ends with its caller's) where no deadlock check sees both. It then
    // starts again (applyMigrations).
    conn.exec("set local deadlock_timeout = '100ms'");
    conn.exec("set local lock_timeout = '3s'");
    // Tested before the tables are created, since creating schema_definitions below would hide the
    // earlier-version state.
    const bool earlier = installedEarlier(conn);
    if (earlier) checkEarlierNames(conn, files);
    conn.exec(
        "create table if not exists schema_migrations ("
        "name text primary key, checksum text not null, "
        "applied_at timestamptz not null default now())");
    // The record tables are kept from ordinary roles through public.
    conn.exec("revoke all on schema_migrations from public");
    if (earlier) {
        // The earlier version's files held tables and rules together, and some
        // were installed in more than one form: whatever was recorded stands
        // for the schema file of that name now. The rules come from the
        // definitions below, all applied once.
        for (const auto& m : files.schema)
            conn.exec("update schema_migrations set checksum = $2 where name = $1",
                      {m.name, sha256Hex(m.sql)});
        // The update touches only names already recorded; schema files with no record remain
        // pending and run below.
        result.baselined = true;
    }
    conn.exec(
        "create table if not exists schema_definitions ("
        "name text primary key, checksum text not null, "
        "applied_at timestamptz not null default now())");
    conn.exec("revoke all on schema_definitions from public");
    // After the baseline, an earlier-version database shows no changes; otherwise any recorded
    // file whose text differs aborts the whole run.
    if (auto changed = changedMigrations(conn, files); !changed.empty())
        throw ChangedMigrations(std::move(changed));

    // Schema files run in sorted name order, each recorded right after it succeeds.
    const auto applied = recordedSums(conn, "schema_migrations");
    for (const auto& m : files.schema) {
        if (applied.count(m.name)) continue;
        try {
            // execScript lets one file hold several statements.
            conn.execScript(m.sql);
        } catch (const DbError& e) {
            rethrowNamed(e, m);
        }
        conn.exec("insert into schema_migrations (name, checksum) values ($1, $2)",
                  {m.name, sha256Hex(m.sql)});
        result.applied.push_back(m.name);
    }

    auto defined = recordedSums(conn, "schema_definitions");
    for (const auto& d : files.definitions) {
        const std::string sum = sha256Hex(d.sql);
        const auto it = defined.find(d.name);
        // Each recorded name met is removed from defined, so what remains afterwards are records
        // whose files left the list; an unchanged definition is skipped.
        if (it != defined.end()) {
            const bool same = it->second == sum;
            defined.erase(it);
            if (same) continue;
        }
        try {
            conn.execScript(d.sql);
        } catch (const DbError& e) {
            rethrowNamed(e, d);
        }
        // The upsert covers both a new definition and a changed one being re-applied, refreshing
        // applied_at.
        conn.exec(
            "insert into schema_definitions (name, checksum) values ($1, $2) "
            "on conflict (name) do update set checksum = excluded.checksum, applied_at = now()",
            {d.name, sum});
        result.definitions.push_back(d.name);
    }
    // A definition taken off the list leaves its object to a schema file that
    // drops it; its record goes, so that listing it again applies it again.
    for (const auto& [name, sum] : defined) {
        (void)sum;
        conn.exec("delete from schema_definitions where name = $1", {name});
    }

    auto secure =
        conn.exec("select exists (select from pg_proc where proname = 'pomini_secure_tables')");
    // If the schema defines pomini_secure_tables, it runs after every file, inside the same
    // transaction.
    if (secure.text(0, 0) == "t") conn.exec("select pomini_secure_tables()");
    tx.commit();
    return result;
}

}  // namespace

MigrateResult applyMigrations(Connection& conn, const DatabaseFiles& files) {
    // The run locks every member-keyed table in turn (its policies), so on a
    // database in use it can meet a transaction that locks two of them in the
    // other order, or one that holds a table while it waits on a link. The
    // run then gives up (deadlock, or a lock not had in time); being one
    // transaction, it left nothing behind and starts again.
    for (int attempt = 1;; ++attempt) {
        try {
            return applyOnce(conn, files);
        } catch (const DbError& e) {
            // Only deadlock (40P01) and lock timeout (55P03) are retried, up to 10 attempts; the
            // pause grows by 100 ms each time, 4.5 s in all over nine retries.
            if ((e.sqlstate() != "40P01" && e.sqlstate() != "55P03") || attempt == 10) throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(100 * attempt));
        }
    }
}

const std::vector<DatabaseSet>& databases() {
    // Base first: it creates the cluster-wide roles the others grant to.
    static const std::vector<DatabaseSet> list = {
        {kBaseDb, "base"}, {kMemberDb, "member"}, {kTermDb, "term"}, {kFaceDb, "face"}};
    return list;
}

ClusterReport migrateCluster(const ClusterOptions& options) {
    // Every database's files are read (and their lists checked) before anything
    // is applied anywhere.
    std::vector<DatabaseFiles> files;
    // A missing folder, bad name or list error stops the run here, before any database is touched.
    for (const auto& db : databases())
        files.push_back(loadDatabaseFiles(options.migrationsRoot, db.folder));
    Connection admin(options.adminDsn);
    std::vector<std::string> changed;
    // Existing databases are checked first and every changed file is collected, so one error lists
    // them across the cluster before anything is created or applied.
    for (std::size_t i = 0; i < databases().size(); ++i) {
        const auto& db = databases()[i];
        auto exists = admin.exec("select 1 from pg_database where datname = $1", {db.name});
        if (exists.rows() == 0) continue;
        // The dbname override points the admin DSN at each cluster database in turn.
        Connection conn(options.adminDsn, {{"dbname", db.name}});
        for (const auto& f : changedMigrations(conn, files[i]))
            changed.push_back(db.name + ": " + f);
    }
    if (!changed.empty()) throw ChangedMigrations(std::move(changed));
    for (const auto& db : databases()) {
        auto exists = admin.exec("select 1 from pg_database where datname = $1", {db.name});
        // template0 with UTF8 gives a fresh database, whatever template1 holds or uses as its
        // encoding.
        if (exists.rows() == 0)
            admin.exec("create database " + quoteIdent(db.name) +
                       " encoding 'UTF8' template template0");
    }
    ClusterReport report;
    for (std::size_t i = 0; i < databases().size(); ++i) {
        const auto& db = databases()[i];
        // Databases are migrated in list order; each one's links and mappings are set on the same
        // connection after its transaction commits.
        Connection conn(options.adminDsn, {{"dbname", db.name}});
        report.databases.emplace_back(db.name, applyMigrations(conn, files[i]));
        configureLinks(conn, options, admin);
        if (!options.secret.empty()) mapRowLinks(conn, options.secret);
    }
    // Service role passwords are set once, after every database, and only when a secret is given.
    if (!options.secret.empty()) setServiceLogins(admin, options.secret);
    return report;
}

ClusterReport resetCluster(const ClusterOptions& options) {
    {
        Connection admin(options.adminDsn);
        for (const auto& db : databases()) {
            // The admin session cannot drop the database it is connected to, so that name is
            // refused.
            if (admin.database() == db.name)
                throw std::runtime_error("connect the admin DSN to another database than " +
                                         db.name);
            // with (force) ends other sessions on the database before dropping it.
            admin.exec("drop database if exists " + quoteIdent(db.name) + " with (force)");
        }
        // Member roles are the members of kMemberGroup whose names start with m_; they are dropped
        // before the group and service roles.
        auto roles = admin.exec(
            "select r.rolname from pg_roles r join pg_auth_members am on am.member = r.oid "
            "join pg_roles g on g.oid = am.roleid where g.rolname = $1 and r.rolname like 'm\\_%' "
            "order by 1",
            {kMemberGroup});
        for (int i = 0; i < roles.rows(); ++i)
            admin.exec("drop role " + quoteIdent(roles.text(i, 0)));
        for (const char* role : {kMemberGroup, kAnonRole, kServerRole, kLinkRole})
            admin.exec("drop role if exists " + quoteIdent(role));
    }
    // The block has closed the admin connection before migrateCluster opens its own.
    return migrateCluster(options);
}

const char* stateName(SchemaState state) {
    // A value outside the enum falls through to "?".
    switch (state) {
        case SchemaState::Applied:
            return "applied";
        case SchemaState::Pending:
            return "pending";
        case SchemaState::Changed:
            return "changed";
    }
    return "?";
}

const char* stateName(DefinitionState state) {
    switch (state) {
        case DefinitionState::Current:
            return "current";
        case DefinitionState::Reapply:
            return "will re-apply";
        case DefinitionState::New:
            return "new";
    }
    return "?";
}

std::vector<DatabaseStatus> clusterStatus(const ClusterOptions& options) {
    Connection admin(options.adminDsn);
    std::vector<DatabaseStatus> out;
    for (const auto& db : databases()) {
        // Files are loaded per database here, so a bad list makes the status report fail too.
        const auto files = loadDatabaseFiles(options.migrationsRoot, db.folder);
        DatabaseStatus status;
        status.name = db.name;
        status.exists =
            admin.exec("select 1 from pg_database where datname = $1", {db.name}).rows() > 0;
        std::map<std::string, std::string> applied, defined;
        if (status.exists) {
            Connection conn(options.adminDsn, {{"dbname", db.name}});
            if (hasTable(conn, "schema_migrations"))
                applied = recordedSums(conn, "schema_migrations");
            if (hasTable(conn, "schema_definitions"))
                defined = recordedSums(conn, "schema_definitions");
            else
                status.earlier = hasTable(conn, "schema_migrations");
        }
        for (const auto& m : files.schema) {
            const auto it = applied.find(m.name);
            // In an earlier-version database any recorded file counts as applied, matching the
            // baseline a run would perform.
            const auto state = it == applied.end() ? SchemaState::Pending
                               : status.earlier || it->second == sha256Hex(m.sql)
                                   ? SchemaState::Applied
                                   : SchemaState::Changed;
            status.schema.emplace_back(m.path, state);
        }
        for (const auto& d : files.definitions) {
            const auto it = defined.find(d.name);
            // New when unrecorded, Current when checksums match, otherwise the definition would
            // run again.
            const auto state = it == defined.end()              ? DefinitionState::New
                               : it->second == sha256Hex(d.sql) ? DefinitionState::Current
                                                                : DefinitionState::Reapply;
            status.definitions.emplace_back(d.path, state);
        }
        out.push_back(std::move(status));
    }
    return out;
}

}  // namespace pomini::db

namespace pomini::db {

void setResidentNumberKey(const std::string& adminDsn, const std::string& key, bool force) {
    // 10 digits: the shared key of numbers written elsewhere; 16 characters
    // (letters, digits, '-', '_'): a full-length key, one derived per member.
    const bool digits10 =
        key.size() == 10 && key.find_first_not_of("0123456789") == std::string::npos;
    const bool full = key.size() == 16 && key.find_first_not_of(
                                              "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                              "0123456789-_") == std::string::npos;
    // Any other length or character set is rejected before connecting.
    if (!digits10 && !full)
        throw DbError("22023", "the resident-number key must be 10 digits or 16 characters");
    Connection conn(adminDsn, {{"dbname", kMemberDb}});
    Transaction tx(conn);
    // Counts sites holding encrypted numbers: a non-blank ssecno, or a sadminjuno exactly 50
    // characters long once trimmed.
    auto used = conn.exec(
        "select count(*) from site where coalesce(btrim(ssecno), '') <> '' "
        "or length(btrim(coalesce(sadminjuno, ''))) = 50");
    // Without force the key changes only when no such rows exist; the count and the write share
    // one transaction.
    if (!force && used.text(0, 0) != "0")
        throw DbError("55000",
                      used.text(0, 0) + " encrypted numbers exist and would no longer decrypt");
    // The key lives in pomini_key under the name juno, inserted or overwritten.
    conn.exec(
        "insert into pomini_key (name, value) values ('juno', $1) "
        "on conflict (name) do update set value = excluded.value",
        {key});
    tx.commit();
}

}  // namespace pomini::db

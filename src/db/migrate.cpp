#include "db/migrate.h"

#include <openssl/evp.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "db/roles.h"

namespace pomini::db {

namespace {

std::string sha256Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(text.data(), text.size(), digest, &len, EVP_sha256(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 0x0f];
    }
    return out;
}

// Serialises concurrent migrate runs on one database.
constexpr const char* kLockKey = "7093117";

std::string linkOptionSql(Connection& conn, const std::string& server, const std::string& key,
                          const std::string& value) {
    auto res = conn.exec(
        "select exists (select from pg_foreign_server s, unnest(coalesce(s.srvoptions, '{}')) o "
        "where s.srvname = $1 and o like $2 || '=%')",
        {server, key});
    const bool present = res.text(0, 0) == "t";
    return "alter server " + quoteIdent(server) + " options (" + (present ? "set " : "add ") + key +
           " " + quoteLiteral(value) + ")";
}

void configureLinks(Connection& conn, const ClusterOptions& options, Connection& admin) {
    const std::string host = !options.linkHost.empty()
                                 ? options.linkHost
                                 : (PQhost(admin.native()) ? PQhost(admin.native()) : "");
    const std::string port = !options.linkPort.empty()
                                 ? options.linkPort
                                 : (PQport(admin.native()) ? PQport(admin.native()) : "");
    auto servers =
        conn.exec("select srvname from pg_foreign_server where srvname like 'pomini\\_%'");
    for (int r = 0; r < servers.rows(); ++r) {
        const std::string server = servers.text(r, 0);
        if (!host.empty()) conn.exec(linkOptionSql(conn, server, "host", host));
        if (!port.empty()) conn.exec(linkOptionSql(conn, server, "port", port));
    }
}

void setServiceLogins(Connection& admin, const std::string& secret) {
    for (const char* role : {kServerRole, kAnonRole}) {
        const std::string password = rolePassword(secret, role);
        char* verifier = PQencryptPasswordConn(admin.native(), password.c_str(), role, nullptr);
        if (!verifier) throw DbError("XX000", "password could not be encrypted");
        const std::string stored = verifier;
        PQfreemem(verifier);
        admin.exec("alter role " + quoteIdent(role) + " login password " + quoteLiteral(stored));
    }
}

bool hasMigrationTable(Connection& conn) {
    return conn.exec("select to_regclass('schema_migrations') is not null").text(0, 0) == "t";
}

std::string joinNames(const std::vector<std::string>& files) {
    std::string out;
    for (const auto& f : files) out += (out.empty() ? "" : ", ") + f;
    return out;
}

}  // namespace

ChangedMigrations::ChangedMigrations(std::vector<std::string> changed)
    : std::runtime_error("applied migrations have changed since: " + joinNames(changed)),
      files(std::move(changed)) {}

std::vector<std::string> changedMigrations(Connection& conn,
                                           const std::vector<Migration>& migrations) {
    std::vector<std::string> out;
    if (!hasMigrationTable(conn)) return out;
    auto known = conn.exec("select name, checksum from schema_migrations");
    std::map<std::string, std::string> sums;
    for (int r = 0; r < known.rows(); ++r) sums[known.text(r, 0)] = known.text(r, 1);
    for (const auto& m : migrations) {
        const auto it = sums.find(m.name);
        if (it != sums.end() && it->second != sha256Hex(m.sql)) out.push_back(m.name);
    }
    return out;
}

std::vector<Migration> loadMigrations(const std::filesystem::path& dir) {
    if (!std::filesystem::is_directory(dir))
        throw std::runtime_error("migration folder not found: " + dir.string());
    static const std::regex pattern(R"(^[0-9]{3}_[A-Za-z0-9_]+\.sql$)");
    std::vector<Migration> out;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || !std::regex_match(name, pattern)) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        out.push_back({name, text.str()});
    }
    std::sort(out.begin(), out.end(),
              [](const Migration& a, const Migration& b) { return a.name < b.name; });
    return out;
}

std::vector<Migration> loadDatabaseMigrations(const std::filesystem::path& root,
                                              const std::string& folder) {
    auto out = loadMigrations(root / folder);
    const auto common = root / "common";
    if (std::filesystem::is_directory(common)) {
        auto shared = loadMigrations(common);
        for (const auto& m : shared) {
            if (std::any_of(out.begin(), out.end(),
                            [&](const Migration& own) { return own.name == m.name; }))
                throw std::runtime_error("migration " + m.name + " is in " + folder +
                                         " and in common");
        }
        out.insert(out.end(), shared.begin(), shared.end());
        std::sort(out.begin(), out.end(),
                  [](const Migration& a, const Migration& b) { return a.name < b.name; });
    }
    return out;
}

MigrateResult applyMigrations(Connection& conn, const std::vector<Migration>& migrations) {
    MigrateResult result;
    conn.exec(std::string("select pg_advisory_lock(") + kLockKey + ")");
    try {
        conn.exec(
            "create table if not exists schema_migrations ("
            "name text primary key, checksum text not null, "
            "applied_at timestamptz not null default now())");
        conn.exec("revoke all on schema_migrations from public");
        if (auto changed = changedMigrations(conn, migrations); !changed.empty())
            throw ChangedMigrations(std::move(changed));
        for (const auto& m : migrations) {
            const std::string sum = sha256Hex(m.sql);
            auto known = conn.exec("select 1 from schema_migrations where name = $1", {m.name});
            if (known.rows() > 0) continue;
            Transaction tx(conn);
            try {
                conn.execScript(m.sql);
            } catch (const DbError& e) {
                throw DbError(e.sqlstate(), m.name + ": " + e.message());
            }
            conn.exec("insert into schema_migrations (name, checksum) values ($1, $2)",
                      {m.name, sum});
            tx.commit();
            result.applied.push_back(m.name);
        }
        auto secure =
            conn.exec("select exists (select from pg_proc where proname = 'pomini_secure_tables')");
        if (secure.text(0, 0) == "t") conn.exec("select pomini_secure_tables()");
    } catch (...) {
        try {
            conn.exec(std::string("select pg_advisory_unlock(") + kLockKey + ")");
        } catch (...) {
        }
        throw;
    }
    conn.exec(std::string("select pg_advisory_unlock(") + kLockKey + ")");
    return result;
}

const std::vector<DatabaseSet>& databases() {
    // Base first: it creates the cluster-wide roles the others grant to.
    static const std::vector<DatabaseSet> list = {
        {kBaseDb, "base"}, {kMemberDb, "member"}, {kTermDb, "term"}, {kFaceDb, "face"}};
    return list;
}

ClusterReport migrateCluster(const ClusterOptions& options) {
    Connection admin(options.adminDsn);
    std::vector<std::string> changed;
    for (const auto& db : databases()) {
        auto exists = admin.exec("select 1 from pg_database where datname = $1", {db.name});
        if (exists.rows() == 0) continue;
        Connection conn(options.adminDsn, {{"dbname", db.name}});
        for (const auto& f :
             changedMigrations(conn, loadDatabaseMigrations(options.migrationsRoot, db.folder)))
            changed.push_back(db.name + ": " + f);
    }
    if (!changed.empty()) throw ChangedMigrations(std::move(changed));
    for (const auto& db : databases()) {
        auto exists = admin.exec("select 1 from pg_database where datname = $1", {db.name});
        if (exists.rows() == 0)
            admin.exec("create database " + quoteIdent(db.name) +
                       " encoding 'UTF8' template template0");
    }
    ClusterReport report;
    for (const auto& db : databases()) {
        Connection conn(options.adminDsn, {{"dbname", db.name}});
        report.databases.emplace_back(
            db.name,
            applyMigrations(conn, loadDatabaseMigrations(options.migrationsRoot, db.folder)));
        configureLinks(conn, options, admin);
    }
    if (!options.secret.empty()) setServiceLogins(admin, options.secret);
    return report;
}

ClusterReport resetCluster(const ClusterOptions& options) {
    {
        Connection admin(options.adminDsn);
        for (const auto& db : databases()) {
            if (admin.database() == db.name)
                throw std::runtime_error("connect the admin DSN to another database than " +
                                         db.name);
            admin.exec("drop database if exists " + quoteIdent(db.name) + " with (force)");
        }
        auto roles = admin.exec(
            "select r.rolname from pg_roles r join pg_auth_members am on am.member = r.oid "
            "join pg_roles g on g.oid = am.roleid where g.rolname = $1 and r.rolname like 'm\\_%' "
            "order by 1",
            {kMemberGroup});
        for (int i = 0; i < roles.rows(); ++i)
            admin.exec("drop role " + quoteIdent(roles.text(i, 0)));
        for (const char* role : {kMemberGroup, kAnonRole, kServerRole})
            admin.exec("drop role if exists " + quoteIdent(role));
    }
    return migrateCluster(options);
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
    if (!digits10 && !full)
        throw DbError("22023", "the resident-number key must be 10 digits or 16 characters");
    Connection conn(adminDsn, {{"dbname", kMemberDb}});
    Transaction tx(conn);
    auto used = conn.exec(
        "select count(*) from site where coalesce(btrim(ssecno), '') <> '' "
        "or length(btrim(coalesce(sadminjuno, ''))) = 50");
    if (!force && used.text(0, 0) != "0")
        throw DbError("55000",
                      used.text(0, 0) + " encrypted numbers exist and would no longer decrypt");
    conn.exec(
        "insert into pomini_key (name, value) values ('juno', $1) "
        "on conflict (name) do update set value = excluded.value",
        {key});
    tx.commit();
}

}  // namespace pomini::db

#pragma once
// Where the set-up tool and the servers find the admin connection and the secret.
#include <filesystem>
#include <string>

namespace pomini::db {

// Reads the server secret. The file must belong to the current user and be
// readable by nobody else; surrounding white space is dropped.
std::string readSecretFile(const std::filesystem::path& path);

// The same ownership check, any length (e.g. the resident-number key file).
std::string readPrivateFile(const std::filesystem::path& path);

// The explicit value when given, else the environment variable, else empty.
std::string settingOrEnv(const std::string& explicitValue, const char* envName);

inline constexpr const char* kEnvAdminDsn = "POMINI_ADMIN_DSN";
inline constexpr const char* kEnvSecretFile = "POMINI_SECRET_FILE";
inline constexpr const char* kEnvDbDir = "POMINI_DB_DIR";

}  // namespace pomini::db

namespace pomini::db {

struct AdminSettings {
    std::string dsn;              // admin conninfo (dbname replaced per database)
    std::string secret;           // server secret (empty when no file was named)
    std::filesystem::path dbDir;  // root of the db/<database>/ migration folders
};

// --dsn / POMINI_ADMIN_DSN, --secret-file / POMINI_SECRET_FILE, --migrations /
// POMINI_DB_DIR (else the source tree's db folder). Throws when the DSN is
// missing, or when requireSecret and no secret file is named.
AdminSettings resolveAdminSettings(const std::string& dsn, const std::string& secretFile,
                                   const std::string& dbDir, bool requireSecret);

}  // namespace pomini::db

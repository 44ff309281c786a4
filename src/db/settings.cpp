/*
 * Reads secret files only after checking their owner and mode, and resolves the admin settings
 * from the explicit value, then the environment variable, then a built-in default.
 */
#include "db/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace pomini::db {

std::string readPrivateFile(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        throw std::runtime_error("secret file not found: " + path.string());
    // Any group or other permission bit fails the mask 077: mode 0640 is refused, while 0600 and
    // 0400 pass. The owner must also be the effective user.
    if (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
        throw std::runtime_error(
            "secret file must be owned by this user and readable by it only: " + path.string());
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string secret = text.str();
    // Only surrounding spaces, tabs and line breaks are trimmed; a file holding nothing but those
    // yields "".
    const auto first = secret.find_first_not_of(" \t\r\n");
    const auto last = secret.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? "" : secret.substr(first, last - first + 1);
}

std::string readSecretFile(const std::filesystem::path& path) {
    std::string secret = readPrivateFile(path);
    // The length is counted after trimming, so a trailing newline does not count towards the 16
    // characters.
    if (secret.size() < 16) throw std::runtime_error("secret file holds fewer than 16 characters");
    return secret;
}

// An explicit empty string counts as not given and falls through to the environment.
std::string settingOrEnv(const std::string& explicitValue, const char* envName) {
    if (!explicitValue.empty()) return explicitValue;
    const char* env = std::getenv(envName);
    return env ? env : "";
}

}  // namespace pomini::db

namespace pomini::db {

// A secret file that is named is read and checked even when requireSecret is false, so a bad file
// still throws. Without a directory the compile-time POMINI_DEFAULT_DB_DIR is used.
AdminSettings resolveAdminSettings(const std::string& dsn, const std::string& secretFile,
                                   const std::string& dbDir, bool requireSecret) {
    AdminSettings s;
    s.dsn = settingOrEnv(dsn, kEnvAdminDsn);
    if (s.dsn.empty())
        throw std::runtime_error(std::string("no admin connection: give --dsn or set ") +
                                 kEnvAdminDsn);
    const std::string file = settingOrEnv(secretFile, kEnvSecretFile);
    if (!file.empty())
        s.secret = readSecretFile(file);
    else if (requireSecret)
        throw std::runtime_error(std::string("no server secret: give --secret-file or set ") +
                                 kEnvSecretFile);
    const std::string dir = settingOrEnv(dbDir, kEnvDbDir);
    s.dbDir =
        dir.empty() ? std::filesystem::path(POMINI_DEFAULT_DB_DIR) : std::filesystem::path(dir);
    return s;
}

}  // namespace pomini::db

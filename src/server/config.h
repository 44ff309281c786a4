#pragma once
// Settings of one pomini-server process, read from a "key = value" file.
#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace pomini::server {

enum class Role { Base, App };

struct ServerConfig {
    Role role = Role::App;
    std::string listenAddress = "127.0.0.1";
    int port = 8110;  // 0 picks a free port (tests)
    // The server's own administrative login ("pomini_server"); host, port and
    // database of this text are also used for the member and anonymous logins.
    std::string database;
    std::string secretFile;
    std::string secret;  // read from secretFile, never logged

    // Each open client connection holds a thread while it stays open.
    int threads = 64;
    int poolPerMember = 4;
    int poolTotal = 64;
    std::chrono::milliseconds poolWait{5000};
    std::chrono::seconds poolIdle{300};

    size_t maxBodyBytes = 16u << 20;
    long long maxAnswerRows = 100000;
    size_t maxAnswerBytes = 64u << 20;
    std::chrono::milliseconds statementTimeout{30000};
    // Of a token from Authenticate or Renew; clients renew at half of it.
    std::chrono::seconds tokenLifetime{12 * 3600};
    int authFailLimit = 5;
    std::chrono::seconds authFailWindow{300};
    // The host name this server is known by in the directory (member.mserver
    // of members who sign up here).
    std::string signupHost;
    // Sign-ups that reach the database, per address and for the whole server,
    // in a sliding window.
    int signupPerAddress = 3;
    int signupTotal = 30;
    // Sign-up forms refused (nothing created), per address in the same window.
    int signupRefusedPerAddress = 30;
    std::chrono::seconds signupWindow{3600};
    // Named queries before login: connections of the anonymous login, its
    // statement timeout, and calls per address in a sliding window.
    int anonPool = 4;
    std::chrono::milliseconds anonTimeout{3000};
    int anonPerAddress = 120;
    std::chrono::seconds anonWindow{60};
    // Slow clients: the time to send one request (headers and body), and how
    // many connections of one address may be slower than a well-behaved one.
    std::chrono::seconds requestRead{10};
    int slowPerAddress = 8;
};

struct ConfigError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

const char* roleName(Role role);
Role parseRole(const std::string& text);  // "base" | "app"
int defaultPort(Role role);

// Reads the file; `role` decides the default port. Reads the secret file too,
// refusing one that others may read.
ServerConfig loadConfig(const std::string& path, Role role);
ServerConfig parseConfig(const std::string& text, Role role);
std::string readSecretFile(const std::string& path);

}  // namespace pomini::server

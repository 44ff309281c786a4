/*
 * Turns a "key = value" settings text into a ServerConfig and loads the secret it names.
 * parseConfig starts from the struct's defaults and the role's port, then sends each line that is
 * not a comment to the setter its key picks. Each setter converts the value and enforces a
 * minimum, so one bad line stops the parse with a ConfigError. The port ceiling and required
 * settings are checked only after every line has been read, so their place in the file does not
 * matter. loadConfig reads the file, resolves a relative secret path against the file's folder,
 * and then reads the secret.
 */
#include "server/config.h"

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace pomini::server {

namespace {

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Accepts only text that stoll reads to its end. "8x" uses 1 of its 2 characters, and "-1" is
// below a minimum of 0, so both raise a ConfigError. Text that is not a number, or is out of
// range, throws inside stoll and ends up the same way.
long long toNumber(const std::string& key, const std::string& value, long long min) {
    try {
        size_t used = 0;
        const long long n = std::stoll(value, &used);
        if (used == value.size() && n >= min) return n;
    } catch (const std::exception&) {
    }
    throw ConfigError("setting '" + key + "' needs a whole number of at least " +
                      std::to_string(min) + ", not '" + value + "'");
}

}  // namespace

const char* roleName(Role role) { return role == Role::Base ? "base" : "app"; }

Role parseRole(const std::string& text) {
    if (text == "base") return Role::Base;
    if (text == "app") return Role::App;
    throw ConfigError("role must be 'base' or 'app', not '" + text + "'");
}

int defaultPort(Role role) { return role == Role::Base ? 8000 : 8110; }

ServerConfig parseConfig(const std::string& text, Role role) {
    ServerConfig c;
    c.role = role;
    c.port = defaultPort(role);
    using Setter = std::function<void(const std::string&, const std::string&)>;
    // num casts the number to the field's own type. dur instead builds the field's duration from
    // it, so the count is in that field's unit: pool_wait_ms = 500 gives 500 milliseconds, and
    // pool_idle_s = 500 gives 500 seconds.
    auto num = [](auto& field, long long min) {
        return [&field, min](const std::string& k, const std::string& v) {
            field = static_cast<std::remove_reference_t<decltype(field)>>(toNumber(k, v, min));
        };
    };
    auto dur = [](auto& field, long long min) {
        return [&field, min](const std::string& k, const std::string& v) {
            field = std::remove_reference_t<decltype(field)>(toNumber(k, v, min));
        };
    };
    auto str = [](std::string& field) {
        return [&field](const std::string&, const std::string& v) { field = v; };
    };
    // Each setter holds a reference into c, which outlives the map. A key given twice keeps its
    // last value.
    const std::map<std::string, Setter> setters = {
        {"listen", str(c.listenAddress)},
        {"port", num(c.port, 0)},
        {"database", str(c.database)},
        {"secret_file", str(c.secretFile)},
        {"signup_host", str(c.signupHost)},
        {"threads", num(c.threads, 1)},
        {"pool_per_member", num(c.poolPerMember, 1)},
        {"pool_total", num(c.poolTotal, 2)},
        {"pool_wait_ms", dur(c.poolWait, 1)},
        {"pool_idle_s", dur(c.poolIdle, 1)},
        {"max_body_bytes", num(c.maxBodyBytes, 1024)},
        {"max_answer_rows", num(c.maxAnswerRows, 1)},
        {"max_answer_bytes", num(c.maxAnswerBytes, 1024)},
        {"statement_timeout_ms", dur(c.statementTimeout, 1)},
        {"token_lifetime_s", dur(c.tokenLifetime, 1)},
        {"auth_fail_limit", num(c.authFailLimit, 1)},
        {"auth_fail_window_s", dur(c.authFailWindow, 1)},
        {"signup_per_address", num(c.signupPerAddress, 1)},
        {"signup_total", num(c.signupTotal, 1)},
        {"signup_refused_per_address", num(c.signupRefusedPerAddress, 1)},
        {"signup_window_s", dur(c.signupWindow, 1)},
        {"anon_pool", num(c.anonPool, 1)},
        {"anon_timeout_ms", dur(c.anonTimeout, 1)},
        {"anon_per_address", num(c.anonPerAddress, 1)},
        {"anon_window_s", dur(c.anonWindow, 1)},
        {"request_read_s", dur(c.requestRead, 1)},
        {"slow_per_address", num(c.slowPerAddress, 1)},
    };
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        line = trim(line);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos) {
            throw ConfigError("line " + std::to_string(lineNo) + ": expected 'key = value'");
        }
        // A line such as "= 5" reaches the lookup with an empty key and is refused as an unknown
        // setting.
        const std::string key = trim(line.substr(0, eq));
        const std::string value = trim(line.substr(eq + 1));
        const auto it = setters.find(key);
        if (it == setters.end()) {
            throw ConfigError("line " + std::to_string(lineNo) + ": unknown setting '" + key + "'");
        }
        it->second(key, value);
    }
    // The port setter only enforces a minimum of 0, so the upper bound is checked here; 0 itself
    // passes.
    if (c.port > 65535) throw ConfigError("port must be at most 65535");
    if (c.database.empty()) throw ConfigError("setting 'database' is required");
    if (c.secretFile.empty()) throw ConfigError("setting 'secret_file' is required");
    return c;
}

std::string readSecretFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) throw ConfigError("cannot read secret file " + path);
    // Any group or other permission bit refuses the file: mode 0640 leaves 040 here.
    if ((st.st_mode & 077) != 0) {
        throw ConfigError("secret file " + path +
                          " must be readable by its owner only (chmod 600)");
    }
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    std::string secret = trim(ss.str());
    // Surrounding whitespace, such as a trailing newline, is trimmed before the length is counted.
    if (secret.size() < 16)
        throw ConfigError("secret file " + path + " holds fewer than 16 characters");
    return secret;
}

ServerConfig loadConfig(const std::string& path, Role role) {
    std::ifstream f(path);
    if (!f) throw ConfigError("cannot read configuration file " + path);
    std::stringstream ss;
    ss << f.rdbuf();
    ServerConfig c = parseConfig(ss.str(), role);
    // A relative secret path is taken beside the configuration file.
    if (c.secretFile[0] != '/') {
        const auto slash = path.rfind('/');
        if (slash != std::string::npos) c.secretFile = path.substr(0, slash + 1) + c.secretFile;
    }
    c.secret = readSecretFile(c.secretFile);
    return c;
}

}  // namespace pomini::server

#pragma once
// Session tokens and the brake on repeated failed logins.
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace pomini::server {

// Who works in a member's session; an empty user is the member itself.
struct SessionPerson {
    std::string user;
    bool admin = false;
    bool operator==(const SessionPerson&) const = default;
};

// A token names its member and expiry and carries 128 random bits, sealed with
// an HMAC under a key derived from the server secret. Every server sharing the
// secret accepts it, so a client that fails over to a backup host keeps its
// session. After the user login it also names the person: the administrator
// or a program user of the member.
class TokenSigner {
public:
    using Clock = std::chrono::system_clock;

    TokenSigner(const std::string& secret, std::chrono::seconds lifetime);

    using Person = SessionPerson;

    struct Issued {
        std::string token;
        Clock::time_point expires;
        std::string id;  // the random part, naming the session
    };
    Issued issue(const std::string& mid, Clock::time_point now = Clock::now(),
                 const Person& person = {}) const;

    // The member of a valid, unexpired token; nullopt otherwise.
    std::optional<std::string> verify(const std::string& token,
                                      Clock::time_point now = Clock::now()) const;

    struct Holder {
        std::string mid;
        Clock::time_point expires;
        std::string id;  // the random part, naming the session
        Person person;
    };
    // Member and expiry of a token with a valid seal, expired or not.
    std::optional<Holder> open(const std::string& token) const;
    // A token of the holder's session (same member, random part and expiry)
    // for another person.
    std::string reseal(const Holder& holder, const Person& person) const;

    // Whether an ID may stand in a token: no spaces, separators or control
    // characters, and no longer than the forms' IDs.
    static bool validUser(const std::string& user);

private:
    std::string mac(const std::string& payload) const;
    std::string seal(const std::string& mid, Clock::time_point expires, const std::string& id,
                     const Person& person) const;

    std::string m_key;
    std::chrono::seconds m_lifetime;
};

// Counts failed logins per (member, address) in a sliding window.
class LoginThrottle {
public:
    using Clock = std::chrono::steady_clock;

    LoginThrottle(int limit, std::chrono::seconds window) : m_limit(limit), m_window(window) {}

    // How long this pair must still wait; zero when it may try.
    std::chrono::seconds blockedFor(const std::string& mid, const std::string& address,
                                    Clock::time_point now = Clock::now());
    void failed(const std::string& mid, const std::string& address,
                Clock::time_point now = Clock::now());
    void succeeded(const std::string& mid, const std::string& address);

private:
    struct Entry {
        int failures = 0;
        Clock::time_point first;
    };
    void prune(Clock::time_point now);

    int m_limit;
    std::chrono::seconds m_window;
    std::mutex m_mutex;
    std::map<std::pair<std::string, std::string>, Entry> m_entries;
};

// Hex HMAC-SHA256 of `data` under `key`.
std::string hmacSha256Hex(const std::string& key, const std::string& data);

}  // namespace pomini::server

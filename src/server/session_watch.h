#pragma once
// Sessions known to be open, kept per server process so that a call need not
// ask the base database each time. The base database announces every ended
// session (logout, new password, removed member) on a channel this class
// listens to on a connection of its own; an announced session is forgotten at
// once. While that connection is down nothing is remembered, and every call
// asks the database again.
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>

#include "db/connection.h"

namespace pomini::server {

class SessionWatch {
public:
    using Clock = std::chrono::system_clock;
    // Opens the listening connection (throws db::DbError).
    using Connect = std::function<db::Connection()>;
    using Log = std::function<void(const std::string&)>;

    // The channel the base database announces ended sessions on; a payload
    // is "s <session id>" or "m <member>" (every session of the member).
    static constexpr const char* kChannel = "pomini_session_end";

    SessionWatch(Connect connect, Log log);
    ~SessionWatch();
    SessionWatch(const SessionWatch&) = delete;
    SessionWatch& operator=(const SessionWatch&) = delete;

    void start();
    void stop();

    // True when the session is remembered as open for this member and has
    // not expired.
    bool known(const std::string& id, const std::string& mid, Clock::time_point now);

    // Taken before asking the database; remember() keeps the answer only if
    // no announcement came in between (and the listener was up throughout).
    std::optional<std::uint64_t> ticket();
    void remember(std::uint64_t ticket, const std::string& id, const std::string& mid,
                  Clock::time_point expires);

    // Forgets a session this server itself ended, without waiting for the
    // announcement.
    void forget(const std::string& id);

    // True while the listening connection is up.
    bool listening();

private:
    struct Entry {
        std::string mid;
        Clock::time_point expires;
    };

    void run();
    // Waits before listening again; false when stopping.
    bool pause();
    // Reads what has arrived on the listening connection (with m_mutex held);
    // false when the connection broke.
    bool drainLocked();
    void forgetLocked(const std::string& payload);
    void lostLocked();

    Connect m_connect;
    Log m_log;
    std::mutex m_mutex;
    std::optional<db::Connection> m_conn;
    bool m_listening = false;
    bool m_ending = false;  // the database announced the listening connection's end
    std::uint64_t m_generation = 0;
    std::unordered_map<std::string, Entry> m_open;
    bool m_stop = false;
    int m_wakeFd = -1;  // wakes the listening thread's poll for stop()
    std::thread m_thread;
};

}  // namespace pomini::server

#pragma once
// Database connections kept open per login role. Members each get a few
// connections logged in as their own role; the administrative and anonymous
// logins are pools of their own. A total cap bounds what the server holds open.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

#include "db/connection.h"

namespace pomini::server {

// No connection became free within the wait.
struct PoolBusy : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ConnectionPool {
public:
    using Clock = std::chrono::steady_clock;
    // Opens a new connection for a login role (throws db::DbError).
    using Factory = std::function<db::Connection(const std::string& role)>;

    struct Options {
        size_t perRole = 4;
        size_t total = 64;
        std::chrono::milliseconds wait{5000};
        std::chrono::seconds idle{300};
    };

    ConnectionPool(Factory factory, Options options);
    ~ConnectionPool();
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    // A borrowed connection; goes back to the pool when destroyed, reset
    // (rolled back, then DISCARD ALL), unless it is broken or cannot be reset.
    // The reset is sent on the way back and its answer read by the next
    // lease, so neither caller waits a round trip for it.
    class Lease {
    public:
        Lease(Lease&& other) noexcept;
        Lease& operator=(Lease&&) = delete;
        ~Lease();
        db::Connection& operator*() { return *m_conn; }
        db::Connection* operator->() { return &*m_conn; }
        // Drop the connection instead of returning it.
        void discard() { m_discard = true; }

    private:
        friend class ConnectionPool;
        Lease(ConnectionPool* pool, std::string role, db::Connection conn)
            : m_pool(pool), m_role(std::move(role)), m_conn(std::move(conn)) {}
        ConnectionPool* m_pool;
        std::string m_role;
        std::optional<db::Connection> m_conn;
        bool m_discard = false;
    };

    // Throws PoolBusy, or db::DbError when a new connection cannot be made.
    Lease acquire(const std::string& role, std::optional<size_t> perRole = std::nullopt);

    // Closes idle connections (all of them, e.g. at shutdown).
    void clearIdle();
    size_t openCount() const;

private:
    struct Idle {
        db::Connection conn;
        Clock::time_point since;
        bool resetSent = false;  // DISCARD ALL sent, its answer not yet read
    };
    struct Slot {
        std::deque<Idle> idle;
        size_t busy = 0;
    };

    void giveBack(const std::string& role, db::Connection conn, bool keep, bool resetSent);
    bool evictOneIdle(const std::string& except);  // with m_mutex held

    Factory m_factory;
    Options m_options;
    mutable std::mutex m_mutex;
    std::condition_variable m_freed;
    std::map<std::string, Slot> m_slots;
    size_t m_open = 0;
};

// True when a connection that sat idle is still usable: the server has not
// closed it (as it does when it restarts) and no stray input is waiting.
bool stillAlive(db::Connection& conn);

// Reads the answer of a reset sent earlier; false when it failed, did not
// come by the deadline, or the connection broke.
bool finishReset(db::Connection& conn, std::chrono::steady_clock::time_point deadline);

}  // namespace pomini::server

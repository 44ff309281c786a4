/*
 * Keeps database connections per login so that requests can reuse them. Each login's slot holds a
 * busy count and a queue of idle connections, each stamped with the time it came back. m_open
 * counts every connection that is open or being opened, across all logins, under one mutex.
 * acquire reuses a connection, opens one, or waits until its deadline. A Lease's destructor rolls
 * back, sends discard all and hands the connection to giveBack, and the next acquire reads that
 * answer before reuse.
 */
#include "server/pool.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace pomini::server {

// poll with a zero timeout returns 0 only when nothing is waiting to be read.
bool stillAlive(db::Connection& conn) {
    if (!conn.ok()) return false;
    // Between requests the database sends nothing; input on an idle
    // connection is a termination notice or the end of the connection (as
    // when the database restarted), so the connection is not reused.
    pollfd pfd{PQsocket(conn.native()), POLLIN, 0};
    return ::poll(&pfd, 1, 0) == 0;
}

// Reads every result of the discard all sent when the connection came back. Returns true only when
// at least one result arrived, every result was COMMAND_OK, and the connection is open and outside
// a transaction. A broken connection or a passed deadline gives false.
bool finishReset(db::Connection& conn, std::chrono::steady_clock::time_point deadline) {
    PGconn* pg = conn.native();
    if (!pg) return false;
    bool ok = true;
    bool answered = false;
    for (;;) {
        while (PQisBusy(pg)) {
            if (PQstatus(pg) != CONNECTION_OK) return false;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0) return false;
            pollfd pfd{PQsocket(pg), POLLIN, 0};
            // Waits at most one second at a time, so the status and deadline are checked again; an
            // interrupted poll just loops.
            const int r = ::poll(&pfd, 1, static_cast<int>(std::min<long long>(left, 1000)));
            if (r < 0 && errno != EINTR) return false;
            if (r > 0 && !PQconsumeInput(pg)) return false;
        }
        PGresult* res = PQgetResult(pg);
        if (!res) break;
        answered = true;
        ok = ok && PQresultStatus(res) == PGRES_COMMAND_OK;
        PQclear(res);
    }
    return ok && answered && PQstatus(pg) == CONNECTION_OK &&
           PQtransactionStatus(pg) == PQTRANS_IDLE;
}

ConnectionPool::ConnectionPool(Factory factory, Options options)
    : m_factory(std::move(factory)), m_options(options) {}

ConnectionPool::~ConnectionPool() { clearIdle(); }

ConnectionPool::Lease::Lease(Lease&& other) noexcept
    : m_pool(other.m_pool),
      m_role(std::move(other.m_role)),
      m_conn(std::move(other.m_conn)),
      m_discard(other.m_discard) {
    // The moved-from lease then returns early from its destructor, so the connection goes back
    // only once.
    other.m_pool = nullptr;
    other.m_conn.reset();
}

ConnectionPool::Lease::~Lease() {
    if (!m_pool || !m_conn) return;
    bool keep = !m_discard && m_conn->ok();
    if (keep && m_conn->inTransaction()) {
        // A request must never leave its transaction open for the next one.
        try {
            m_conn->exec("rollback");
        } catch (...) {
            keep = false;
        }
        keep = keep && !m_conn->inTransaction();
    }
    bool sent = false;
    if (keep) {
        // The next request may be another caller's: settings, prepared
        // statements, cursors, listeners and session locks go back to how
        // the connection was opened. Only sent here: the next lease reads
        // the answer before it hands the connection out.
        sent = PQsendQuery(m_conn->native(), "discard all") == 1;
        // If the send fails, keep is false and giveBack closes the connection and lowers m_open.
        keep = sent;
    }
    m_pool->giveBack(m_role, std::move(*m_conn), keep, sent);
}

ConnectionPool::Lease ConnectionPool::acquire(const std::string& role,
                                              std::optional<size_t> perRole) {
    const size_t limit = perRole.value_or(m_options.perRole);
    const auto deadline = Clock::now() + m_options.wait;
    std::unique_lock lock(m_mutex);
    for (;;) {
        Slot& slot = m_slots[role];
        while (!slot.idle.empty()) {
            // The most recently returned connection is taken first.
            Idle idle = std::move(slot.idle.back());
            slot.idle.pop_back();
            // The connection is counted busy before the unlock, so the per-role limit still holds
            // while the checks below run without the mutex.
            ++slot.busy;
            lock.unlock();
            const bool fresh = Clock::now() - idle.since < m_options.idle;
            if (fresh && (!idle.resetSent || finishReset(idle.conn, deadline)) &&
                stillAlive(idle.conn)) {
                return Lease(this, role, std::move(idle.conn));
            }
            { db::Connection dead = std::move(idle.conn); }
            lock.lock();
            --slot.busy;
            --m_open;
            m_freed.notify_all();
        }
        // A login under its own limit may open one more connection when the total has room, or
        // when evictOneIdle closes another login's idle one. For example, with a total of 64 all
        // open and one idle for another login, that one closes, so m_open drops to 63 and then
        // returns to 64.
        if (slot.busy < limit && (m_open < m_options.total || evictOneIdle(role))) {
            ++slot.busy;
            ++m_open;
            lock.unlock();
            try {
                // The factory runs without the mutex. If it throws, the reserved counts are undone
                // and waiters are woken.
                return Lease(this, role, m_factory(role));
            } catch (...) {
                lock.lock();
                --m_slots[role].busy;
                --m_open;
                m_freed.notify_all();
                throw;
            }
        }
        // Woken by any freed connection, after which the loop checks the slot again. One deadline
        // covers both this wait and finishReset.
        if (m_freed.wait_until(lock, deadline) == std::cv_status::timeout) {
            throw PoolBusy("no database connection became free in time");
        }
    }
}

bool ConnectionPool::evictOneIdle(const std::string& except) {
    Slot* oldest = nullptr;
    for (auto& [role, slot] : m_slots) {
        if (role == except || slot.idle.empty()) continue;
        // Each queue's front is its oldest connection, because connections are pushed at the back
        // with the time they returned.
        if (!oldest || slot.idle.front().since < oldest->idle.front().since) oldest = &slot;
    }
    if (!oldest) return false;
    oldest->idle.pop_front();  // closes it
    --m_open;
    return true;
}

void ConnectionPool::giveBack(const std::string& role, db::Connection conn, bool keep,
                              bool resetSent) {
    // Declared outside the lock's scope, so a closed connection is destroyed after the mutex is
    // released.
    std::optional<db::Connection> closing;
    {
        std::lock_guard lock(m_mutex);
        Slot& slot = m_slots[role];
        --slot.busy;
        if (keep) {
            slot.idle.push_back({std::move(conn), Clock::now(), resetSent});
        } else {
            closing.emplace(std::move(conn));
            --m_open;
        }
    }
    m_freed.notify_all();
}

void ConnectionPool::clearIdle() {
    std::vector<Idle> closing;
    {
        std::lock_guard lock(m_mutex);
        for (auto& [role, slot] : m_slots) {
            // Only idle connections are closed; leased ones stay counted in m_open.
            m_open -= slot.idle.size();
            for (auto& idle : slot.idle) closing.push_back(std::move(idle));
            slot.idle.clear();
        }
    }
    m_freed.notify_all();
}

size_t ConnectionPool::openCount() const {
    std::lock_guard lock(m_mutex);
    return m_open;
}

}  // namespace pomini::server

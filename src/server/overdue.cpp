/*
 * Runs one background thread that wakes every period, collects the logins recorded by served
 * within the keep time, and passes them to the sweep callback. served, recentRoles and that thread
 * share one mutex.
 */
#include "server/overdue.h"

namespace pomini::server {

void OverdueSweeper::start() {
    std::lock_guard lock(m_mutex);
    // A second start while the thread runs does nothing.
    if (m_thread.joinable()) return;
    m_stopping = false;
    m_thread = std::thread([this] { run(); });
}

void OverdueSweeper::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void OverdueSweeper::served(const std::string& role) {
    std::lock_guard lock(m_mutex);
    m_lastServed[role] = Clock::now();
}

std::string OverdueSweeper::recentRoles(Clock::time_point now) {
    std::lock_guard lock(m_mutex);
    std::string out;
    for (auto it = m_lastServed.begin(); it != m_lastServed.end();) {
        if (now - it->second > m_options.keep) {
            it = m_lastServed.erase(it);
            continue;
        }
        // Each login is quoted, with quotes and backslashes escaped, and the logins are joined by
        // commas: m_a and m_b give {"m_a","m_b"}.
        out += out.empty() ? "{\"" : ",\"";
        for (const char c : it->first) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
        ++it;
    }
    if (!out.empty()) out += '}';
    return out;
}

void OverdueSweeper::run() {
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        m_wake.wait_for(lock, m_options.period, [this] { return m_stopping; });
        if (m_stopping) break;
        // The lock is released because recentRoles takes the same mutex, which is not recursive.
        // Releasing it also keeps served from waiting while the sweep runs.
        lock.unlock();
        const std::string roles = recentRoles(Clock::now());
        if (!roles.empty()) {
            // A failed sweep is tried again next period; the sweep logs it.
            try {
                m_sweep(roles);
            } catch (...) {
            }
        }
        lock.lock();
    }
}

}  // namespace pomini::server

/*
 * Keeps each key's event times from the last window in a deque, behind one mutex. take checks and
 * counts in one step, while allowed and record split that so a caller can count after its work.
 * Old times leave a key's front whenever the key is used, and prune forgets whole keys at most
 * once per window.
 */
#include "server/rate_limit.h"

namespace pomini::server {

bool RateLimiter::take(const std::string& key, Clock::time_point now) {
    std::lock_guard lock(m_mutex);
    // Runs only when a full window has passed since the last prune, so the map walk is paid
    // rarely.
    if (now - m_lastPrune >= m_window) prune(now);
    auto& events = m_events[key];
    while (!events.empty() && now - events.front() >= m_window) events.pop_front();
    // With limit 3 and three times still in the window, this answers false and records nothing.
    if (static_cast<int>(events.size()) >= m_limit) return false;
    events.push_back(now);
    return true;
}

bool RateLimiter::allowed(const std::string& key, Clock::time_point now) {
    std::lock_guard lock(m_mutex);
    const auto it = m_events.find(key);
    // A key never seen counts zero and is not added, so allowed never grows the map.
    if (it == m_events.end()) return true;
    auto& events = it->second;
    while (!events.empty() && now - events.front() >= m_window) events.pop_front();
    return static_cast<int>(events.size()) < m_limit;
}

void RateLimiter::record(const std::string& key, Clock::time_point now) {
    std::lock_guard lock(m_mutex);
    if (now - m_lastPrune >= m_window) prune(now);
    m_events[key].push_back(now);
}

// Keys whose events all left the window are forgotten, so that many
// addresses do not grow the map without end.
void RateLimiter::prune(Clock::time_point now) {
    m_lastPrune = now;
    for (auto it = m_events.begin(); it != m_events.end();) {
        // The back is the newest time: once it has left the window, every earlier one has too.
        if (it->second.empty() || now - it->second.back() >= m_window) {
            it = m_events.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace pomini::server

#pragma once
// Counts events per key in a sliding window: sign-ups and calls before login
// per address, and for the whole server.
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace pomini::server {

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    RateLimiter(int limit, std::chrono::milliseconds window) : m_limit(limit), m_window(window) {}

    // Counts one event of `key` and answers true, or answers false (nothing
    // counted) when `key` already had `limit` events in the window.
    bool take(const std::string& key, Clock::time_point now = Clock::now());
    // The same in two steps, for events known only after the work is done:
    // whether one more would be within the limit, and counting one.
    bool allowed(const std::string& key, Clock::time_point now = Clock::now());
    void record(const std::string& key, Clock::time_point now = Clock::now());

private:
    void prune(Clock::time_point now);

    int m_limit;
    std::chrono::milliseconds m_window;
    std::mutex m_mutex;
    std::map<std::string, std::deque<Clock::time_point>> m_events;
    Clock::time_point m_lastPrune{};
};

}  // namespace pomini::server

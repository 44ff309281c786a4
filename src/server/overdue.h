#pragma once
// Ends what a member's request left running in the database. A database link
// waits for the linked database without heeding a cancel, and the link text may
// turn the linked session's timeout off, so a statement can outlive the request
// that started it, holding a backend in each database. Every `period` the sweep
// is given the member logins this server served lately; it ends (through the
// database's pomini_end_overdue) their backends busy for longer than any request
// of this server may last.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace pomini::server {

class OverdueSweeper {
public:
    using Clock = std::chrono::steady_clock;
    // Receives the logins as a database array text ({"m_a","m_b"}); may throw.
    using Sweep = std::function<void(const std::string& roles)>;

    struct Options {
        std::chrono::milliseconds period{1000};
        // How long after its last request a login is still swept: longer than
        // a request may last, so that what the last one left is seen.
        std::chrono::milliseconds keep{60000};
    };

    OverdueSweeper(Sweep sweep, Options options) : m_sweep(std::move(sweep)), m_options(options) {}
    ~OverdueSweeper() { stop(); }
    OverdueSweeper(const OverdueSweeper&) = delete;
    OverdueSweeper& operator=(const OverdueSweeper&) = delete;

    void start();
    void stop();

    // A request of this login is starting.
    void served(const std::string& role);

    // The logins served within `keep` of `now`, as a database array text ("" when
    // none); forgets the others.
    std::string recentRoles(Clock::time_point now);

private:
    void run();

    Sweep m_sweep;
    Options m_options;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<std::string, Clock::time_point> m_lastServed;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace pomini::server

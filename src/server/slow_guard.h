#pragma once
// Cuts client connections that take too long to send their request. Each open
// connection holds a worker thread while the HTTP library reads it, so clients
// trickling a header line now and then could hold every worker. The guard
// looks at the server's accepted sockets from outside the library: a socket
// whose request has not been read within `readLimit` (headers and body, or a
// kept-alive connection's next request) is shut down, and of one address only
// `slowPerAddress` sockets may stay slower than `slowAfter`.
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace pomini::server {

class SlowClientGuard {
public:
    using Clock = std::chrono::steady_clock;

    struct Options {
        std::chrono::milliseconds readLimit{10000};
        std::chrono::milliseconds slowAfter{2500};
        int slowPerAddress = 8;
        std::chrono::milliseconds period{250};
    };

    explicit SlowClientGuard(Options options) : m_options(options) {}
    ~SlowClientGuard() { stop(); }
    SlowClientGuard(const SlowClientGuard&) = delete;
    SlowClientGuard& operator=(const SlowClientGuard&) = delete;

    // Watches the sockets accepted on `port` until stop().
    void start(int port);
    void stop();

    // A request of this peer ("address:port") was read and is being served;
    // the peer waits for the next one (kept alive) once it is answered.
    void serving(const std::string& peer);
    void answered(const std::string& peer);

    // How many connections the guard has cut (for the log and tests).
    long cut() const;

private:
    struct Watched {
        std::string peer;
        std::string address;
        Clock::time_point since;
    };
    void run();
    void sweep(Clock::time_point now);

    Options m_options;
    int m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::set<std::string> m_serving;
    std::map<int, Watched> m_watched;  // by file descriptor
    long m_cut = 0;
};

}  // namespace pomini::server

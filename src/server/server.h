#pragma once
// pomini-server: the HTTP/JSON calls of the base server (TServerMethods1) and
// the application servers (TServerMethods2), over pooled database logins.
#include <memory>
#include <ostream>
#include <string>

#include "server/config.h"

namespace pomini::server {

class PominiServer {
public:
    // `log` receives one line per request (and start-up notes).
    PominiServer(ServerConfig config, std::ostream& log);
    ~PominiServer();
    PominiServer(const PominiServer&) = delete;
    PominiServer& operator=(const PominiServer&) = delete;

    // Binds the listening socket; returns the port (the chosen one for port 0).
    // Throws std::runtime_error when the address cannot be bound.
    int bind();
    // Serves until stop(); requests already running are finished first.
    void serve();
    // Safe from any thread (e.g. a signal-waiting thread).
    void stop();

    const ServerConfig& config() const;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace pomini::server

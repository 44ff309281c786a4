// pomini-server --role base|app --config FILE
#include <signal.h>

#include <cstring>
#include <iostream>
#include <thread>

#include "core/memory.h"
#include "server/server.h"

namespace {

int usage() {
    std::cerr << "usage: pomini-server --role base|app --config FILE\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    pomini::keepFreedMemoryForReuse();
    std::string role;
    std::string configPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A repeated option keeps its last value. An option given last with no value, or any other
        // argument, prints the usage and exits with 2, while --help exits with 0.
        if ((arg == "--role" || arg == "--config") && i + 1 < argc) {
            (arg == "--role" ? role : configPath) = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        } else {
            return usage();
        }
    }
    if (role.empty() || configPath.empty()) return usage();

    // Signals are taken by one waiting thread, so the pool threads never see them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // The signals are blocked before any thread starts, so every thread created later inherits the
    // mask and only the waiter's sigwait receives them.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a client that has gone away then fails with an error instead of ending the
    // process.
    signal(SIGPIPE, SIG_IGN);

    try {
        using namespace pomini::server;
        const Role r = parseRole(role);
        PominiServer server(loadConfig(configPath, r), std::cerr);
        server.bind();
        std::thread waiter([&server, stopSignals] {
            int sig = 0;
            sigwait(&stopSignals, &sig);
            server.stop();
        });
        server.serve();
        // serve() also returns when listening fails; wake the waiter then.
        pthread_kill(waiter.native_handle(), SIGTERM);
        waiter.join();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "pomini-server: " << e.what() << '\n';
        return 1;
    }
}

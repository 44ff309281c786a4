/*
 * Scans /proc/self/fd for TCP sockets accepted on the server's port and shuts down those whose
 * request is late. start() runs a thread that calls sweep() every period. Request handlers report
 * each peer through serving() and answered(), which hold and then restart that socket's waiting
 * clock. A sweep reads the sockets without the lock, then under the lock drops descriptors that
 * vanished or changed peer and picks those over readLimit or beyond the per-address slow
 * allowance. It shuts each one down only if the descriptor still has the same peer.
 */
#include "server/slow_guard.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace pomini::server {

namespace {

// "address:port" of a socket's peer, "" when it has none or is not TCP.
std::string peerOf(int fd, int localPort, std::string* address) {
    sockaddr_storage local{};
    socklen_t len = sizeof local;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) != 0) return {};
    int port = 0;
    if (local.ss_family == AF_INET) {
        port = ntohs(reinterpret_cast<sockaddr_in*>(&local)->sin_port);
    } else if (local.ss_family == AF_INET6) {
        port = ntohs(reinterpret_cast<sockaddr_in6*>(&local)->sin6_port);
    } else {
        return {};
    }
    // Sockets whose local port differs from the listening port are left out, so connections this
    // process opened itself are skipped.
    if (port != localPort) return {};
    sockaddr_storage peer{};
    len = sizeof peer;
    // The listening socket also has this port but no peer, so getpeername fails and it is not
    // returned.
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0) return {};
    char text[INET6_ADDRSTRLEN] = {};
    int peerPort = 0;
    if (peer.ss_family == AF_INET) {
        const auto* a = reinterpret_cast<sockaddr_in*>(&peer);
        inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
        peerPort = ntohs(a->sin_port);
    } else {
        const auto* a = reinterpret_cast<sockaddr_in6*>(&peer);
        inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
        peerPort = ntohs(a->sin6_port);
    }
    *address = text;
    return *address + ":" + std::to_string(peerPort);
}

// The process's open socket descriptors.
std::vector<int> openSockets() {
    std::vector<int> out;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return out;
    const int own = dirfd(dir);
    while (const dirent* e = readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(e->d_name, &end, 10);
        // Skips "." and "..", which strtol cannot read whole, and the directory's own descriptor,
        // which exists only during this scan.
        if (end == e->d_name || *end != '\0' || fd == own) continue;
        struct stat st {};
        if (fstat(static_cast<int>(fd), &st) == 0 && S_ISSOCK(st.st_mode)) {
            out.push_back(static_cast<int>(fd));
        }
    }
    closedir(dir);
    return out;
}

}  // namespace

void SlowClientGuard::start(int port) {
    // Call once per stop(): assigning to a still-joinable m_thread would call std::terminate.
    m_port = port;
    m_stopping = false;
    m_thread = std::thread([this] { run(); });
}

void SlowClientGuard::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    // The joinable check lets the destructor's stop() run even when start() never did.
    if (m_thread.joinable()) m_thread.join();
}

void SlowClientGuard::serving(const std::string& peer) {
    std::lock_guard lock(m_mutex);
    m_serving.insert(peer);
}

void SlowClientGuard::answered(const std::string& peer) {
    std::lock_guard lock(m_mutex);
    m_serving.erase(peer);
    // A kept-alive connection starts waiting for its next request now.
    for (auto& [fd, w] : m_watched) {
        if (w.peer == peer) w.since = Clock::now();
    }
}

long SlowClientGuard::cut() const {
    std::lock_guard lock(m_mutex);
    return m_cut;
}

void SlowClientGuard::run() {
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        // Wakes either on stop()'s notify or after one period; the check that follows keeps stop()
        // from waiting through another sweep.
        m_wake.wait_for(lock, m_options.period);
        if (m_stopping) break;
        // sweep() takes the lock itself and reads /proc without it.
        lock.unlock();
        sweep(Clock::now());
        lock.lock();
    }
}

void SlowClientGuard::sweep(Clock::time_point now) {
    // Read the sockets without the lock: requests keep reporting meanwhile.
    std::map<int, std::pair<std::string, std::string>> seen;  // fd -> peer, address
    for (const int fd : openSockets()) {
        std::string address;
        const std::string peer = peerOf(fd, m_port, &address);
        if (!peer.empty()) seen[fd] = {peer, address};
    }
    std::vector<std::pair<int, std::string>> toCut;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_watched.begin(); it != m_watched.end();) {
            const auto s = seen.find(it->first);
            // A descriptor missing from the scan, or reused by another peer, is dropped so its old
            // waiting time does not carry over.
            if (s == seen.end() || s->second.first != it->second.peer) {
                it = m_watched.erase(it);
            } else {
                ++it;
            }
        }
        std::map<std::string, std::vector<std::pair<Clock::time_point, int>>> slowByAddress;
        for (const auto& [fd, pa] : seen) {
            // try_emplace keeps the since of a socket already watched; a new socket starts waiting
            // now.
            auto [it, added] = m_watched.try_emplace(fd, Watched{pa.first, pa.second, now});
            Watched& w = it->second;
            // While its request is being served the clock is held at now, so a slow handler never
            // makes a client count as slow.
            if (m_serving.contains(w.peer)) {
                w.since = now;
                continue;
            }
            const auto waited = now - w.since;
            if (waited > m_options.readLimit) {
                toCut.emplace_back(fd, w.peer);
            } else if (waited > m_options.slowAfter) {
                slowByAddress[w.address].emplace_back(w.since, fd);
            }
        }
        // Of one address, the longest-waiting slow connections beyond the
        // allowance go first.
        for (auto& [address, slow] : slowByAddress) {
            // For example, with slowPerAddress 8 and 10 slow sockets from one address, sorting by
            // since puts the two oldest first and the loop cuts i = 0 and 1.
            if (static_cast<int>(slow.size()) <= m_options.slowPerAddress) continue;
            std::sort(slow.begin(), slow.end());
            for (size_t i = 0; i < slow.size() - static_cast<size_t>(m_options.slowPerAddress);
                 ++i) {
                toCut.emplace_back(slow[i].second, m_watched[slow[i].second].peer);
            }
        }
    }
    for (const auto& [fd, peer] : toCut) {
        // The descriptor may have been closed and reused since it was read.
        std::string address;
        if (peerOf(fd, m_port, &address) != peer) continue;
        ::shutdown(fd, SHUT_RDWR);
        std::lock_guard lock(m_mutex);
        m_watched.erase(fd);
        ++m_cut;
    }
}

}  // namespace pomini::server

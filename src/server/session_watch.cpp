#include "server/session_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace pomini::server {

namespace {

// Bounds what a flood of distinct sessions can make the process hold.
constexpr size_t kMaxRemembered = 10000;
// Between attempts to listen again after the connection was lost.
constexpr std::chrono::milliseconds kRetry{1000};

}  // namespace

SessionWatch::SessionWatch(Connect connect, Log log)
    : m_connect(std::move(connect)), m_log(std::move(log)) {
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

SessionWatch::~SessionWatch() {
    stop();
    if (m_wakeFd >= 0) ::close(m_wakeFd);
}

void SessionWatch::start() {
    std::lock_guard lock(m_mutex);
    if (m_thread.joinable() || m_wakeFd < 0) return;
    std::uint64_t pending = 0;
    [[maybe_unused]] const auto n = ::read(m_wakeFd, &pending, sizeof pending);
    m_stop = false;
    m_thread = std::thread([this] { run(); });
}

void SessionWatch::stop() {
    {
        std::lock_guard lock(m_mutex);
        if (!m_thread.joinable()) return;
        m_stop = true;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(m_wakeFd, &one, sizeof one);
    m_thread.join();
    std::lock_guard lock(m_mutex);
    lostLocked();
    m_conn.reset();
}

bool SessionWatch::listening() {
    std::lock_guard lock(m_mutex);
    return m_listening;
}

bool SessionWatch::known(const std::string& id, const std::string& mid, Clock::time_point now) {
    std::lock_guard lock(m_mutex);
    if (!m_listening) return false;
    // What the database announced may be waiting unread: it counts before
    // the session does.
    if (!drainLocked()) {
        lostLocked();
        return false;
    }
    const auto it = m_open.find(id);
    return it != m_open.end() && it->second.mid == mid && now < it->second.expires;
}

std::optional<std::uint64_t> SessionWatch::ticket() {
    std::lock_guard lock(m_mutex);
    if (!m_listening) return std::nullopt;
    return m_generation;
}

void SessionWatch::remember(std::uint64_t ticket, const std::string& id, const std::string& mid,
                            Clock::time_point expires) {
    std::lock_guard lock(m_mutex);
    // An announcement since the ticket may concern this very session, read
    // as open before it ended.
    if (!m_listening || ticket != m_generation) return;
    if (m_open.size() >= kMaxRemembered) m_open.clear();
    m_open[id] = Entry{mid, expires};
}

void SessionWatch::forget(const std::string& id) {
    std::lock_guard lock(m_mutex);
    forgetLocked("s " + id);
}

bool SessionWatch::drainLocked() {
    if (!m_conn) return false;
    PGconn* pg = m_conn->native();
    // Read until nothing more waits: the end of a cut connection can come
    // after its last message, and must be seen now rather than on a later
    // call that trusts what this one remembered.
    for (int round = 0; round < 64; ++round) {
        pollfd pfd{PQsocket(pg), POLLIN, 0};
        const int r = ::poll(&pfd, 1, 0);
        if (r == 0) break;
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if ((pfd.revents & POLLNVAL) || !PQconsumeInput(pg) || PQstatus(pg) != CONNECTION_OK ||
            m_ending) {
            return false;
        }
        while (PGnotify* n = PQnotifies(pg)) {
            forgetLocked(n->extra ? n->extra : "");
            PQfreemem(n);
        }
    }
    return PQstatus(pg) == CONNECTION_OK && !m_ending;
}

void SessionWatch::forgetLocked(const std::string& payload) {
    ++m_generation;
    if (payload.starts_with("s ")) {
        m_open.erase(payload.substr(2));
    } else if (payload.starts_with("m ")) {
        const std::string mid = payload.substr(2);
        std::erase_if(m_open, [&](const auto& e) { return e.second.mid == mid; });
    } else {
        m_open.clear();
    }
}

void SessionWatch::lostLocked() {
    if (m_listening) ++m_generation;
    m_listening = false;
    m_open.clear();
}

bool SessionWatch::pause() {
    pollfd wake{m_wakeFd, POLLIN, 0};
    ::poll(&wake, 1, static_cast<int>(kRetry.count()));
    std::lock_guard lock(m_mutex);
    return !m_stop;
}

void SessionWatch::run() {
    bool outage = false;  // already logged
    for (;;) {
        std::optional<db::Connection> conn;
        try {
            conn.emplace(m_connect());
            // A connection ended by the database says so before it closes
            // (FATAL while idle comes as a notice); it is lost from then on.
            PQsetNoticeReceiver(
                conn->native(),
                [](void* self, const PGresult* res) {
                    const char* severity = PQresultErrorField(res, PG_DIAG_SEVERITY_NONLOCALIZED);
                    if (severity && (std::string_view(severity) == "FATAL" ||
                                     std::string_view(severity) == "PANIC")) {
                        static_cast<SessionWatch*>(self)->m_ending = true;
                    }
                },
                this);
            conn->exec(std::string("listen ") + kChannel);
        } catch (const db::DbError& e) {
            if (!outage) {
                m_log("sessions not announced to this server, every call checks its session: " +
                      e.message());
            }
            outage = true;
            if (!pause()) return;
            continue;
        }
        int fd = -1;
        {
            std::lock_guard lock(m_mutex);
            if (m_stop) return;
            m_conn = std::move(conn);
            m_ending = false;
            m_listening = true;
            ++m_generation;
            fd = PQsocket(m_conn->native());
        }
        if (outage) m_log("sessions announced to this server again");
        outage = false;
        for (;;) {
            // A call may have found the connection broken and libpq closed
            // its socket: the poll wakes now and then to look.
            pollfd fds[2] = {{fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
            ::poll(fds, 2, 1000);
            std::lock_guard lock(m_mutex);
            if (m_stop) return;
            if (m_listening && fds[0].revents != 0 && !drainLocked()) lostLocked();
            if (!m_listening) {
                m_conn.reset();
                break;
            }
        }
        m_log("sessions no longer announced to this server, every call checks its session");
        outage = true;
        if (!pause()) return;
    }
}

}  // namespace pomini::server

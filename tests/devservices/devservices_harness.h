/*
 * Starts the pomini-devservices binary as a child process for tests and hands them clients bound
 * to the loopback ports that the binary reports. DevServices first brings up an in-process
 * FakeAppServer. It then forks the binary with zero ports, its data folder and that server's URL,
 * and blocks in readBanner until the child writes its ready line on a pipe that serves as the
 * child's stdout. The ports and certificate path parsed from that banner feed http(), httpAs() and
 * https(). Teardown runs in reverse: the child gets SIGTERM and is reaped, then the fake server
 * stops and an owned temporary folder is removed.
 */
#pragma once
// The real pomini-devservices binary on free loopback ports with its own data
// folder, and httplib clients for it.
#include <fcntl.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace pomini::devtest {

namespace fs = std::filesystem;

// mkdtemp rewrites the trailing XXXXXX of the pattern in place and creates the folder, so the
// returned path already exists and is unique; std::string::data() supplies the writable buffer it
// needs.
inline fs::path makeTempDir() {
    std::string pattern = (fs::temp_directory_path() / "devservices-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

inline std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const fs::path& p, const std::string& content) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
}

// Runs the binary with `args` and waits for it; returns its exit code.
inline int runToExit(const std::vector<std::string>& args) {
    // Child output goes to /dev/null so that usage text stays out of test logs; argv[0] is the
    // binary path itself.
    const pid_t pid = fork();
    if (pid == 0) {
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        std::vector<char*> argv{const_cast<char*>(POMINI_DEVSERVICES)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(POMINI_DEVSERVICES, argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code, so -1 is returned instead.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The application server's part in the file pages: the member of a token.
// "token-<MID>" (upper-case letters and digits) is member MID's token; any
// other token is refused with 401, as the real server refuses a bad one;
// "member-<MID>" is the member's token before a person has signed in, which
// the real server refuses SQL with 403.
class FakeAppServer {
public:
    FakeAppServer() {
        m_server.Post("/datasnap/rest/TServerMethods2/Open",
                      [](const httplib::Request& req, httplib::Response& res) {
                          const std::string auth = req.get_header_value("Authorization");
                          // A member token from before sign-in is answered 403 with person_needed;
                          // this is checked before the token- prefix, so it never reaches the
                          // member-id parse.
                          if (auth.starts_with("Bearer member-")) {
                              res.status = 403;
                              res.set_content(R"({"error":{"code":"person_needed"}})",
                                              "application/json");
                              return;
                          }
                          const std::string prefix = "Bearer token-";
                          // Example: "Bearer token-M0010" gives mid "M0010", while "Bearer
                          // token-M0010 x" gives "M0010 x", which the blank makes not plain, so it
                          // is refused with 401.
                          const std::string mid =
                              auth.starts_with(prefix) ? auth.substr(prefix.size()) : "";
                          const bool plain =
                              !mid.empty() && mid.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                                    "0123456789") == std::string::npos;
                          // Besides a plain member id, the request body must mention pomini_mid();
                          // anything else is refused as unauthorized.
                          if (!plain || req.body.find("pomini_mid()") == std::string::npos) {
                              res.status = 401;
                              res.set_content(R"({"error":{"code":"unauthorized"}})",
                                              "application/json");
                              return;
                          }
                          res.set_content(R"({"columns":[{"name":"pomini_mid","type":"varchar"}],)"
                                          R"("rows":[[")" +
                                              mid + R"("]]})",
                                          "application/json");
                      });
        // Binding before the thread starts makes the port, and so url(), valid as soon as the
        // constructor returns; listen_after_bind then serves on that socket.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    ~FakeAppServer() {
        m_server.stop();
        m_thread.join();
    }
    FakeAppServer(const FakeAppServer&) = delete;
    FakeAppServer& operator=(const FakeAppServer&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    static std::string tokenOf(const std::string& mid) { return "token-" + mid; }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

class DevServices {
public:
    // Starts on free ports; `data` empty means a fresh temporary folder that is
    // removed afterwards. Tokens are checked with a FakeAppServer unless
    // `extra` names another --app-server.
    explicit DevServices(std::vector<std::string> extra = {}, fs::path data = {})
        : m_ownsData(data.empty()), m_data(data.empty() ? makeTempDir() : std::move(data)) {
        // The pipe carries the child's stdout back to readBanner; port 0 for both listeners lets
        // the binary pick free ports, which it announces in its banner.
        int out[2];
        if (pipe(out) != 0) throw std::runtime_error("pipe failed");
        std::vector<std::string> args{POMINI_DEVSERVICES, "--port",       "0", "--tls-port", "0",
                                      "--data",           m_data.string()};
        bool ownAppServer = true;
        // Any --app-server in extra turns off the built-in fake, so a test can point token checks
        // elsewhere; extra is appended after the defaults.
        for (const auto& a : extra) ownAppServer = ownAppServer && a != "--app-server";
        if (ownAppServer) {
            args.push_back("--app-server");
            args.push_back(m_app.url());
        }
        args.insert(args.end(), extra.begin(), extra.end());
        m_pid = fork();
        if (m_pid == 0) {
            // In the child, stdout feeds the pipe and stderr is appended to <data>.log beside the
            // data folder.
            dup2(out[1], 1);
            const int log =
                open((m_data.string() + ".log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            dup2(log, 2);
            close(out[0]);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(POMINI_DEVSERVICES, argv.data());
            _exit(127);
        }
        // The parent closes its copy of the write end so that, if the child dies, read() in
        // readBanner sees end of file instead of waiting out the deadline.
        close(out[1]);
        readBanner(out[0]);
        close(out[0]);
    }
    ~DevServices() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        std::error_code ec;
        // Only a folder made by makeTempDir is removed; a caller-given folder and its log stay
        // behind, as the restart test relies on.
        if (m_ownsData) {
            fs::remove_all(m_data, ec);
            fs::remove(m_data.string() + ".log", ec);
        }
    }
    DevServices(const DevServices&) = delete;
    DevServices& operator=(const DevServices&) = delete;

    const fs::path& data() const { return m_data; }
    int httpPort() const { return m_httpPort; }
    int httpsPort() const { return m_httpsPort; }
    const std::string& certPath() const { return m_cert; }

    httplib::Client http() const {
        httplib::Client c("127.0.0.1", m_httpPort);
        c.set_read_timeout(10, 0);
        return c;
    }
    // A client that sends member `mid`'s token.
    httplib::Client httpAs(const std::string& mid) const {
        httplib::Client c = http();
        c.set_bearer_token_auth(FakeAppServer::tokenOf(mid));
        return c;
    }
    // Verifies the server against the certificate it announced.
    std::unique_ptr<httplib::SSLClient> https() const {
        auto c = std::make_unique<httplib::SSLClient>("127.0.0.1", m_httpsPort);
        c->set_ca_cert_path(m_cert.c_str());
        c->enable_server_certificate_verification(true);
        c->set_read_timeout(10, 0);
        return c;
    }

private:
    // Collects stdout until it holds ready followed by a newline, waking every 200 ms to check a
    // 20-second deadline; end of output or a read error means the child quit, and the text read so
    // far goes into the exception.
    void readBanner(int fd) {
        std::string text;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (text.find("ready\n") == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("no banner");
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 200) <= 0) continue;
            char buf[512];
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0) throw std::runtime_error("pomini-devservices ended: " + text);
            text.append(buf, static_cast<std::size_t>(n));
        }
        std::istringstream lines(text);
        std::string kind, url, extra;
        while (lines >> kind) {
            if (kind == "ready") break;
            lines >> url;
            const int port = std::stoi(url.substr(url.rfind(':') + 1));
            if (kind == "http") m_httpPort = port;
            if (kind == "https") {
                m_httpsPort = port;
                lines >> m_cert;
            }
        }
    }

    // Declared first so that it is built, and listening, before the constructor body reads its
    // URL, and destroyed only after the destructor body has stopped the child.
    FakeAppServer m_app;
    bool m_ownsData;
    fs::path m_data;
    pid_t m_pid = -1;
    int m_httpPort = 0;
    int m_httpsPort = 0;
    std::string m_cert;
};

}  // namespace pomini::devtest

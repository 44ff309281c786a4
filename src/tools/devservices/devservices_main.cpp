// pomini-devservices: local stand-ins for the outside services the client uses
// (external address, address search, update server, file server pages and the
// face-recognition service). For demonstrations and tests only.
#include <httplib.h>
#include <signal.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "file_store.h"
#include "services.h"
#include "tls_cert.h"

namespace {

namespace fs = std::filesystem;
namespace dev = pomini::devservices;

// Command-line settings with their defaults; parse fills them in and main only reads them
// afterwards.
struct Options {
    std::string bind = "127.0.0.1";
    int port = 8090;
    bool tls = true;
    int tlsPort = 8072;
    std::string cert;
    std::string key;
    // Root of everything the services write: update files, stored uploads, the face reset log and
    // the generated TLS pair.
    fs::path data = "var/devservices";
    // 0 turns off the still-running answer of the face service.
    int faceBusySeconds = 0;
    std::string faceAnswer = "OK";
    int faceStatus = 200;
    int maxUploadMb = 50;
    std::string appServer = "http://127.0.0.1:8110";
};

constexpr const char* kUsage =
    "usage: pomini-devservices [--bind ADDR] [--port N] [--tls-port N | --no-tls]\n"
    "                          [--cert FILE --key FILE] [--data DIR]\n"
    "                          [--face-busy-seconds N] [--face-answer TEXT]\n"
    "                          [--face-status N] [--max-upload-mb N]\n"
    "                          [--app-server URL]\n"
    "  --bind ADDR             listen address (default 127.0.0.1)\n"
    "  --port N                HTTP port (default 8090; 0 = any free port)\n"
    "  --tls-port N            HTTPS port of the face service (default 8072; 0 = any)\n"
    "  --no-tls                no HTTPS listener\n"
    "  --cert FILE --key FILE  HTTPS certificate and key (default: a self-signed pair\n"
    "                          kept in DATA/tls)\n"
    "  --data DIR              update files, uploaded files, face requests\n"
    "                          (default var/devservices)\n"
    "  --face-busy-seconds N   a second reset of one worker within N seconds is\n"
    "                          answered as still running (default 0: never)\n"
    "  --face-answer TEXT      body of an accepted reset (default OK)\n"
    "  --face-status N         HTTP status of an accepted reset (default 200)\n"
    "  --max-upload-mb N       largest request body (default 50)\n"
    "  --app-server URL        application server that checks the tokens of the\n"
    "                          file pages (default http://127.0.0.1:8110)\n";

// Thrown for any bad command line; main prints the message followed by the usage text and exits
// with status 2.
struct UsageError {
    std::string message;
};

// std::stoi throws on text with no leading number or on a value out of int range. used must cover
// the whole text, so "80x" is refused. Every failure becomes the same UsageError naming the range,
// e.g. --port 70000 reports 0 and 65535.
int number(const std::string& option, const std::string& text, int min, int max) {
    try {
        std::size_t used = 0;
        const int v = std::stoi(text, &used);
        if (used == text.size() && v >= min && v <= max) return v;
    } catch (const std::exception&) {
    }
    throw UsageError{option + ": not a number between " + std::to_string(min) + " and " +
                     std::to_string(max)};
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the following argument as the value and advances i so the loop skips it; an option
        // given last has no value and is reported.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) throw UsageError{arg + ": value missing"};
            return argv[++i];
        };
        if (arg == "--bind") {
            o.bind = next();
        } else if (arg == "--port") {
            // 0 is allowed here; bindServer then takes any free port.
            o.port = number(arg, next(), 0, 65535);
        } else if (arg == "--tls-port") {
            o.tlsPort = number(arg, next(), 0, 65535);
        } else if (arg == "--no-tls") {
            o.tls = false;
        } else if (arg == "--cert") {
            o.cert = next();
        } else if (arg == "--key") {
            o.key = next();
        } else if (arg == "--data") {
            o.data = next();
        } else if (arg == "--face-busy-seconds") {
            o.faceBusySeconds = number(arg, next(), 0, 86400);
        } else if (arg == "--face-answer") {
            o.faceAnswer = next();
        } else if (arg == "--face-status") {
            o.faceStatus = number(arg, next(), 100, 599);
        } else if (arg == "--max-upload-mb") {
            o.maxUploadMb = number(arg, next(), 1, 2048);
        } else if (arg == "--app-server") {
            o.appServer = next();
            if (!o.appServer.starts_with("http://") && !o.appServer.starts_with("https://")) {
                throw UsageError{"--app-server: an http:// or https:// address"};
            }
        } else {
            throw UsageError{"unknown option " + arg};
        }
    }
    // A certificate without its key, or a key without its certificate, is refused; with neither,
    // main uses a self-signed pair.
    if (o.cert.empty() != o.key.empty()) throw UsageError{"--cert and --key go together"};
    return o;
}

// The address clients reach a wildcard listener on.
std::string shownHost(const std::string& bind) {
    // Wildcard binds are shown as the loopback address of the same family. IPv6 literals get
    // brackets so they can stand in a URL before :port, e.g. "::" gives "[::1]" and "fe80::1"
    // gives "[fe80::1]".
    if (bind == "0.0.0.0" || bind.empty()) return "127.0.0.1";
    if (bind == "::") return "[::1]";
    if (bind.find(':') != std::string::npos) return "[" + bind + "]";
    return bind;
}

// Request lines go to stderr without their query: queries carry member IDs and
// resident numbers.
void configure(httplib::Server& server, const Options& o, std::mutex& logMutex) {
    // The library's default lets a second process listen on the same port and
    // share its connections; a port in use must be an error instead.
    server.set_socket_options([](socket_t sock) {
        // Replacing the library's callback leaves SO_REUSEADDR as the only option set on the
        // listening socket.
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // The limit is given in mebibytes, e.g. the default 50 becomes 52,428,800 bytes. The product
    // is computed in size_t because the 2048 maximum gives 2^31, which does not fit in int.
    server.set_payload_max_length(static_cast<std::size_t>(o.maxUploadMb) * 1024 * 1024);
    // Both listeners share one mutex, so their log lines never interleave. The mutex is a local of
    // main declared before the servers, and the server threads are joined before it goes away.
    server.set_logger([&logMutex](const httplib::Request& req, const httplib::Response& res) {
        std::lock_guard lock(logMutex);
        std::cerr << req.method << ' ' << req.path << ' ' << res.status << '\n';
    });
    // An exception escaping a handler is logged with its message ("unknown error" if it is not a
    // std::exception) and answered as a 500 plain-text error.
    server.set_exception_handler(
        [&logMutex](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
            std::string what = "unknown error";
            try {
                std::rethrow_exception(ep);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            {
                std::lock_guard lock(logMutex);
                std::cerr << "error: " << what << '\n';
            }
            dev::sendText(res, 500, "ERROR 요청을 처리하지 못했습니다.");
        });
}

// Returns the port listened on or -1. With port 0 it returns whatever bind_to_any_port reports.
int bindServer(httplib::Server& server, const std::string& host, int port) {
    if (port == 0) return server.bind_to_any_port(host);
    return server.bind_to_port(host, port) ? port : -1;
}

}  // namespace

int main(int argc, char** argv) {
    // --help or -h anywhere wins over every other argument, even invalid ones, because it is
    // checked before parsing.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
    }
    Options o;
    try {
        o = parse(argc, argv);
    } catch (const UsageError& e) {
        std::cerr << "pomini-devservices: " << e.message << '\n' << kUsage;
        return 2;
    }

    // SIGTERM and SIGINT are blocked before any thread exists. Every server thread inherits the
    // mask, so the signals stay pending until the sigwait below takes them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Ignoring SIGPIPE keeps a write to a closed client connection from ending the process.
    signal(SIGPIPE, SIG_IGN);

    try {
        // Created first so FileStore, FaceService and the TLS files have a parent directory to
        // build in.
        fs::create_directories(o.data);
        const fs::path updateDir = o.data / "update";
        dev::FileStore files(o.data / "files");
        dev::FaceService face(o.data / "face", o.faceBusySeconds, o.faceAnswer, o.faceStatus);
        // Built once and copied into the file pages of both listeners; each check makes its own
        // HTTP call.
        const dev::TokenCheck tokenCheck = dev::appServerTokenCheck(o.appServer);
        std::mutex logMutex;

        httplib::Server http;
        configure(http, o, logMutex);
        dev::addExternalAddress(http);
        dev::addAddressSearch(http);
        dev::addUpdateServer(http, updateDir);
        dev::addFilePages(http, files, tokenCheck);

        // Stays null with --no-tls, and every later https step is guarded on that.
        std::unique_ptr<httplib::SSLServer> https;
        std::string certPath = o.cert;
        if (o.tls) {
            std::string keyPath = o.key;
            // Without --cert, a self-signed pair under DATA/tls is used, set up by
            // ensureSelfSignedCert.
            if (certPath.empty()) {
                certPath = (o.data / "tls" / "devservices-cert.pem").string();
                keyPath = (o.data / "tls" / "devservices-key.pem").string();
                dev::ensureSelfSignedCert(certPath, keyPath);
            }
            https = std::make_unique<httplib::SSLServer>(certPath.c_str(), keyPath.c_str());
            // A bad certificate or key shows up through is_valid rather than as an exception, so
            // it is checked here.
            if (!https->is_valid()) throw std::runtime_error("cannot load " + certPath);
            configure(*https, o, logMutex);
            // The face service is reached over TLS only; the other pages are
            // offered there as well.
            face.addRoutes(*https);
            dev::addExternalAddress(*https);
            dev::addAddressSearch(*https);
            dev::addUpdateServer(*https, updateDir);
            dev::addFilePages(*https, files, tokenCheck);
        }

        // Both servers bind before either loop starts, so a busy port fails the whole start before
        // anything is announced.
        const int httpPort = bindServer(http, o.bind, o.port);
        if (httpPort < 0)
            throw std::runtime_error("cannot listen on port " + std::to_string(o.port));
        int httpsPort = 0;
        if (https) {
            httpsPort = bindServer(*https, o.bind, o.tlsPort);
            if (httpsPort < 0)
                throw std::runtime_error("cannot listen on port " + std::to_string(o.tlsPort));
        }
        const std::string host = shownHost(o.bind);
        // The version file points clients at the HTTP listener with its actual port, which differs
        // from the option when --port 0 was given.
        dev::writeDefaultVersionFile(
            updateDir, "http://" + host + ":" + std::to_string(httpPort) + "/update/");

        // listen_after_bind blocks in the accept loop, so each server gets its own thread. The
        // lambdas hold references to locals that outlive the joins.
        std::thread httpThread([&http] { http.listen_after_bind(); });
        std::thread httpsThread;
        if (https) httpsThread = std::thread([&https] { https->listen_after_bind(); });

        // stop() does nothing to a server whose loop has not started yet, so the
        // stop signal is only taken once both are running.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Polls every 5 ms, for at most 10 s, until each server that was started reports running.
        while ((!http.is_running() || (https && !https->is_running())) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const bool started = http.is_running() && (!https || https->is_running());
        if (started) {
            std::cout << "http http://" << host << ':' << httpPort << "/\n";
            if (https) {
                std::cout << "https https://" << host << ':' << httpsPort << "/ " << certPath
                          << '\n';
            }
            // "ready" follows the addresses and endl flushes it, so a reader of stdout can wait
            // for this line before connecting.
            std::cout << "ready" << std::endl;
            int sig = 0;
            // Waits for SIGTERM or SIGINT; because both are blocked, they arrive here instead of
            // ending the process.
            sigwait(&stopSignals, &sig);
        } else {
            // A loop that never started cannot be stopped; leave without joining.
            std::cerr << "pomini-devservices: the listeners did not start\n";
            // _Exit skips destructors, so the still-joinable std::thread objects are never
            // destroyed, which would otherwise call std::terminate.
            std::_Exit(1);
        }
        // stop ends each loop, after which its thread returns and can be joined; the servers must
        // outlive these joins.
        http.stop();
        if (https) https->stop();
        httpThread.join();
        if (httpsThread.joinable()) httpsThread.join();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "pomini-devservices: " << e.what() << '\n';
        return 1;
    }
}

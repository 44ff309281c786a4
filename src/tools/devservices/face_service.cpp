/*
 * Handles the face-recognition reset on POST /initlabormini: it checks mid, scode and jno and
 * requires deleteAll=YES. Each accepted reset is appended as one JSON line to resets.jsonl in the
 * service directory and timed per (mid, scode, jno) on the steady clock. When busySeconds is
 * positive, a repeat of the same key within that span gets the still-running word and is neither
 * logged nor re-timed. One mutex covers the check, the file append and the time update, so
 * concurrent resets are handled one at a time.
 */
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>

#include "services.h"

namespace pomini::devservices {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// Status words the client looks for: a success answer starts with "OK" (the
// default answer), a
// reset still running is reported with "QUERY_NO_AFFECTED". A refused request
// starts with neither.
constexpr const char* kStillRunning = "QUERY_NO_AFFECTED";
// A refusal names the offending field after this prefix, e.g. the prefix followed by "jno".
// Starting with neither OK nor the busy word marks it as refused.
constexpr const char* kInvalid = "INVALID_REQUEST 요청 값이 올바르지 않습니다: ";
constexpr std::size_t kMaxField = 20;

// Accepts 1 to 20 bytes with no control characters; because the limit is in bytes, a Korean value
// holds at most six syllables.
bool plainField(const std::string& v) {
    if (v.empty() || v.size() > kMaxField) return false;
    for (unsigned char c : v) {
        if (c < 0x20 || c == 0x7f) return false;
    }
    return true;
}

std::string nowText() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    // localtime_r instead of localtime, because handlers run on several threads.
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

}  // namespace

FaceService::FaceService(fs::path dir, int busySeconds, std::string answer, int status)
    : m_dir(std::move(dir)), m_busy(busySeconds), m_answer(std::move(answer)), m_status(status) {
    fs::create_directories(m_dir);
}

void FaceService::addRoutes(httplib::Server& server) {
    server.Post("/initlabormini", [this](const httplib::Request& req, httplib::Response& res) {
        handleReset(req, res);
    });
}

void FaceService::handleReset(const httplib::Request& req, httplib::Response& res) {
    const std::string mid = req.get_param_value("mid");
    const std::string scode = req.get_param_value("scode");
    const std::string jno = req.get_param_value("jno");
    const std::string deleteAll = req.get_param_value("deleteAll");
    // Fields are checked in the order mid, scode, jno, and only the first bad one is reported.
    for (const auto& [key, v] : {std::pair{"mid", &mid}, {"scode", &scode}, {"jno", &jno}}) {
        if (!plainField(*v)) return sendText(res, 400, std::string(kInvalid) + key);
    }
    if (deleteAll != "YES") return sendText(res, 400, std::string(kInvalid) + "deleteAll");

    // The parts are joined with the 0x1f byte. plainField rejects control bytes, so no field can
    // contain it and two different triples never share a key.
    const std::string key = mid + '\x1f' + scode + '\x1f' + jno;
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(m_mutex);
    // With busy 0 the map is still updated but never read.
    if (m_busy.count() > 0) {
        const auto it = m_lastReset.find(key);
        // Only the time of the last accepted reset counts. For example with 30 s, resets at 0 s
        // and 20 s get OK and then the busy word, and one at 35 s is accepted again.
        if (it != m_lastReset.end() && now - it->second < m_busy) {
            return sendText(res, 200, kStillRunning);
        }
    }
    const json line = {{"time", nowText()},      {"mid", mid},
                       {"scode", scode},         {"jno", jno},
                       {"deleteAll", deleteAll}, {"from", req.remote_addr}};
    std::ofstream out(m_dir / "resets.jsonl", std::ios::app | std::ios::binary);
    out << line.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
    out.flush();
    // A failed open or write returns 500 and leaves the key untimed, so a retry is not answered as
    // still running.
    if (!out) return sendText(res, 500, "ERROR 요청을 기록할 수 없습니다.");
    m_lastReset[key] = now;
    // Status and body come from the command line, so a test can set what an accepted reset looks
    // like.
    sendText(res, m_status, m_answer);
}

}  // namespace pomini::devservices

/*
 * Serves files placed by hand in one folder through GET /update/<name>, and writes a default
 * newpomini.ini version file when the folder has none. A requested name must pass isPlainFileName
 * and must be a regular file. It is then read whole and sent with Cache-Control: no-cache.
 */
#include <fstream>
#include <sstream>

#include "services.h"

namespace pomini::devservices {

namespace fs = std::filesystem;

namespace {

// Update files are placed by hand; only plain names are served, so a request
// can never name a file outside the update folder.
bool isPlainFileName(const std::string& name) {
    // A leading dot refuses hidden files, ".", and ".."; because a slash is never allowed, the
    // joined path cannot leave updateDir.
    if (name.empty() || name.size() > 128 || name[0] == '.') return false;
    for (char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

void addUpdateServer(httplib::Server& server, fs::path updateDir) {
    server.Get(
        R"(/update/([^/]+))", [updateDir](const httplib::Request& req, httplib::Response& res) {
            const std::string name = req.matches[1];
            const fs::path path = updateDir / name;
            std::error_code ec;
            // The error_code turns a stat failure into a 404 instead of an exception.
            if (!isPlainFileName(name) || !fs::is_regular_file(path, ec)) {
                return sendText(res, 404, "파일이 존재하지 않습니다.");
            }
            std::ifstream in(path, std::ios::binary);
            if (!in.is_open()) return sendText(res, 500, "파일을 읽을 수 없습니다.");
            std::ostringstream bytes;
            bytes << in.rdbuf();
            // The version file is read as INI text in whatever encoding it was saved.
            const char* type = endsWith(name, ".ini") ? "text/plain" : "application/octet-stream";
            res.set_header("Cache-Control", "no-cache");
            res.set_content(std::move(bytes).str(), type);
        });
}

void writeDefaultVersionFile(const fs::path& updateDir, const std::string& serverDir) {
    fs::create_directories(updateDir);
    const fs::path path = updateDir / "newpomini.ini";
    // An existing version file is never overwritten, so a hand-edited one is kept.
    if (fs::exists(path)) return;
    std::ofstream out(path, std::ios::binary);
    // The file uses CRLF line ends.
    out << "[POMINI_INFO]\r\n"
        << "VER=1.0\r\n"
        << "InfoFName=newpomini.ini\r\n"
        << "ServerDir=" << serverDir << "\r\n"
        << "Infotxt=pelmoramini 1.0\r\n"
        << "\r\n"
        << "[POMINI_INFO_PC]\r\n"
        << "LocalAlias=pomini\r\n"
        << "ExeDir=pelmoramini-setup.exe\r\n"
        << "ExeDirUp=pominiup.exe\r\n";
}

}  // namespace pomini::devservices

#pragma once
// Route groups of pomini-devservices. Each add* function mounts one stand-in
// on a server; the main program decides which listener carries which.
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "file_store.h"

namespace pomini::devservices {

// GET /myip: the caller's address as plain text.
void addExternalAddress(httplib::Server& server);

// GET /address/search (JSON) and GET /address/page, /address/popup (HTML).
void addAddressSearch(httplib::Server& server);

// GET /update/<file>: files of `updateDir`, names limited to letters, digits, ".", "_", "-".
void addUpdateServer(httplib::Server& server, std::filesystem::path updateDir);
// Writes a version file into `updateDir` when there is none, publishing
// version 1.0 from `serverDir` (a URL ending in "/").
void writeDefaultVersionFile(const std::filesystem::path& updateDir, const std::string& serverDir);

// Whose a bearer token is, as the application server that issued it says.
struct TokenOwner {
    enum class Kind {
        Member,      // valid: `mid` is its member
        Refused,     // the application server refused it
        Unavailable  // no answer that says either
    };
    Kind kind = Kind::Refused;
    std::string mid;
};
using TokenCheck = std::function<TokenOwner(const std::string& token)>;

// Asks the application server at `appServerUrl` ("http://host:port") whose a
// token is: the member of the session the token opens there. Every call asks
// again, so a token ended by logout or a password change stops at once.
TokenCheck appServerTokenCheck(std::string appServerUrl);

// /miniFile/fileupload.php, filedownload.php, filedelete.php over `store`.
// Every page needs "Authorization: Bearer <token>" that `check` accepts, and
// serves only the folders of the token's member (<gubun>/<mid>/…).
void addFilePages(httplib::Server& server, FileStore& store, TokenCheck check);

// The reset request of the face-recognition service. Every accepted request is
// appended as one JSON line to <dir>/resets.jsonl. With busySeconds > 0 a
// second reset of the same worker within that time is refused as still running.
// An accepted reset is answered with `answer` and HTTP status `status`, so a
// client can be shown every answer the real service may give.
class FaceService {
public:
    FaceService(std::filesystem::path dir, int busySeconds, std::string answer = "OK",
                int status = 200);
    void addRoutes(httplib::Server& server);

private:
    void handleReset(const httplib::Request& req, httplib::Response& res);

    std::filesystem::path m_dir;
    std::chrono::seconds m_busy;
    std::string m_answer;
    int m_status;
    std::mutex m_mutex;
    std::map<std::string, std::chrono::steady_clock::time_point> m_lastReset;
};

// Responses shared by the route groups.
void sendText(httplib::Response& res, int status, const std::string& text);

}  // namespace pomini::devservices

/*
 * Serves the file-server pages under /miniFile: an upload form, the upload itself, download and
 * delete. Each request first resolves the caller's member from its bearer token through the
 * TokenCheck. appServerTokenCheck builds that check by asking the application server to run a
 * statement as the token's member. Folders are then built or read from the request, normalised,
 * and must sit under <gubun>/<mid> of that same member before the FileStore is touched. The order
 * is token, then path shape, then ownership, so a request without a valid token never reaches the
 * path checks.
 */
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "services.h"

namespace pomini::devservices {

namespace {

// Texts of the pages. The client reads the lines of an answer and takes a line
// with "완료" as success, so no failure text may contain that word.
constexpr const char* kBadRequest = "잘못된 요청입니다: ";
constexpr const char* kBadPath = "잘못된 파일 경로입니다.";
constexpr const char* kNoFile = "업로드할 파일이 없습니다.";
constexpr const char* kNotFound = "파일이 존재하지 않습니다.";
constexpr const char* kNothingToDelete = "삭제할 파일이 존재하지 않습니다.";
constexpr const char* kNoToken = "로그인 정보가 없거나 만료되었습니다. 다시 로그인하세요.";
constexpr const char* kOtherMember = "다른 회원의 파일에는 접근할 수 없습니다.";
constexpr const char* kCheckDown = "로그인 정보를 확인할 수 없습니다. 잠시 후 다시 시도하세요.";

// A token as it may travel in a header: visible ASCII only, of a sane length.
bool plausibleToken(std::string_view token) {
    // Refuses spaces, control bytes, non-ASCII bytes and anything over 4096 bytes before the token
    // is placed in an outgoing header.
    if (token.empty() || token.size() > 4096) return false;
    for (unsigned char c : token) {
        if (c <= 0x20 || c >= 0x7f) return false;
    }
    return true;
}

// The member of the caller's bearer token. Without one the request is
// answered here (401 no or refused token, 503 no verdict) and nullopt returned.
std::optional<std::string> callerMember(const TokenCheck& check, const httplib::Request& req,
                                        httplib::Response& res) {
    constexpr std::string_view kBearer = "Bearer ";
    const std::string auth = req.get_header_value("Authorization");
    // Only the exact prefix "Bearer ", with a capital B and one space, is recognised; anything
    // else leaves the token empty.
    const std::string token = auth.starts_with(kBearer) ? auth.substr(kBearer.size()) : "";
    TokenOwner owner;
    // An implausible token is never sent to the application server, and owner keeps its default
    // value.
    if (plausibleToken(token)) owner = check(token);
    switch (owner.kind) {
        case TokenOwner::Kind::Member:
            // A Member verdict with an empty mid falls through and is answered like a refused
            // token.
            if (!owner.mid.empty()) return owner.mid;
            [[fallthrough]];
        case TokenOwner::Kind::Refused:
            res.set_header("WWW-Authenticate", "Bearer");
            sendText(res, 401, kNoToken);
            return std::nullopt;
        case TokenOwner::Kind::Unavailable:
            sendText(res, 503, kCheckDown);
            return std::nullopt;
    }
    return std::nullopt;
}

// Whether a stored folder (<gubun>/<mid>[/…], normalised) is the member's.
bool folderOfMember(const std::string& folder, const std::string& mid) {
    // Takes the text between the first and second slash. For example "photo/m01/sub" and
    // "photo/m01" both give "m01"; a folder with no slash belongs to no member.
    const auto first = folder.find('/');
    if (first == std::string::npos) return false;
    const auto second = folder.find('/', first + 1);
    const std::string part = folder.substr(
        first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    return part == mid;
}

// A value from the query, or from a form field of a multipart body.
std::string value(const httplib::Request& req, const char* key) {
    // The query wins over the body. A multipart part counts only when it has no filename, so an
    // uploaded file is never read as a form value.
    if (req.has_param(key)) return req.get_param_value(key);
    if (req.has_file(key)) {
        const auto f = req.get_file_value(key);
        if (f.filename.empty()) return f.content;
    }
    return {};
}

// The stored folder of an upload: <gubun>/<mid>[/<datedir>].
std::optional<std::string> uploadFolder(const httplib::Request& req) {
    const std::string datedir = value(req, "datedir");
    // The whole path, datedir included, is assembled first; normaliseFolder then decides its final
    // shape or refuses it.
    std::string folder = value(req, "gubun") + "/" + value(req, "mid");
    if (!datedir.empty()) folder += "/" + datedir;
    // Each of gubun and mid must be one part of its own.
    if (!isValidName(value(req, "gubun")) || !isValidName(value(req, "mid"))) return std::nullopt;
    return normaliseFolder(folder);
}

// Escapes the five HTML-special characters so the action URL cannot leave its double-quoted
// attribute.
std::string htmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

// RFC 5987 value of filename*: UTF-8 bytes, everything but unreserved characters escaped.
std::string percentEncode(const std::string& s) {
    // Each byte outside the unreserved set becomes %XY in uppercase hex. For example a space
    // becomes %20, and each of the three UTF-8 bytes of a Korean syllable gets its own triple.
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return out;
}

// Plain fallback for old browsers: ASCII letters, digits and ".-_" only.
std::string asciiFallback(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
        // Each other byte becomes one underscore, so a two-syllable Korean name gives six
        // underscores; only an empty name becomes "file".
        out.push_back(plain ? static_cast<char>(c) : '_');
    }
    return out.empty() ? "file" : out;
}

// Shows the form only after the same token, path and ownership checks as the upload, so it appears
// only for a folder the caller could upload to.
void uploadForm(const TokenCheck& check, const httplib::Request& req, httplib::Response& res) {
    const auto mid = callerMember(check, req, res);
    if (!mid) return;
    const auto folder = uploadFolder(req);
    const std::string name = value(req, "refilename");
    if (!folder || !isValidName(name)) return sendText(res, 400, kBadPath);
    if (!folderOfMember(*folder, *mid)) return sendText(res, 403, kOtherMember);
    // The form posts back to this page with the same query.
    std::string action = "fileupload.php?";
    // Rebuilds the query from the four keys in a fixed order, each percent-encoded, so the POST
    // carries the same values; a missing datedir is sent empty.
    bool first = true;
    for (const char* key : {"gubun", "mid", "datedir", "refilename"}) {
        if (!first) action += '&';
        first = false;
        action += std::string(key) + "=" + httplib::detail::encode_query_param(value(req, key));
    }
    res.set_content(
        "<!DOCTYPE html>\n<html lang=\"ko\"><head><meta charset=\"utf-8\">"
        "<title>파일업로드</title></head><body>\n"
        "<form method=\"post\" enctype=\"multipart/form-data\" action=\"" +
            htmlEscape(action) +
            "\">\n<input type=\"file\" name=\"upfile\">\n"
            "<input type=\"submit\" value=\"업로드\">\n</form>\n</body></html>\n",
        "text/html; charset=utf-8");
}

void upload(FileStore& store, const TokenCheck& check, const httplib::Request& req,
            httplib::Response& res) {
    const auto mid = callerMember(check, req, res);
    if (!mid) return;
    // Unlike the form page, the upload names the first missing required field instead of reporting
    // a bad path.
    for (const char* key : {"gubun", "mid", "refilename"}) {
        if (value(req, key).empty()) return sendText(res, 400, std::string(kBadRequest) + key);
    }
    const auto folder = uploadFolder(req);
    const std::string name = value(req, "refilename");
    if (!folder || !isValidName(name)) return sendText(res, 400, kBadPath);
    if (!folderOfMember(*folder, *mid)) return sendText(res, 403, kOtherMember);

    const httplib::MultipartFormData* file = nullptr;
    // The part named upfile is preferred; otherwise the first part in the map that has a filename
    // is taken, so a client may use another field name.
    if (req.has_file("upfile") && !req.get_file_value("upfile").filename.empty()) {
        file = &req.files.find("upfile")->second;
    } else {
        for (const auto& [_, part] : req.files) {
            if (!part.filename.empty()) {
                file = &part;
                break;
            }
        }
    }
    if (!file) return sendText(res, 400, kNoFile);

    // The file is stored under refilename; the client's own filename is kept, cleaned, only as the
    // original name.
    const std::string original = cleanOriginalName(file->filename);
    store.put(*folder, name, original, file->content);
    // The saved name comes first: an own name that happens to contain the word
    // of success must not end the reading before the saved name is known.
    sendText(res, 200, "확장파일명:" + name + "\n원본파일명:" + original + "\n파일 업로드 완료\n");
}

void download(FileStore& store, const TokenCheck& check, const httplib::Request& req,
              httplib::Response& res) {
    const auto mid = callerMember(check, req, res);
    if (!mid) return;
    // Download and delete take a ready-made folder in fileDir and normalise it, rather than
    // building it from gubun and mid.
    const auto folder = normaliseFolder(req.get_param_value("fileDir"));
    const std::string name = req.get_param_value("name_save");
    if (!folder || !isValidName(name)) return sendText(res, 400, kBadPath);
    if (!folderOfMember(*folder, *mid)) return sendText(res, 403, kOtherMember);
    auto file = store.get(*folder, name);
    if (!file) return sendText(res, 404, kNotFound);
    std::string shown = file->originalName;
    // name_orig, when given, replaces the stored original name for this download only.
    if (req.has_param("name_orig")) shown = cleanOriginalName(req.get_param_value("name_orig"));
    // Both forms are sent: filename with the ASCII fallback for old browsers, and filename* with
    // the full UTF-8 name.
    res.set_header("Content-Disposition", "attachment; filename=\"" + asciiFallback(shown) +
                                              "\"; filename*=UTF-8''" + percentEncode(shown));
    res.set_content(std::move(file->content), "application/octet-stream");
}

void remove(FileStore& store, const TokenCheck& check, const httplib::Request& req,
            httplib::Response& res) {
    const auto mid = callerMember(check, req, res);
    if (!mid) return;
    const auto folder = normaliseFolder(req.get_param_value("fileDir"));
    const std::string name = req.get_param_value("name_save");
    if (!folder || !isValidName(name)) return sendText(res, 400, kBadPath);
    if (!folderOfMember(*folder, *mid)) return sendText(res, 403, kOtherMember);
    // A missing file gives 404 with a text that lacks the success word.
    if (!store.remove(*folder, name)) return sendText(res, 404, kNothingToDelete);
    // This text contains the word the client takes as success.
    sendText(res, 200, "삭제완료\n");
}

}  // namespace

// Each check opens a new client with a 5 s connect and a 15 s read timeout. No answer, or one that
// cannot be read, gives Unavailable, which callerMember turns into 503. A 401 or 403 gives
// Refused, which becomes 401.
TokenCheck appServerTokenCheck(std::string appServerUrl) {
    return [url = std::move(appServerUrl)](const std::string& token) -> TokenOwner {
        using Kind = TokenOwner::Kind;
        httplib::Client client(url);
        client.set_connection_timeout(5, 0);
        client.set_read_timeout(15, 0);
        // The member of the session the token opens: the application server
        // checks seal, expiry and session (logout, password change) and runs
        // the statement as the token's member.
        const httplib::Headers headers{{"Authorization", "Bearer " + token}};
        const std::string body = R"json({"provider":"dstpOpen1","sql":"select pomini_mid()"})json";
        auto res =
            client.Post("/datasnap/rest/TServerMethods2/Open", headers, body, "application/json");
        if (!res) return {Kind::Unavailable, {}};
        // 403: the member's token alone, before a person has signed in.
        if (res->status == 401 || res->status == 403) return {Kind::Refused, {}};
        if (res->status != 200) return {Kind::Unavailable, {}};
        // Parsing without exceptions gives a discarded value on bad JSON, which is_object then
        // rejects.
        const auto answer = nlohmann::json::parse(res->body, nullptr, false);
        if (!answer.is_object()) return {Kind::Unavailable, {}};
        const auto rows = answer.find("rows");
        // The only accepted shape is exactly one row whose first cell is a non-empty string, e.g.
        // {"rows":[["m01"]]}.
        if (rows == answer.end() || !rows->is_array() || rows->size() != 1) {
            return {Kind::Unavailable, {}};
        }
        const auto& row = (*rows)[0];
        if (!row.is_array() || row.empty() || !row[0].is_string()) return {Kind::Unavailable, {}};
        const std::string mid = row[0].get<std::string>();
        if (mid.empty()) return {Kind::Unavailable, {}};
        return {Kind::Member, mid};
    };
}

// Handlers capture the store by reference, so it must outlive the server, while the check is
// copied into each handler. Delete answers GET and POST with the same handler.
void addFilePages(httplib::Server& server, FileStore& store, TokenCheck check) {
    server.Get("/miniFile/fileupload.php",
               [check](const httplib::Request& req, httplib::Response& res) {
                   uploadForm(check, req, res);
               });
    server.Post("/miniFile/fileupload.php",
                [&store, check](const httplib::Request& req, httplib::Response& res) {
                    upload(store, check, req, res);
                });
    server.Get("/miniFile/filedownload.php",
               [&store, check](const httplib::Request& req, httplib::Response& res) {
                   download(store, check, req, res);
               });
    const auto del = [&store, check](const httplib::Request& req, httplib::Response& res) {
        remove(store, check, req, res);
    };
    server.Get("/miniFile/filedelete.php", del);
    server.Post("/miniFile/filedelete.php", del);
}

}  // namespace pomini::devservices

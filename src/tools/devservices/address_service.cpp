/*
 * Serves the development address search over HTTP as a JSON search endpoint, an opener page and a
 * pop-up page that queries it. handleSearch checks q, page and size, asks searchAddresses for
 * every match, then cuts one page out of the list and reports the full total beside it. The pop-up
 * fetches /address/search with size=100 and shows either the error message or the list. A click on
 * an entry copies its five fields into the opener's inputs of the same names and closes the
 * pop-up. addExternalAddress is a separate route that reports the caller's own address at /myip.
 */
#include <nlohmann/json.hpp>

#include "address_book.h"
#include "services.h"

namespace pomini::devservices {

using json = nlohmann::json;

namespace {

// User-facing messages; sendError pairs each with a machine-readable code, and the pop-up shows
// the message text as it is.
constexpr const char* kBlankQuery = "검색어를 입력하세요.";
constexpr const char* kLongQuery = "검색어가 너무 깁니다.";
constexpr const char* kBadPage = "페이지 번호가 올바르지 않습니다.";
constexpr const char* kBadSize = "한 페이지의 건수가 올바르지 않습니다.";
// The cap counts UTF-8 bytes, because it is checked with size(); a Korean syllable takes three of
// them.
constexpr std::size_t kMaxQueryBytes = 200;
constexpr int kDefaultPageSize = 10;
// A larger size is refused rather than clamped; the pop-up asks for exactly this many.
constexpr int kMaxPageSize = 100;

// error_handler_t::replace makes dump substitute invalid UTF-8 in any string instead of throwing
// while the answer is built.
void sendJson(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace),
                    "application/json; charset=utf-8");
}

// Every validation failure is a 400 with a body of the form {"error":{"code":…,"message":…}}; the
// pop-up checks d.error to tell it apart from a result.
void sendError(httplib::Response& res, const char* code, const char* message) {
    sendJson(res, 400, {{"error", {{"code", code}, {"message", message}}}});
}

// A whole positive number up to `max`, or 0 when the text is anything else.
int positive(const std::string& text, int max) {
    // More than six characters is refused before the loop, so value stays below 1,000,000 and
    // cannot overflow int. For example "0012" gives 12, "1e3" gives 0, and "0" gives 0, which
    // callers treat as invalid.
    if (text.empty() || text.size() > 6) return 0;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value <= max ? value : 0;
}

void handleSearch(const httplib::Request& req, httplib::Response& res) {
    const std::string query = req.get_param_value("q");
    // A query of only whitespace, or an empty q, is refused as blank before the length check runs.
    if (query.find_first_not_of(" \t\r\n\f\v") == std::string::npos) {
        return sendError(res, "blank_query", kBlankQuery);
    }
    if (query.size() > kMaxQueryBytes) return sendError(res, "long_query", kLongQuery);
    // An absent parameter falls back to page 1 or kDefaultPageSize; a parameter that is present
    // but malformed is an error, never a default.
    int page = 1;
    if (req.has_param("page")) {
        page = positive(req.get_param_value("page"), 100000);
        if (page == 0) return sendError(res, "bad_page", kBadPage);
    }
    int size = kDefaultPageSize;
    if (req.has_param("size")) {
        size = positive(req.get_param_value("size"), kMaxPageSize);
        if (size == 0) return sendError(res, "bad_size", kBadSize);
    }

    const auto found = searchAddresses(query);
    json results = json::array();
    // Zero-based index of the page's first match, computed in size_t. For example page 3 with size
    // 10 starts at index 20; a page past the end gives an empty results array with the real total.
    const std::size_t first = static_cast<std::size_t>(page - 1) * size;
    // Copying stops at whichever comes first, the end of the matches or the end of the page.
    for (std::size_t i = first; i < found.size() && i < first + size; ++i) {
        const Address& a = found[i];
        results.push_back({{"zipNo", a.zipNo},
                           {"roadAddrPart1", a.roadAddrPart1},
                           {"addrDetail", a.addrDetail},
                           {"roadAddrPart2", a.roadAddrPart2},
                           {"jibunAddr", a.jibunAddr}});
    }
    // total counts every match, not just this page, so a client can work out how many pages there
    // are.
    sendJson(res, 200,
             {{"total", found.size()}, {"page", page}, {"pageSize", size}, {"results", results}});
}

// The browser form of the search: an opener page with the five named inputs and
// a "btn" input that opens the pop-up; the pop-up writes the chosen address back
// into the opener and closes itself.
constexpr const char* kOpenerPage = R"html(<!DOCTYPE html>
<html lang="ko"><head><meta charset="utf-8"><title>주소 검색</title></head>
<body>
<input type="button" name="btn" value="주소 검색"
 onclick="window.open('/address/popup', 'zipPopup', 'width=600,height=480')">
<form>
<input type="text" name="zipNo" readonly>
<input type="text" name="roadAddrPart1" readonly>
<input type="text" name="addrDetail">
<input type="text" name="roadAddrPart2" readonly>
<input type="text" name="jibunAddr" readonly>
</form>
</body></html>
)html";

// The pop-up calls the search by relative path, so it works on whichever listener served it. put()
// fills only the fields the opener actually has, and closes the window even without an opener.
constexpr const char* kPopupPage = R"html(<!DOCTYPE html>
<html lang="ko"><head><meta charset="utf-8"><title>우편번호 검색</title></head>
<body>
<form id="f"><input type="text" id="q" autofocus> <button type="submit">검색</button></form>
<p id="msg"></p>
<ul id="list"></ul>
<script>
function put(a) {
  var doc = window.opener && window.opener.document;
  if (doc) {
    ['zipNo', 'roadAddrPart1', 'addrDetail', 'roadAddrPart2', 'jibunAddr'].forEach(function (n) {
      var el = doc.getElementsByName(n)[0];
      if (el) el.value = a[n];
    });
  }
  window.close();
}
document.getElementById('f').onsubmit = function (e) {
  e.preventDefault();
  var list = document.getElementById('list'), msg = document.getElementById('msg');
  list.textContent = ''; msg.textContent = '';
  fetch('/address/search?size=100&q=' + encodeURIComponent(document.getElementById('q').value))
    .then(function (r) { return r.json(); })
    .then(function (d) {
      if (d.error) { msg.textContent = d.error.message; return; }
      if (!d.results.length) { msg.textContent = '검색 결과가 없습니다.'; return; }
      d.results.forEach(function (a) {
        var li = document.createElement('li'), link = document.createElement('a');
        link.href = '#';
        link.textContent = a.zipNo + ' ' + a.roadAddrPart1 + ' ' + a.roadAddrPart2 +
                           ' / ' + a.jibunAddr;
        link.onclick = function (ev) { ev.preventDefault(); put(a); };
        li.appendChild(link); list.appendChild(li);
      });
    });
};
</script>
</body></html>
)html";

}  // namespace

// Declared outside the anonymous namespace so the other service files can share it; every
// plain-text answer carries the same UTF-8 content type.
void sendText(httplib::Response& res, int status, const std::string& text) {
    res.status = status;
    res.set_content(text, "text/plain; charset=utf-8");
}

// Answers with the address the connection came from, as this server sees it, in plain text.
void addExternalAddress(httplib::Server& server) {
    server.Get("/myip", [](const httplib::Request& req, httplib::Response& res) {
        std::string addr = req.remote_addr;
        // An IPv4 caller on a dual-stack socket shows as ::ffff:a.b.c.d.
        if (addr.rfind("::ffff:", 0) == 0 && addr.find('.') != std::string::npos) {
            // Drops the seven-character "::ffff:" prefix only when the rest contains a dot, so an
            // IPv6 address without an embedded IPv4 part is left alone.
            addr.erase(0, 7);
        }
        sendText(res, 200, addr);
    });
}

// Registers the JSON search and its two HTML pages; main calls this once for each listener.
void addAddressSearch(httplib::Server& server) {
    server.Get("/address/search", handleSearch);
    server.Get("/address/page", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(kOpenerPage, "text/html; charset=utf-8");
    });
    server.Get("/address/popup", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(kPopupPage, "text/html; charset=utf-8");
    });
}

}  // namespace pomini::devservices

// External address, address search and update files through the real binary.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <set>

#include "devservices_harness.h"

namespace pomini::devtest {
namespace {

using json = nlohmann::json;

class LookupPages : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_dev = std::make_unique<DevServices>(); }
    static void TearDownTestSuite() { s_dev.reset(); }
    static std::unique_ptr<DevServices> s_dev;

    // ASSERT macros need a void function, so this helper uses EXPECT and returns an empty JSON
    // when no answer came. The Content-Type check also covers error answers, and json::parse
    // throws if the body is not JSON.
    static json search(const std::string& query, int expectStatus = 200) {
        auto res = s_dev->http().Get("/address/search?" + query);
        EXPECT_TRUE(res) << query;
        if (!res) return {};
        EXPECT_EQ(res->status, expectStatus) << query;
        EXPECT_EQ(res->get_header_value("Content-Type"), "application/json; charset=utf-8");
        return json::parse(res->body);
    }
    // Percent-encodes the search text into a q= parameter.
    static std::string q(const std::string& text) {
        return "q=" + httplib::detail::encode_query_param(text);
    }
};
std::unique_ptr<DevServices> LookupPages::s_dev;

TEST_F(LookupPages, ExternalAddressIsTheCallersAddressAsPlainText) {
    auto plain = s_dev->http().Get("/myip");
    auto tls = s_dev->https()->Get("/myip");
    // Both the plain and the TLS listener must report the loopback caller as plain text.
    for (const auto* res : {&plain, &tls}) {
        ASSERT_TRUE(*res);
        EXPECT_EQ((*res)->status, 200);
        EXPECT_EQ((*res)->body, "127.0.0.1");
        EXPECT_EQ((*res)->get_header_value("Content-Type"), "text/plain; charset=utf-8");
    }
}

TEST_F(LookupPages, AddressSearchFindsByRoadOldAddressOrPostalCode) {
    struct Case {
        const char* query;
        std::set<std::string> zips;  // every postal code expected, nothing else
    };
    // size=100 puts every hit on one page. total must equal the number of distinct postal codes,
    // so each expected address has its own code. The empty sets show that a query matches only
    // when all its words fit one address.
    const Case cases[] = {
        {"세종대로 110", {"04524"}},
        {"세종대로110", {"04524"}},  // blanks ignored
        {"  세종대로   110 ", {"04524"}},
        {"태평로1가 31", {"04524"}},            // old address
        {"04320", {"04320"}},                   // postal code
        {"apec로", {"48060"}},                  // ASCII letters in any case
        {"부산 해운대구", {"48060", "48058"}},  // every word must occur
        {"서울 반포동", {"06546", "06579"}},
        {"올림픽로", {"05551", "05500", "05540"}},
        {"유니스트길", {"44919"}},  // no reference part
        {"판교역로", {}},
        {"서울특별시 부산광역시", {}},  // words of two cities
        {"110 04320", {}},              // words of two addresses
    };
    for (const auto& c : cases) {
        const json body = search(q(c.query) + "&size=100");
        std::set<std::string> zips;
        for (const auto& r : body.at("results")) {
            zips.insert(r.at("zipNo").get<std::string>());
            for (const char* key : {"roadAddrPart1", "roadAddrPart2", "jibunAddr"}) {
                EXPECT_TRUE(r.at(key).is_string()) << key;
            }
            // Every result carries an empty addrDetail.
            EXPECT_EQ(r.at("addrDetail"), "") << c.query;
        }
        EXPECT_EQ(zips, c.zips) << c.query;
        EXPECT_EQ(body.at("total"), c.zips.size()) << c.query;
    }
}

TEST_F(LookupPages, AddressSearchAnswerCarriesTheFiveValues) {
    const json r = search(q("세종대로 110")).at("results").at(0);
    EXPECT_EQ(r, (json{{"zipNo", "04524"},
                       {"roadAddrPart1", "서울특별시 중구 세종대로 110"},
                       {"addrDetail", ""},
                       {"roadAddrPart2", "(태평로1가)"},
                       {"jibunAddr", "서울특별시 중구 태평로1가 31"}}));
}

TEST_F(LookupPages, AddressSearchPagesCoverEveryHitOnce) {
    const json all = search(q("서울특별시") + "&size=100");
    const std::size_t total = all.at("total");
    ASSERT_GT(total, 20u);
    std::set<std::string> seen;
    std::size_t count = 0;
    // Walks pages of 7 until an empty one, with total and page echoed on every page. With 23 hits,
    // pages 1 to 3 give 7 each, page 4 gives 2, and page 5 ends the loop.
    for (int page = 1;; ++page) {
        const json body = search(q("서울특별시") + "&size=7&page=" + std::to_string(page));
        EXPECT_EQ(body.at("total"), total);
        EXPECT_EQ(body.at("page"), page);
        if (body.at("results").empty()) break;
        EXPECT_LE(body.at("results").size(), 7u);
        for (const auto& r : body.at("results")) {
            seen.insert(r.at("roadAddrPart1").get<std::string>());
            ++count;
        }
    }
    // An equal count and an equal number of distinct roadAddrPart1 values show that no hit is
    // repeated or skipped across pages.
    EXPECT_EQ(count, total);
    EXPECT_EQ(seen.size(), total);
    // Without page and size: the first ten.
    EXPECT_EQ(search(q("서울특별시")).at("results").size(), 10u);
}

TEST_F(LookupPages, AddressSearchRefusesBadInputWithAKoreanMessage) {
    struct Case {
        std::string query;
        const char* code;
        const char* message;
    };
    // A missing or blank q, including tabs and line breaks, is blank_query, and 201 characters is
    // too long. page must be a positive number, and size must lie in 1..100, since 100 is accepted
    // by the search tests above.
    const Case cases[] = {
        {"", "blank_query", "검색어를 입력하세요."},
        {"q=", "blank_query", "검색어를 입력하세요."},
        {"q=%20%20%20", "blank_query", "검색어를 입력하세요."},
        {"q=%09%0A", "blank_query", "검색어를 입력하세요."},
        {q(std::string(201, 'a')), "long_query", "검색어가 너무 깁니다."},
        {q("서울") + "&page=0", "bad_page", "페이지 번호가 올바르지 않습니다."},
        {q("서울") + "&page=-1", "bad_page", "페이지 번호가 올바르지 않습니다."},
        {q("서울") + "&page=abc", "bad_page", "페이지 번호가 올바르지 않습니다."},
        {q("서울") + "&page=", "bad_page", "페이지 번호가 올바르지 않습니다."},
        {q("서울") + "&size=0", "bad_size", "한 페이지의 건수가 올바르지 않습니다."},
        {q("서울") + "&size=101", "bad_size", "한 페이지의 건수가 올바르지 않습니다."},
    };
    for (const auto& c : cases) {
        const json body = search(c.query, 400);
        EXPECT_EQ(body.at("error").at("code"), c.code) << c.query;
        EXPECT_EQ(body.at("error").at("message"), c.message) << c.query;
    }
}

TEST_F(LookupPages, AddressPageExposesTheNamedInputs) {
    auto res = s_dev->http().Get("/address/page");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    for (const char* name :
         {"btn", "zipNo", "roadAddrPart1", "addrDetail", "roadAddrPart2", "jibunAddr"}) {
        EXPECT_NE(res->body.find("name=\"" + std::string(name) + "\""), std::string::npos) << name;
    }
    auto popup = s_dev->http().Get("/address/popup");
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->status, 200);
    EXPECT_NE(popup->body.find("/address/search"), std::string::npos);
}

TEST_F(LookupPages, UpdateServerPublishesADefaultVersionFile) {
    auto res = s_dev->http().Get("/update/newpomini.ini");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // The default file uses CRLF line endings and points ServerDir at the HTTP port announced in
    // the banner.
    EXPECT_NE(res->body.find("[POMINI_INFO]\r\nVER=1.0\r\n"), std::string::npos);
    EXPECT_NE(res->body.find("ServerDir=http://127.0.0.1:" + std::to_string(s_dev->httpPort()) +
                             "/update/\r\n"),
              std::string::npos);
    for (const char* key :
         {"InfoFName=newpomini.ini", "[POMINI_INFO_PC]", "ExeDir=", "ExeDirUp="}) {
        EXPECT_NE(res->body.find(key), std::string::npos) << key;
    }
}

TEST_F(LookupPages, UpdateServerServesItsFilesByteForByteAndNothingElse) {
    const fs::path dir = s_dev->data() / "update";
    const std::string program("MZ\0\x01\xff program", 14);
    // Files written into data/update while the server runs are served at once, byte for byte;
    // secret.txt sits one level above update.
    writeFile(dir / "pominiup.exe", program);
    writeFile(dir / "pominiup.exe.sig", std::string("\x30\x45\x02\x21", 4));
    writeFile(dir / "empty.bin", "");
    writeFile(dir / ".hidden", "hidden");
    writeFile(s_dev->data() / "secret.txt", "secret");

    struct Case {
        const char* path;
        int status;
        std::string body;
    };
    // Hidden files, missing files and every dot-dot or encoded-slash form give 404, and no answer
    // may contain secret.
    const Case cases[] = {
        {"/update/pominiup.exe", 200, program},
        {"/update/pominiup.exe.sig", 200, std::string("\x30\x45\x02\x21", 4)},
        {"/update/empty.bin", 200, ""},
        {"/update/missing.exe", 404, "파일이 존재하지 않습니다."},
        {"/update/.hidden", 404, "파일이 존재하지 않습니다."},
        {"/update/..%2Fsecret.txt", 404, ""},
        {"/update/%2E%2E%2Fsecret.txt", 404, ""},
        {"/update/../secret.txt", 404, ""},
        {"/update/..", 404, "파일이 존재하지 않습니다."},
        {"/update/%2Fetc%2Fpasswd", 404, ""},
    };
    for (const auto& c : cases) {
        auto res = s_dev->http().Get(c.path);
        ASSERT_TRUE(res) << c.path;
        EXPECT_EQ(res->status, c.status) << c.path;
        EXPECT_EQ(res->body.find("secret"), std::string::npos) << c.path;
        // The body is compared only for 200 answers and for 404 answers with a known message; the
        // bare 404 cases check just the status and the absence of secret.
        if (c.status == 200 || !c.body.empty()) {
            EXPECT_EQ(res->body, c.body) << c.path;
        }
    }
}

}  // namespace
}  // namespace pomini::devtest

// File server pages and the face-recognition reset through the real binary.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

#include "devservices_harness.h"
#include "file_store.h"

namespace pomini::devtest {
namespace {

using json = nlohmann::json;

// Percent-encodes one query value, so Korean text, slashes, dots and backslashes reach the server
// as that single parameter's value.
std::string enc(const std::string& v) { return httplib::detail::encode_query_param(v); }

// Builds the upload URL from its four query values; an empty value is still sent, for example
// datedir= with nothing after it.
std::string uploadPath(const std::string& gubun, const std::string& mid, const std::string& datedir,
                       const std::string& name) {
    return "/miniFile/fileupload.php?gubun=" + enc(gubun) + "&mid=" + enc(mid) +
           "&datedir=" + enc(datedir) + "&refilename=" + enc(name);
}
std::string downloadPath(const std::string& dir, const std::string& name) {
    return "/miniFile/filedownload.php?fileDir=" + enc(dir) + "&name_save=" + enc(name);
}
std::string deletePath(const std::string& dir, const std::string& name) {
    return "/miniFile/filedelete.php?fileDir=" + enc(dir) + "&name_save=" + enc(name);
}

// An upload with member `mid`'s token.
httplib::Result upload(DevServices& dev, const std::string& mid, const std::string& path,
                       const std::string& fileName, const std::string& content) {
    // Sends a single multipart part named upfile, labelled application/pdf for every upload
    // whatever its bytes.
    httplib::MultipartFormDataItems items{{"upfile", content, fileName, "application/pdf"}};
    return dev.httpAs(mid).Post(path.c_str(), items);
}

// Every regular file below `root`, by name.
std::vector<std::string> fileNames(const fs::path& root) {
    // Only names are kept, and they are sorted, so two listings of the data folder compare equal
    // when the same files exist, whatever order the directory walk takes.
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (e.is_regular_file()) out.push_back(e.path().filename().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

class FilePages : public ::testing::Test {
protected:
    // One server serves the whole suite, so files written by one test are still there in the next;
    // tests that inspect the folder compare before and after listings.
    static void SetUpTestSuite() { s_dev = std::make_unique<DevServices>(); }
    static void TearDownTestSuite() { s_dev.reset(); }
    static std::unique_ptr<DevServices> s_dev;
};
std::unique_ptr<DevServices> FilePages::s_dev;

TEST_F(FilePages, UploadDownloadDeleteRoundTrip) {
    // The literal's own length: the embedded zero ends it for a plain constructor.
    static constexpr char kRaw[] = "%PDF-1.4\0\x01\xfe contract";
    // sizeof also counts the terminating zero: 21 bytes, of which 20 are kept.
    const std::string content(kRaw, sizeof kRaw - 1);
    // The download folder is gubun/mid/datedir, here labor/M0001/2026, and the file is addressed
    // by the saved name in refilename, not by the own name sent in the part.
    auto up = upload(*s_dev, "M0001", uploadPath("labor", "M0001", "2026", "800101-1234567_1"),
                     "근로계약서.pdf", content);
    ASSERT_TRUE(up);
    EXPECT_EQ(up->status, 200);
    // The answer gives the saved name, then the own name, then the completion line, each ending in
    // a newline.
    EXPECT_EQ(up->body,
              "확장파일명:800101-1234567_1\n원본파일명:근로계약서.pdf\n파일 업로드 완료\n");

    auto down = s_dev->httpAs("M0001").Get(downloadPath("labor/M0001/2026", "800101-1234567_1"));
    ASSERT_TRUE(down);
    EXPECT_EQ(down->status, 200);
    // All 20 bytes must come back, including the embedded zero; the header below expects one
    // underscore per UTF-8 byte of the five-character Korean stem (5 × 3 = 15), with .pdf kept,
    // and the exact name in the filename* form.
    EXPECT_EQ(down->body, content);
    // httplib's client undoes the percent escapes of header values when reading.
    EXPECT_EQ(down->get_header_value("Content-Disposition"),
              "attachment; filename=\"_______________.pdf\"; filename*=UTF-8''근로계약서.pdf");
    // The caller may name the download itself.
    auto named = s_dev->httpAs("M0001").Get(
        downloadPath("labor/M0001/2026", "800101-1234567_1") + "&name_orig=" + enc("계약.pdf"));
    ASSERT_TRUE(named);
    EXPECT_NE(named->get_header_value("Content-Disposition").find("UTF-8''계약.pdf"),
              std::string::npos);

    // Deleting is a GET to filedelete.php; afterwards the same download gives 404, and a second
    // delete gives 404 without the word 완료.
    auto del = s_dev->httpAs("M0001").Get(deletePath("labor/M0001/2026", "800101-1234567_1"));
    ASSERT_TRUE(del);
    EXPECT_EQ(del->status, 200);
    EXPECT_EQ(del->body, "삭제완료\n");

    auto gone = s_dev->httpAs("M0001").Get(downloadPath("labor/M0001/2026", "800101-1234567_1"));
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->status, 404);
    EXPECT_EQ(gone->body, "파일이 존재하지 않습니다.");
    auto again = s_dev->httpAs("M0001").Get(deletePath("labor/M0001/2026", "800101-1234567_1"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 404);
    EXPECT_EQ(again->body.find("완료"), std::string::npos);
}

// With datedir empty the file lives in labor/M0002, and a second upload under the same saved name
// replaces the first, so every download below must return second.
TEST_F(FilePages, FolderWithoutYearAndReplacedUpload) {
    const std::string path = uploadPath("labor", "M0002", "", "800101-1234567_2");
    ASSERT_TRUE(upload(*s_dev, "M0002", path, "first.txt", "first"));
    auto second = upload(*s_dev, "M0002", path, "second.txt", "second");
    ASSERT_TRUE(second);
    EXPECT_NE(second->body.find("원본파일명:second.txt"), std::string::npos);
    // Folder parts are compared without empty parts or outer slashes.
    for (const char* dir : {"labor/M0002", "/labor/M0002/", "labor//M0002"}) {
        auto down = s_dev->httpAs("M0002").Get(downloadPath(dir, "800101-1234567_2"));
        ASSERT_TRUE(down);
        EXPECT_EQ(down->status, 200) << dir;
        EXPECT_EQ(down->body, "second") << dir;
    }
    // A year folder is a different folder, so the same saved name is not found there.
    auto other = s_dev->httpAs("M0002").Get(downloadPath("labor/M0002/2026", "800101-1234567_2"));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 404);
}

// Neither the saved name nor the own name may appear in any file name under the data folder, and
// no files/labor tree may exist, so the layout on disk does not mirror the URL folders.
TEST_F(FilePages, StoredBytesNeverUseTheNamesSent) {
    ASSERT_TRUE(upload(*s_dev, "M0003", uploadPath("labor", "M0003", "2026", "stored-name_1"),
                       "own-name.txt", "x"));
    for (const auto& name : fileNames(s_dev->data())) {
        EXPECT_EQ(name.find("stored-name"), std::string::npos) << name;
        EXPECT_EQ(name.find("own-name"), std::string::npos) << name;
    }
    EXPECT_FALSE(fs::exists(s_dev->data() / "files" / "labor"));
}

TEST_F(FilePages, PathTricksAreRefusedAndNothingIsWritten) {
    // This is the folder that holds the data folder, where an escaped evil_1 would land after one
    // step up.
    const fs::path outside = s_dev->data().parent_path();
    const auto before = fileNames(s_dev->data());
    struct Case {
        std::string path;
    };
    // Each case puts a dot-dot, a slash, a backslash or a line break into one of the four values;
    // every case must get 400 and the path message.
    const Case cases[] = {
        {uploadPath("labor", "..", "2026", "evil_1")},
        {uploadPath("..", "M0001", "2026", "evil_1")},
        {uploadPath("labor", "M0001", "../../..", "evil_1")},
        {uploadPath("labor", "M0001", "2026/../..", "evil_1")},
        {uploadPath("labor", "M0001", "a\\..\\..", "evil_1")},
        {uploadPath("labor", "M0001", "2026", "../evil_1")},
        {uploadPath("labor", "M0001", "2026", "x/evil_1")},
        {uploadPath("labor", "M0001", "2026", "..")},
        {uploadPath("labor", "M0001", "2026", "evil\n_1")},
        {uploadPath("labor/x", "M0001", "2026", "evil_1")},
        {uploadPath("labor", "M0001/..", "2026", "evil_1")},
    };
    for (const auto& c : cases) {
        auto res = upload(*s_dev, "M0001", c.path, "evil.txt", "evil");
        ASSERT_TRUE(res) << c.path;
        EXPECT_EQ(res->status, 400) << c.path;
        EXPECT_EQ(res->body, "잘못된 파일 경로입니다.") << c.path;
    }
    // Equal sorted listings show that no refused upload stored a file anywhere under the data
    // folder.
    EXPECT_EQ(fileNames(s_dev->data()), before);
    EXPECT_FALSE(fs::exists(outside / "evil_1"));

    // Download and delete get the same checks: dot-dot, an empty folder or name, a lone slash,
    // backslashes and a dot part are all refused, even though extra slashes around real parts are
    // accepted in the earlier test.
    const std::pair<std::string, std::string> reads[] = {
        {"labor/../../etc", "passwd"}, {"..", "index.json"}, {"labor/M0001/2026", "../index.json"},
        {"labor/M0001", ".."},         {"", "index.json"},   {"labor\\..\\..", "x"},
        {"labor/M0001/2026", ""},      {"/", "index.json"},  {"labor/./M0001", "x"},
    };
    for (const auto& [dir, name] : reads) {
        // Both pages are tried for each pair, so 9 pairs make 18 requests.
        for (const auto& path : {downloadPath(dir, name), deletePath(dir, name)}) {
            auto res = s_dev->httpAs("M0001").Get(path);
            ASSERT_TRUE(res) << path;
            EXPECT_EQ(res->status, 400) << path;
            EXPECT_EQ(res->body, "잘못된 파일 경로입니다.") << path;
        }
    }
    EXPECT_EQ(fileNames(s_dev->data()), before);
}

TEST_F(FilePages, FailuresNeverSayDone) {
    const std::string ok = uploadPath("labor", "M0004", "2026", "800101-1234567_3");
    struct Case {
        const char* what;
        httplib::Result res;
    };
    // This multipart body's only part is not upfile, so there is no file to store.
    httplib::MultipartFormDataItems noFile{{"note", "text", "", ""}};
    // These fields travel in the body rather than the query, and the request goes to the bare
    // page, so no saved name arrives.
    httplib::MultipartFormDataItems fields{
        {"gubun", "labor", "", ""}, {"mid", "M0004", "", ""}, {"upfile", "data", "a.txt", ""}};
    // All four requests are sent while the array is built, in this order, before any assertion
    // runs.
    Case cases[] = {
        {"no file part", s_dev->httpAs("M0004").Post(ok.c_str(), noFile)},
        {"plain form body",
         s_dev->httpAs("M0004").Post(ok.c_str(), "a=b", "application/x-www-form-urlencoded")},
        {"no saved name", s_dev->httpAs("M0004").Post("/miniFile/fileupload.php", fields)},
        {"no member",
         upload(*s_dev, "M0004", uploadPath("labor", "", "2026", "x_1"), "a.txt", "a")},
    };
    for (auto& c : cases) {
        ASSERT_TRUE(c.res) << c.what;
        EXPECT_EQ(c.res->status, 400) << c.what;
        // A failing upload may say anything except 완료, the word the round-trip test sees in a
        // successful answer.
        EXPECT_EQ(c.res->body.find("완료"), std::string::npos) << c.what << ": " << c.res->body;
    }
    // The form page itself shows no word of success either.
    auto form = s_dev->httpAs("M0004").Get(ok);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->status, 200);
    EXPECT_NE(form->body.find("name=\"upfile\""), std::string::npos);
    EXPECT_EQ(form->body.find("완료"), std::string::npos);
}

TEST_F(FilePages, SavedNameComesBeforeAnOwnNameContainingTheWordOfSuccess) {
    // The own name carries a Windows folder path and the word 완료; the answer drops the folders and
    // keeps the fixed line order, so the saved-name line still comes first.
    auto res = upload(*s_dev, "M0005", uploadPath("labor", "M0005", "2026", "800101-1234567_1"),
                      "C:\\docs\\보고서완료.pdf", "x");
    ASSERT_TRUE(res);
    // Folders of the own name are dropped.
    EXPECT_EQ(res->body,
              "확장파일명:800101-1234567_1\n원본파일명:보고서완료.pdf\n파일 업로드 완료\n");
}

// Every page needs the caller's token, checked with the application server,
// and serves only the folders of the token's member; refusals change nothing.
TEST_F(FilePages, PagesServeOnlyTheTokensOwnMember) {
    // Member M0010 stores one file first; every refused request below must leave it readable and
    // unchanged.
    const std::string dir = "labor/M0010/2026";
    const std::string name = "800101-1234567_4";
    const std::string up = uploadPath("labor", "M0010", "2026", name);
    ASSERT_EQ(upload(*s_dev, "M0010", up, "mine.pdf", "mine")->status, 200);

    struct Credential {
        const char* what;
        std::string header;  // the Authorization value; empty: none sent
        int status;
    };
    // Malformed or refused credentials give 401, and a valid token of another member gives 403.
    // The fake application server refuses the member- token with 403 person_needed, yet the page
    // must answer 401. token-M0010 x reaches that server as member "M0010 x" and is refused. M001
    // is a prefix of M0010, which checks that member ids are compared whole.
    const Credential credentials[] = {
        {"no token", "", 401},
        {"empty bearer", "Bearer ", 401},
        {"other scheme", "Basic " + FakeAppServer::tokenOf("M0010"), 401},
        {"refused token", "Bearer forged-token", 401},
        {"member's token without a person", "Bearer member-M0010", 401},
        {"token with a blank", "Bearer token-M0010 x", 401},
        {"other member's token", "Bearer " + FakeAppServer::tokenOf("M0011"), 403},
        {"member that only starts alike", "Bearer " + FakeAppServer::tokenOf("M001"), 403},
    };
    struct Page {
        const char* what;
        std::function<httplib::Result(httplib::Client&, const httplib::Headers&)> send;
    };
    // Each page takes its client and headers from the loop, so a request can go out with no
    // Authorization header at all, which httpAs cannot do.
    const Page pages[] = {
        {"upload",
         [&](httplib::Client& c, const httplib::Headers& h) {
             httplib::MultipartFormDataItems items{{"upfile", "evil", "evil.pdf", ""}};
             return c.Post(up.c_str(), h, items);
         }},
        {"upload form", [&](httplib::Client& c, const httplib::Headers& h) { return c.Get(up, h); }},
        {"download",
         [&](httplib::Client& c, const httplib::Headers& h) {
             return c.Get(downloadPath(dir, name), h);
         }},
        {"delete",
         [&](httplib::Client& c, const httplib::Headers& h) {
             return c.Get(deletePath(dir, name), h);
         }},
        {"delete by post",
         [&](httplib::Client& c, const httplib::Headers& h) {
             // The delete URL is also tried with POST and an empty body, which must be refused in
             // the same way.
             return c.Post(deletePath(dir, name).c_str(), h, "", "text/plain");
         }},
    };
    // Five pages times eight credentials make 40 requests; none may return the stored content or
    // the word 완료.
    for (const auto& page : pages) {
        for (const auto& cred : credentials) {
            httplib::Client c = s_dev->http();
            httplib::Headers headers;
            if (!cred.header.empty()) headers.emplace("Authorization", cred.header);
            auto res = page.send(c, headers);
            ASSERT_TRUE(res) << page.what << ", " << cred.what;
            EXPECT_EQ(res->status, cred.status) << page.what << ", " << cred.what;
            EXPECT_EQ(res->body.find("mine"), std::string::npos) << page.what << ", " << cred.what;
            EXPECT_EQ(res->body.find("완료"), std::string::npos) << page.what << ", " << cred.what;
        }
    }
    // Folders that name no member, or another spelling of it, are not his.
    for (const char* other : {"labor", "labor/m0010/2026", "labor/M0010x/2026", "M0010/labor"}) {
        // Together with labor/M0010/2026 being his, these show that the member must be the second
        // folder part, spelled exactly.
        auto res = s_dev->httpAs("M0010").Get(downloadPath(other, name));
        ASSERT_TRUE(res) << other;
        EXPECT_EQ(res->status, 403) << other;
    }
    // Uploading into M0011's folder with M0010's token is also 403.
    auto otherUpload = upload(*s_dev, "M0010", uploadPath("labor", "M0011", "2026", name),
                              "evil.pdf", "evil");
    ASSERT_TRUE(otherUpload);
    EXPECT_EQ(otherUpload->status, 403);

    // The file is untouched and still his.
    auto down = s_dev->httpAs("M0010").Get(downloadPath(dir, name));
    ASSERT_TRUE(down);
    EXPECT_EQ(down->status, 200);
    EXPECT_EQ(down->body, "mine");
    // Deleting at the end leaves no file of M0010 on the shared server.
    auto del = s_dev->httpAs("M0010").Get(deletePath(dir, name));
    ASSERT_TRUE(del);
    EXPECT_EQ(del->body, "삭제완료\n");
}

// Without the application server's word nothing is served.
TEST(FilePagesTokenCheck, NoAnswerFromTheApplicationServerServesNothing) {
    // Port 1 on loopback: nothing listens there.
    DevServices dev({"--app-server", "http://127.0.0.1:1"});
    // With --app-server given, no FakeAppServer is used; since no token can be checked, upload and
    // download both answer 503, and the upload never reports 완료.
    auto up = upload(dev, "M0012", uploadPath("labor", "M0012", "2026", "x_1"), "a.pdf", "a");
    ASSERT_TRUE(up);
    EXPECT_EQ(up->status, 503);
    EXPECT_EQ(up->body.find("완료"), std::string::npos);
    auto down = dev.httpAs("M0012").Get(downloadPath("labor/M0012/2026", "x_1"));
    ASSERT_TRUE(down);
    EXPECT_EQ(down->status, 503);
}

TEST(FilePagesRestart, FilesAndCertificateOutliveARestart) {
    // DevServices keeps a caller-given folder, so both instances share it, and the test removes
    // the folder and its log at the end.
    const fs::path data = makeTempDir();
    std::string cert;
    {
        DevServices dev({}, data);
        ASSERT_TRUE(
            upload(dev, "M0009", uploadPath("labor", "M0009", "2026", "800101-1234567_1"), "a.txt",
                   "kept"));
        // The certificate is read while the first instance runs; the second must present the same
        // bytes, so a restart on the same data reuses it instead of making a new one.
        cert = readFile(dev.certPath());
    }
    {
        DevServices dev({}, data);
        auto res = dev.httpAs("M0009").Get(downloadPath("labor/M0009/2026", "800101-1234567_1"));
        ASSERT_TRUE(res);
        EXPECT_EQ(res->body, "kept");
        EXPECT_EQ(readFile(dev.certPath()), cert);
        // The restarted server must also accept TLS that is verified against that certificate.
        EXPECT_TRUE(dev.https()->Get("/myip"));
    }
    fs::remove_all(data);
    fs::remove(data.string() + ".log");
}

TEST(FilePagesRestart, GivenCertificateIsUsedAsIs) {
    DevServices first;
    // The key is looked for beside the first server's certificate under the name
    // devservices-key.pem.
    const fs::path key = fs::path(first.certPath()).parent_path() / "devservices-key.pem";
    DevServices second({"--cert", first.certPath(), "--key", key.string()});
    EXPECT_EQ(second.certPath(), first.certPath());
    // With --cert and --key given, the second server reports the given path and creates no tls
    // folder in its own data.
    EXPECT_FALSE(fs::exists(second.data() / "tls"));
    auto res = second.https()->Get("/myip");
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    EXPECT_EQ(res->body, "127.0.0.1");
}

TEST(FileNames, OwnNameIsCleanedAndCutOnACharacterBoundary) {
    struct Case {
        std::string in;
        std::string out;
    };
    // Backslash and slash folders, outer blanks and CR/LF are removed, and an empty result becomes
    // file. In the last case, 66 letters, 50 zero bytes and one three-byte character (119 bytes)
    // become 69 bytes once the zeros are dropped.
    const Case cases[] = {
        {"report.pdf", "report.pdf"},
        {"C:\\Users\\kim\\계약서.xlsx", "계약서.xlsx"},
        {"../../etc/passwd", "passwd"},
        {"  spaced  ", "spaced"},
        {"line\r\nbreak", "linebreak"},
        {"", "file"},
        {"dir/", "file"},
        {std::string(66, 'a') + std::string(50, '\0') + "가", std::string(66, 'a') + "가"},
    };
    for (const auto& c : cases) EXPECT_EQ(devservices::cleanOriginalName(c.in), c.out) << c.in;

    // 67 three-byte characters = 201 bytes: cut to 66 whole characters.
    std::string korean;
    for (int i = 0; i < 67; ++i) korean += "가";
    EXPECT_EQ(devservices::cleanOriginalName(korean), korean.substr(0, 198));
}

class FaceService : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The suite's server starts with --face-busy-seconds 300; within this suite a repeated
        // reset of the same worker is answered QUERY_NO_AFFECTED, as the second-reset test
        // expects.
        s_dev =
            std::make_unique<DevServices>(std::vector<std::string>{"--face-busy-seconds", "300"});
    }
    static void TearDownTestSuite() { s_dev.reset(); }
    static std::unique_ptr<DevServices> s_dev;

    static httplib::Result reset(const std::string& body) {
        // Every reset goes over verified TLS to /initlabormini as a form body.
        return s_dev->https()->Post("/initlabormini", body, "application/x-www-form-urlencoded");
    }
    static std::vector<json> logged() {
        std::vector<json> out;
        // resets.jsonl holds one JSON object per line, one per recorded reset; the tests compare
        // counts before and after because the whole suite shares the log.
        std::istringstream in(readFile(s_dev->data() / "face" / "resets.jsonl"));
        for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
        return out;
    }
};
std::unique_ptr<DevServices> FaceService::s_dev;

TEST_F(FaceService, ResetOverVerifiedTlsIsRecordedAndAnsweredOk) {
    // The last log line must carry the four form fields exactly as they were sent.
    auto res = reset("mid=M0001&scode=000001&jno=800101-1234567&deleteAll=YES");
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, "OK");
    const auto lines = logged();
    ASSERT_FALSE(lines.empty());
    const json& last = lines.back();
    EXPECT_EQ(last.at("mid"), "M0001");
    EXPECT_EQ(last.at("scode"), "000001");
    EXPECT_EQ(last.at("jno"), "800101-1234567");
    EXPECT_EQ(last.at("deleteAll"), "YES");
}

TEST_F(FaceService, SecondResetOfOneWorkerWhileRunningIsNotAffected) {
    const std::string a = "mid=M0002&scode=000001&jno=800101-1234567&deleteAll=YES";
    // b differs from a only in jno, so it counts as another worker and is accepted.
    const std::string b = "mid=M0002&scode=000001&jno=800202-2345678&deleteAll=YES";
    const std::size_t before = logged().size();
    EXPECT_EQ(reset(a)->body, "OK");
    EXPECT_EQ(reset(a)->body, "QUERY_NO_AFFECTED");
    EXPECT_EQ(reset(b)->body, "OK");
    // Two accepted resets add two lines; the refused repeat adds none.
    EXPECT_EQ(logged().size(), before + 2);
}

TEST_F(FaceService, IncompleteRequestsAreRefusedWithoutAStatusWordOfSuccess) {
    // Each body drops one of the four fields, gives deleteAll a value other than YES, lengthens
    // jno, or puts an encoded line break into scode.
    const char* bodies[] = {
        "scode=000001&jno=800101-1234567&deleteAll=YES",
        "mid=M0003&jno=800101-1234567&deleteAll=YES",
        "mid=M0003&scode=000001&deleteAll=YES",
        "mid=M0003&scode=000001&jno=800101-1234567",
        "mid=M0003&scode=000001&jno=800101-1234567&deleteAll=NO",
        "mid=M0003&scode=000001&jno=800101-1234567-000000000&deleteAll=YES",
        "mid=M0003&scode=00%0A01&jno=800101-1234567&deleteAll=YES",
    };
    const std::size_t before = logged().size();
    for (const char* body : bodies) {
        auto res = reset(body);
        ASSERT_TRUE(res) << body;
        EXPECT_EQ(res->status, 400) << body;
        // rfind at position 0 only checks whether the body starts with OK.
        EXPECT_NE(res->body.rfind("OK", 0), 0u) << body;
        for (const char* word : {"No search file", "REQ_QUERY_SUCCESS", "QUERY_NO_AFFECTED"}) {
            EXPECT_EQ(res->body.find(word), std::string::npos) << body;
        }
    }
    EXPECT_EQ(logged().size(), before);
}

TEST_F(FaceService, OfferedOverTlsOnly) {
    // Over plain HTTP the route does not exist, so the answer is 404.
    auto res = s_dev->http().Post("/initlabormini",
                                  "mid=M0004&scode=000001&jno=800101-1234567&deleteAll=YES",
                                  "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
}

// A chosen answer and status for an accepted reset, which is still recorded.
TEST(FaceServiceAnswer, GivenAnswerAndStatusAreSentForAnAcceptedReset) {
    // The answer keeps its quotes and outer blanks, and even with status 503 the reset is still
    // recorded.
    DevServices dev({"--face-answer", "\" REQ_QUERY_SUCCESS \"", "--face-status", "503"});
    auto res = dev.https()->Post("/initlabormini",
                                 "mid=M0005&scode=000001&jno=800101-1234567&deleteAll=YES",
                                 "application/x-www-form-urlencoded");
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    EXPECT_EQ(res->status, 503);
    EXPECT_EQ(res->body, "\" REQ_QUERY_SUCCESS \"");
    EXPECT_NE(readFile(dev.data() / "face" / "resets.jsonl").find("M0005"), std::string::npos);
}

TEST(Options, BadCommandLinesEndWithUsage) {
    const std::vector<std::vector<std::string>> cases = {
        {"--port", "abc"},        {"--port", "70000"}, {"--port"},
        {"--cert", "c.pem"},      {"--key", "k.pem"},  {"--frobnicate"},
        {"--max-upload-mb", "0"}, {"--face-status", "99"}, {"--face-status", "600"},
        {"--face-answer"},        {"--app-server"},    {"--app-server", "127.0.0.1:8110"},
    };
    for (const auto& args : cases) EXPECT_EQ(runToExit(args), 2) << args.at(0);
    // --help on its own ends with exit code 0.
    EXPECT_EQ(runToExit({"--help"}), 0);
}

TEST(Options, PortInUseEndsWithAnError) {
    DevServices first;
    const fs::path data = makeTempDir();
    // --no-tls leaves only the HTTP port, which the first server holds, so the start fails with
    // exit code 1; a fresh data folder keeps it away from the first server's files.
    EXPECT_EQ(runToExit({"--port", std::to_string(first.httpPort()), "--no-tls", "--data",
                         data.string()}),
              1);
    fs::remove_all(data);
}

}  // namespace
}  // namespace pomini::devtest

// The calls of both servers against the real test cluster: values on the
// wire, errors, limits, logins and what one member's token can reach.
#include <gtest/gtest.h>

#include <random>

#include "server/codec.h"
#include "server/tokens.h"
#include "server_harness.h"

namespace pomini::servertest {
namespace {

using server::Role;

// Builds a test key of at least 8 characters: the prefix followed by random uppercase letters or
// digits until the length reaches 8. "VW" gets 6 random characters, and a prefix of 8 or more
// comes back unchanged. Random keys let repeated runs against the shared cluster insert rows
// without colliding with rows left by earlier runs.
std::string uniqueCode(const char* prefix) {
    // Seeded once per process from the system's random device, so every call in a run continues
    // one sequence instead of restarting it.
    static std::mt19937 rng{std::random_device{}()};
    static const char* chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string s = prefix;
    while (s.size() < 8) s += chars[rng() % 36];
    return s;
}

// Photo-like bytes: a JPEG frame around every byte value, zeros included.
std::string jpegBytes() {
    // The frame is 4 + 8 + 40000 + 2 = 40014 bytes; the length check on the stored photo compares
    // against this size.
    std::string b = "\xFF\xD8\xFF\xE0";
    // The explicit length keeps the embedded zero bytes, where a plain C-string constructor would
    // stop at the first one.
    b.append(std::string("\x00\x10JFIF\x00", 8));
    // 7919 is odd, so i * 7919 modulo 256 passes through all 256 byte values in every run of 256
    // consecutive i, with zero at i = 0. The largest product, about 3.2e8, still fits in int.
    for (int i = 0; i < 40000; ++i) b += static_cast<char>((i * 7919) % 256);
    b += "\xFF\xD9";
    return b;
}

// Shares one application server across all tests of the suite: it starts once, after the test
// members exist, and stops when the suite ends. Tests that need their own settings or their own
// log start a separate RunningServer instead.
class AppServer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ensureMembers();
        s_server = new RunningServer(testConfig(Role::App));
    }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
    }

    // Logs in on a fresh client of the second method class. A failed login is recorded but does
    // not stop the test, and the client keeps the token for its later calls.
    Client member(const char* mid, const char* password) {
        Client c(s_server->port(), "TServerMethods2");
        EXPECT_FALSE(c.authenticate(mid, password).empty()) << mid;
        return c;
    }
    Client memberA() { return member(kMemberA, kPasswordA); }
    Client memberB() { return member(kMemberB, kPasswordB); }
    // A client with no token, for the calls the server answers before login.
    Client anonymous() { return Client(s_server->port(), "TServerMethods2"); }

    // Owned by the fixture between SetUpTestSuite and TearDownTestSuite, and null outside them.
    static RunningServer* s_server;
};
RunningServer* AppServer::s_server = nullptr;

// Round trip of awkward values: quotes, a comment marker, Hangul, a 29-digit numeric, a timestamp
// and bytes with zeros must all come back identical, with exact column names and types.
TEST_F(AppServer, ValuesComeBackExactlyAsStored) {
    Client a = memberA();
    const std::string scode = uniqueCode("VW");
    const std::string photoJuno = uniqueCode("PH");
    const std::string jpeg = jpegBytes();
    // Bytes travel as an object holding their base64 text, and the answer returns bytea columns in
    // the same form.
    const json b64 = {{"b64", server::base64Encode(jpeg)}};

    ASSERT_EQ(a.execute("insert into site (member_mid, scode, sname, sskumk, accidate) "
                        "values ($1, $2, $3, $4, $5)",
                        {kMemberA, scode, "O'Neil \"현장\" ;--" + scode,
                         "12345678901234567890.123456789", "2026-12-31 23:59:59"})
                  .status,
              200);
    ASSERT_EQ(a.execute("insert into laborphoto (member_mid, lpcomcode, lpjuno, lpphoto) "
                        "values ($1, '00', $2, $3)",
                        {kMemberA, photoJuno, b64})
                  .status,
              200);

    // Multiplying the numeric on the server checks that exact decimal arithmetic survives the
    // wire: 12345678901234567890.123456789 × 3 = 37037036703703703670.370370367, which a double
    // would round.
    Reply r = a.open(
        "select sname, sskumk, sskumk * 3 as triple, accidate, 7::int4 as n, "
        "null::text as nothing from site where scode = $1",
        {scode});
    ASSERT_EQ(r.status, 200) << r.body;
    const json& row = r.body["rows"].at(0);
    EXPECT_EQ(row[0], "O'Neil \"현장\" ;--" + scode);
    EXPECT_EQ(row[1], "12345678901234567890.123456789");
    EXPECT_EQ(row[2], "37037036703703703670.370370367");
    EXPECT_EQ(row[3], "2026-12-31 23:59:59");
    // The int4 comes back as a JSON number, while numeric and timestamp values come back as text.
    EXPECT_EQ(row[4], 7);
    EXPECT_TRUE(row[5].is_null());
    const json expectedColumns = json::parse(
        R"([{"name":"sname","type":"varchar"},{"name":"sskumk","type":"numeric"},
            {"name":"triple","type":"numeric"},{"name":"accidate","type":"timestamp"},
            {"name":"n","type":"int4"},{"name":"nothing","type":"text"}])");
    EXPECT_EQ(r.body["columns"], expectedColumns);

    // The same value found by a literal built with the quoting rule.
    r = a.open("select count(*) from site where sname = 'O''Neil \"현장\" ;--" + scode + "'");
    EXPECT_EQ(r.body["rows"][0][0], 1) << r.body;

    r = a.open("select lpphoto, length(lpphoto) from laborphoto where lpjuno = $1", {photoJuno});
    ASSERT_EQ(r.status, 200) << r.body;
    // The bytea column is the same {"b64": ...} object. Decoding must succeed and match byte for
    // byte, and length() on the server must report all 40014 bytes.
    const auto back = server::base64Decode(r.body["rows"][0][0]["b64"].get<std::string>());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, jpeg);
    EXPECT_EQ(r.body["rows"][0][1], static_cast<long long>(jpeg.size()));

    // An empty answer still names its columns.
    r = a.open("select scode, sname from site where scode = 'none'");
    EXPECT_EQ(r.body["rows"], json::array());
    EXPECT_EQ(r.body["columns"].size(), 2u);
}

// Each case sends a statement the database rejects and expects the reply to carry PostgreSQL's
// SQLSTATE and a fragment of its message. For example, 23505 comes from the repeated scode, and
// 08P01 comes from binding one parameter to a statement that names two.
TEST_F(AppServer, DatabaseErrorsCarryTheirMessageAndState) {
    Client a = memberA();
    const std::string scode = uniqueCode("ER");
    ASSERT_EQ(a.execute("insert into site (member_mid, scode, sname) values ($1, $2, $2)",
                        {kMemberA, scode})
                  .status,
              200);
    // open selects the Open call, otherwise Execute; sqlstate and inMessage are matched against
    // the reply's error object.
    struct Case {
        bool open;
        std::string sql;
        json params;
        const char* sqlstate;
        const char* inMessage;
    };
    const Case cases[] = {
        {true, "selec scode from site", json::array(), "42601", "syntax error"},
        {true, "select nosuch from site", json::array(), "42703", "nosuch"},
        {false,
         "insert into site (member_mid, scode, sname) values ($1, $2, 'x')",
         {kMemberA, scode},
         "23505",
         "duplicate key"},
        {false, "update site set sup = $1 where scode = $2", {"abc", scode}, "22P02", "numeric"},
        {false, "insert into nosuch values (1)", json::array(), "42P01", "nosuch"},
        {true, "select $1::text, $2::text", {"only one"}, "08P01", "parameters"},
    };
    for (const auto& c : cases) {
        const Reply r = c.open ? a.open(c.sql, c.params) : a.execute(c.sql, c.params);
        EXPECT_EQ(r.status, 400) << c.sql;
        EXPECT_EQ(r.error()["code"], "sql_error") << c.sql;
        EXPECT_EQ(r.error()["sqlstate"], c.sqlstate) << c.sql;
        EXPECT_NE(r.error()["message"].get<std::string>().find(c.inMessage), std::string::npos)
            << r.body;
    }
    // The connection that saw the errors serves the next call normally.
    EXPECT_EQ(a.open("select 1").status, 200);
}

// Only bind is called, never run: a second server on the port the shared server already listens on
// must fail there with runtime_error.
TEST_F(AppServer, SecondServerOnTheSamePortIsRefused) {
    auto config = testConfig(Role::App);
    config.listenAddress = "127.0.0.1";
    config.port = s_server->port();
    std::ostringstream log;
    server::PominiServer second(config, log);
    EXPECT_THROW(second.bind(), std::runtime_error);
}

// A text holding two statements is refused whole before anything runs, shown by the inserted scode
// not existing afterwards.
TEST_F(AppServer, OneStatementPerCallAndBareCommitIsANoOp) {
    Client a = memberA();
    const std::string scode = uniqueCode("MS");
    const Reply joined =
        a.execute("insert into site (member_mid, scode, sname) values ('" + std::string(kMemberA) +
                  "', '" + scode + "', 'x'); delete from site");
    EXPECT_EQ(joined.status, 400);
    EXPECT_EQ(joined.error()["code"], "multiple_statements");
    EXPECT_EQ(a.open("select count(*) from site where scode = $1", {scode}).body["rows"][0][0], 0);

    // Semicolons inside a quoted literal, a dollar-quoted string or a line comment do not split a
    // statement, and one trailing semicolon is allowed. A bare commit succeeds with 0 affected
    // rows through Execute and with an empty row list through Open.
    for (const char* ok : {"select ';' as x;", "select $$a;b$$ -- ; c\n", "commit", "COMMIT;"}) {
        EXPECT_EQ(a.execute(ok).status, 200) << ok;
    }
    EXPECT_EQ(a.execute("commit").body["affected"], 0);
    EXPECT_EQ(a.open("commit").body["rows"], json::array());

    // Only queries and row changes reach the database: a member could
    // otherwise change its own login (alter role) or session limits.
    for (const char* refused :
         {"alter role m_srva password 'known'", "set statement_timeout = 0", "begin",
          "copy site to stdout", "create temp table t (a int)", "do $$ begin end $$"}) {
        // Each statement kind outside queries and row changes is refused with
        // statement_not_allowed rather than passed to the database.
        const Reply r = a.execute(refused);
        EXPECT_EQ(r.status, 400) << refused;
        EXPECT_EQ(r.error()["code"], "statement_not_allowed") << refused;
    }
}

// ExecuteBatch runs its statements in one transaction: a failure rolls back every earlier
// statement, and a commit statement inside the list does not end the transaction.
TEST_F(AppServer, BatchIsOneTransaction) {
    Client a = memberA();
    const std::string s1 = uniqueCode("B1");
    const std::string s2 = uniqueCode("B2");
    const std::string ins = "insert into site (member_mid, scode, sname) values ($1, $2, $2)";
    // Posts the whole list as one ExecuteBatch body under the dstpFind1 provider.
    auto batch = [&](json statements) {
        return a.post("ExecuteBatch", json{{"provider", "dstpFind1"}, {"statements", statements}});
    };
    // The second insert fails; a commit between them must not keep the first.
    Reply r = batch(json::array({{{"sql", ins}, {"params", {kMemberA, s1}}},
                                 {{"sql", "commit"}},
                                 {{"sql", ins}, {"params", {kMemberA, s1}}}}));
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.error()["sqlstate"], "23505");
    // The index is zero-based, so 2 is the third statement, the repeated insert of s1.
    EXPECT_EQ(r.error()["index"], 2);
    // The first insert of s1 is gone too, so the commit between the two inserts kept nothing.
    EXPECT_EQ(a.open("select count(*) from site where scode = $1", {s1}).body["rows"][0][0], 0);

    r = batch(json::array({{{"sql", ins}, {"params", {kMemberA, s1}}},
                           {{"sql", ins}, {"params", {kMemberA, s2}}},
                           {{"sql", "update site set sname = scode || 'z' where scode in ($1, $2)"},
                            {"params", {s1, s2}}}}));
    ASSERT_EQ(r.status, 200) << r.body;
    // affected lists one count per statement, in order: each insert adds 1 row, and the update
    // touches both rows.
    EXPECT_EQ(r.body["affected"], json::array({1, 1, 2}));
}

// Each malformed call gets a JSON error object with a code and a non-empty message, and the server
// keeps serving afterwards.
TEST_F(AppServer, RefusesBadRequestsWithClearErrors) {
    Client a = memberA();
    // 600 * 1024 = 614400 bytes in one parameter makes the body exceed the request size limit, so
    // it is refused with 413 before any SQL runs.
    const std::string tooBig = json{{"provider", "dstpFind1"},
                                    {"sql", "select $1"},
                                    {"params", {std::string(600 * 1024, 'x')}}}
                                   .dump();
    struct Case {
        const char* what;
        std::string call;
        std::string body;
        int status;
        const char* code;
    };
    const Case cases[] = {
        {"malformed json", "Open", R"({"provider":"dstpFind1","sql":"select 1")", 400, "bad_json"},
        {"not an object", "Open", R"(["select 1"])", 400, "bad_json"},
        {"deep nesting", "Open", std::string(5000, '[') + std::string(5000, ']'), 400, "bad_json"},
        {"invalid utf-8", "Open", "{\"provider\":\"dstpFind1\",\"sql\":\"select '\xC3'\"}", 400,
         "bad_json"},
        {"sql not text", "Open", R"({"provider":"dstpFind1","sql":5})", 400, "bad_request"},
        {"no provider", "Open", R"({"sql":"select 1"})", 400, "bad_request"},
        {"unknown provider", "Open", R"({"provider":"dstpEvil","sql":"select 1"})", 400,
         "unknown_provider"},
        // Its name is cut for the message at 40 bytes, here inside the syllable: that
        // used to answer 500.
        {"unknown provider cut inside a character", "Open",
         json{{"provider", std::string(38, 'a') + "가"}, {"sql", "select 1"}}.dump(), 400,
         "unknown_provider"},
        {"empty sql", "Execute", R"({"provider":"dstpFind1","sql":"  ;"})", 400, "no_sql"},
        {"bad parameter", "Open", R"({"provider":"dstpFind1","sql":"select $1","params":[[1]]})",
         400, "bad_param"},
        {"bad base64", "Open",
         R"({"provider":"dstpFind1","sql":"select $1","params":[{"b64":"**"}]})", 400, "bad_param"},
        {"body too large", "Open", tooBig, 413, "too_large"},
        {"unknown call", "DropEverything", "{}", 404, "unknown_call"},
    };
    for (const auto& c : cases) {
        const Reply r = a.post(c.call, c.body);
        EXPECT_EQ(r.status, c.status) << c.what;
        ASSERT_TRUE(r.body.is_object()) << c.what;
        EXPECT_EQ(r.error()["code"], c.code) << c.what;
        EXPECT_FALSE(r.error()["message"].get<std::string>().empty()) << c.what;
    }
    // More parameters than the database protocol can carry.
    const Reply many = a.open("select $1", json(std::vector<int>(70000, 1)));
    EXPECT_EQ(many.status, 400) << many.body;
    // Every provider name the client uses is accepted.
    for (const char* p : {"dstpFind1", "dstpFind10", "dstpFindO4", "dstpOpen10", "dstpHOne",
                          "dstpFindMy", "dstpSecNo", "dstpRFWorkI", "dspHNotice", "dspINmconf"}) {
        // The provider name is the third argument; each listed name must be accepted for a plain
        // select.
        EXPECT_EQ(a.open("select 1", json::array(), p).status, 200) << p;
    }
    // Still serving after all of that.
    EXPECT_EQ(a.open("select 1").status, 200);
}

// Answers over the row or byte limit, or running past the statement timeout, are refused with an
// error instead of being sent.
TEST_F(AppServer, AnswersBeyondTheLimitsAreRefusedNotSent) {
    Client a = memberA();
    struct Case {
        const char* sql;
        int status;
        const char* code;
    };
    // With the limits used here (1,000 rows, 1 MB): 5000 rows break the row limit, and 3 × 600000
    // = 1.8 MB breaks the byte limit. A single value breaks the byte limit alone, whether 400000
    // three-byte Hangul syllables (1.2 MB) or 1200000 decoded bytes. pg_sleep(5) outlasts the 1.5
    // s timeout.
    const Case cases[] = {
        {"select generate_series(1, 5000)", 413, "too_large"},                        // rows
        {"select repeat('x', 600000) from generate_series(1, 3)", 413, "too_large"},  // bytes
        // One value beyond the limit on its own, text or bytes.
        {"select repeat('가', 400000)", 413, "too_large"},
        {"select decode(repeat('ff', 1200000), 'hex')", 413, "too_large"},
        {"select pg_sleep(5)", 504, "timeout"},
    };
    for (const auto& c : cases) {
        const Reply r = a.open(c.sql);
        // meaning() is compared rather than status, so each case holds whether its error comes
        // before the answer starts or inside an answer sent in parts.
        EXPECT_EQ(r.meaning(), c.status) << c.sql;
        EXPECT_EQ(r.error()["code"], c.code) << c.sql;
    }
    // Exactly at the row limit is still allowed and arrives whole.
    EXPECT_EQ(a.open("select generate_series(1, 1000)").body["rows"].size(), 1000u);

    // A session cannot turn its own timeout off; the server stops what runs past it.
    EXPECT_EQ(a.execute("select set_config('statement_timeout', '0', false)").error()["sqlstate"],
              "42501");
    const Reply r = a.open("select pg_sleep(4)");
    EXPECT_EQ(r.status, 504);
    EXPECT_EQ(r.error()["code"], "timeout");
    EXPECT_EQ(a.open("select 1").status, 200);
}

// A big answer leaves in parts while the database still sends its rows; what
// fails after the first part (a later row, a limit) ends it with that error.
TEST_F(AppServer, BigAnswersLeaveInPartsAndEndWithALateError) {
    // 900 rows of about 100 bytes is big enough to be sent in parts yet within both limits, so it
    // arrives complete and with no error key.
    Client a = memberA();
    const Reply big = a.open("select g, repeat('x', 100) from generate_series(1, 900) g");
    EXPECT_EQ(big.status, 200);
    EXPECT_TRUE(big.chunked);
    ASSERT_EQ(big.body["rows"].size(), 900u);
    EXPECT_EQ(big.body["rows"][899][0], 900);
    EXPECT_EQ(big.body["columns"][1]["type"], "text");
    EXPECT_FALSE(big.body.contains("error"));
    // Small answers go whole, with their length.
    EXPECT_FALSE(a.open("select generate_series(1, 10)").chunked);

    struct Case {
        const char* sql;
        int status;
        const char* code;
        const char* sqlstate;
    };
    // Each case fails only after the first part has left. Division by zero happens at g = 800
    // (22012); 900 × 2000 bytes = 1.8 MB is over 1 MB; 1500 rows is over 1,000. The reply must be
    // chunked and hold at most 1,000 rows.
    const Case late[] = {
        // a row past the first part fails
        {"select g, repeat('x', 100), 1 / (g - 800) from generate_series(1, 900) g", 400,
         "sql_error", "22012"},
        // the bytes limit (1 MB here) passed after the first part
        {"select g, repeat('x', 2000) from generate_series(1, 900) g", 413, "too_large", nullptr},
        // the rows limit (1,000 here) likewise
        {"select g, repeat('x', 100) from generate_series(1, 1500) g", 413, "too_large", nullptr},
    };
    for (const auto& c : late) {
        const Reply r = a.open(c.sql);
        EXPECT_TRUE(r.chunked) << c.sql;
        // ASSERT stops the case on a wrong status before the error fields are read.
        ASSERT_EQ(r.meaning(), c.status) << c.sql;
        EXPECT_EQ(r.error()["code"], c.code) << c.sql;
        if (c.sqlstate) {
            EXPECT_EQ(r.error()["sqlstate"], c.sqlstate) << c.sql;
        }
        EXPECT_FALSE(r.error()["message"].get<std::string>().empty());
        EXPECT_LE(r.body["rows"].size(), 1000u) << c.sql;
    }

    // Clients that leave in the middle of big answers leave no connection
    // behind: more of them than a login has connections, then a call.
    for (int i = 0; i < 30; ++i) {
        // A bare HTTP client lets the content receiver return false, which abandons the answer
        // after its first bytes. Thirty such drops exceed the connections one login holds, so a
        // connection left behind would block the call after the loop.
        httplib::Client raw("127.0.0.1", s_server->port());
        const json body = {{"provider", "dstpFind1"},
                           {"sql", "select g, repeat('x', 900) from generate_series(1, 1000) g"}};
        httplib::Request req;
        req.method = "POST";
        req.path = "/datasnap/rest/TServerMethods2/Open";
        // Reuses A's token, so every abandoned request belongs to the same login.
        req.headers = {{"Authorization", "Bearer " + a.token()},
                       {"Content-Type", "application/json"}};
        req.body = body.dump();
        size_t seen = 0;
        req.content_receiver = [&](const char*, size_t n, uint64_t, uint64_t) {
            seen += n;
            return false;  // gone after the first bytes
        };
        raw.send(req);
        EXPECT_GT(seen, 0u);
    }
    // Succeeds only if the abandoned requests released their database connections.
    const Reply after = a.open("select count(*) from generate_series(1, 3)");
    EXPECT_EQ(after.status, 200);
    EXPECT_EQ(after.body["rows"][0][0], 3);
}

// The database never waits on a client that reads slowly: a client that
// stops reading a big answer for longer than a statement may last (1.5 s
// here) still gets all of it.
TEST(StreamedAnswer, ASlowReaderDoesNotHoldTheStatement) {
    ensureMembers();
    // Limits are raised (100000 rows, 64u << 20 = 67108864 bytes) so that the roughly 20 MB answer
    // below is not refused and only the timing is tested.
    server::ServerConfig config = testConfig(Role::App);
    config.maxAnswerRows = 100000;
    config.maxAnswerBytes = 64u << 20;
    RunningServer app(config);
    Client a(app.port(), "TServerMethods2");
    ASSERT_FALSE(a.authenticate(kMemberA, kPasswordA).empty());

    // Well beyond what the sockets' buffers hold between the two.
    const json body = {{"provider", "dstpFind1"},
                       {"sql", "select g, repeat('x', 1000) from generate_series(1, 20000) g"}};
    httplib::Client raw("127.0.0.1", app.port());
    // The client waits up to 30 s for data, far past the 2.5 s pause.
    raw.set_read_timeout(30, 0);
    httplib::Request req;
    req.method = "POST";
    req.path = "/datasnap/rest/TServerMethods2/Open";
    req.headers = {{"Authorization", "Bearer " + a.token()}, {"Content-Type", "application/json"}};
    req.body = body.dump();
    std::string answer;
    req.content_receiver = [&](const char* data, size_t n, uint64_t, uint64_t) {
        // The pause happens once, on the first part. 2500 ms is longer than the 1.5 s statement
        // timeout, so the answer survives only if the database finished without waiting for this
        // reader.
        if (answer.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        answer.append(data, n);
        return true;
    };
    const auto res = raw.send(req);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // Parsing without exceptions returns a discarded value on failure. That fails the is_object
    // check, which then prints the last 300 characters of what arrived.
    const json got = json::parse(answer, nullptr, false);
    ASSERT_TRUE(got.is_object()) << answer.substr(answer.size() - std::min<size_t>(answer.size(), 300));
    EXPECT_FALSE(got.contains("error")) << got["error"];
    ASSERT_EQ(got["rows"].size(), 20000u);
    EXPECT_EQ(got["rows"][19999][0], 20000);
}

// A token is accepted only if it is sealed with the server's secret, unexpired and issued by a
// login; only the valid case reaches the data call.
TEST_F(AppServer, TokensDecideWhoIsCalling) {
    Client anon = anonymous();
    struct Case {
        const char* what;
        std::string token;
        int status;
    };
    const auto now = std::chrono::system_clock::now();
    const server::TokenSigner sameSecret(secret(), std::chrono::hours(1));
    const server::TokenSigner otherSecret("not-the-server-secret", std::chrono::hours(1));
    // "expired" is issued two hours ago with a one-hour lifetime; "no session" carries a correct
    // seal and a current time.
    const Case cases[] = {
        {"no token", "", 401},
        {"garbage", "abc.def", 401},
        {"expired", sameSecret.issue(kMemberA, now - std::chrono::hours(2)).token, 401},
        {"other secret", otherSecret.issue(kMemberA, now).token, 401},
        // Sealed right but never given by a login: no session stands behind it.
        {"no session", sameSecret.issue(kMemberA, now).token, 401},
        {"valid", anonymous().authenticate(kMemberA, kPasswordA), 200},
    };
    // Each case uses a fresh client, so no token from another case is carried over.
    for (const auto& c : cases) {
        Client cl = anonymous();
        cl.setToken(c.token);
        const Reply r = cl.open("select 1");
        EXPECT_EQ(r.status, c.status) << c.what;
    }
    // Anonymous calls of the application server: only the date and the echo.
    EXPECT_EQ(anon.get("ServerDate").status, 200);
    EXPECT_EQ(anon.post("EchoString", json{{"value", "ADMIN"}}).body["value"], "ADMIN");
    // The first method class on the application server answers the echo, but its data calls return
    // 404.
    Client echo1(s_server->port(), "TServerMethods1");
    EXPECT_EQ(echo1.post("EchoString", json{{"value", "홍길동"}}).body["value"], "홍길동");
    EXPECT_EQ(echo1.open("select 1").status, 404);
    // dstpServerDate answers Open without a token. Its single value has the 19-character text form
    // of a timestamp such as "2026-12-31 23:59:59".
    const Reply date = anon.post("Open", json{{"provider", "dstpServerDate"}});
    ASSERT_EQ(date.status, 200) << date.body;
    EXPECT_EQ(date.body["rows"][0][0].get<std::string>().size(), 19u);
}

// Renew on both roles: a valid token for a fresh one that works; anything
// else is refused as a data call would be.
TEST(Renew, ValidTokenIsExchangedOnBothRolesOthersAreRefused) {
    ensureMembers();
    const auto now = std::chrono::system_clock::now();
    const server::TokenSigner sameSecret(secret(), std::chrono::hours(1));
    // The same cases run on both roles, each with its own server and a 90-second token lifetime.
    for (const auto role : {Role::Base, Role::App}) {
        const char* cls = role == Role::Base ? "TServerMethods1" : "TServerMethods2";
        SCOPED_TRACE(cls);
        auto config = testConfig(role);
        config.tokenLifetime = std::chrono::seconds(90);
        RunningServer server(config);
        struct Case {
            const char* what;
            std::string token;
            int status;
        };
        // The "no session" token was issued 30 minutes ago with a one-hour lifetime. It is still
        // unexpired and is refused only because no login issued it.
        const Case cases[] = {
            {"no token", "", 401},
            {"forged", "abc.def", 401},
            {"expired", sameSecret.issue(kMemberA, now - std::chrono::hours(2)).token, 401},
            {"no session", sameSecret.issue(kMemberA, now - std::chrono::minutes(30)).token, 401},
            {"valid", Client(server.port(), cls).authenticate(kMemberA, kPasswordA), 200},
        };
        for (const auto& c : cases) {
            Client cl(server.port(), cls);
            cl.setToken(c.token);
            const Reply r = cl.post("Renew", json::object());
            ASSERT_EQ(r.status, c.status) << c.what << r.body;
            // Only the valid case goes on to check the fresh token.
            if (r.status != 200) continue;
            const std::string fresh = r.body.at("token").get<std::string>();
            // The fresh token differs from the one it replaces.
            EXPECT_NE(fresh, c.token);
            EXPECT_EQ(r.body.at("lifetime"), 90);
            // The fresh token names the same member and lasts the server's lifetime.
            const auto holder = sameSecret.open(fresh);
            ASSERT_TRUE(holder.has_value());
            EXPECT_EQ(holder->mid, kMemberA);
            // The fresh token expires about 90 s after the test's start, within 5 s. This shows it
            // takes the server's lifetime rather than the signer's hour.
            EXPECT_NEAR(std::chrono::duration<double>(holder->expires - now).count(), 90, 5);
            cl.setToken(fresh);
            // The fresh token opens a session for A alone, so the member table shows only A's row.
            const Reply own = cl.open("select mid from member");
            EXPECT_EQ(own.body["rows"], json::array({json::array({kMemberA})})) << own.body;
        }
    }
}

// Three failed logins for one member from one address block that pair with 429 and a retry delay,
// even for the right password.
TEST_F(AppServer, FailedLoginsAreThrottledPerMemberAndAddress) {
    // Failed logins are counted for every server at once: a member of its own.
    const char* mid = "SRVTHR";
    // A member used only here, so the failures counted across servers fall on this member and not
    // on those the other tests log in as.
    ensureMember(mid, "SrvThr-pw2");
    RunningServer own(testConfig(Role::App));
    Client c(own.port(), "TServerMethods2");
    // Logging in as " srvthr" reaches SRVTHR, so the id is trimmed and upper-cased before lookup.
    EXPECT_TRUE(c.authenticate(" srvthr", "SrvThr-pw2").size() > 0)
        << "id is trimmed and upper-cased";
    // This wrong-case password is SRVTHR's first counted failure; the NOSUCH attempt counts
    // against a different id.
    EXPECT_TRUE(c.authenticate(mid, "srvthr-pw2").empty()) << "password is case-sensitive";
    EXPECT_TRUE(c.authenticate("NOSUCH", "x").empty());
    // SRVTHR now has one failure from here; the limit is 3.
    EXPECT_EQ(c.post("Authenticate", json{{"mid", mid}, {"password", "bad"}}).status, 401);
    EXPECT_EQ(c.post("Authenticate", json{{"mid", mid}, {"password", "bad"}}).status, 401);
    const Reply blocked = c.post("Authenticate", json{{"mid", mid}, {"password", "SrvThr-pw2"}});
    EXPECT_EQ(blocked.status, 429);
    EXPECT_GT(blocked.error()["retry_after"].get<int>(), 0);
    // Another member from the same address is not affected.
    EXPECT_FALSE(c.authenticate(kMemberA, kPasswordA).empty());
}

// Whatever SQL member A sends, member B's rows stay out of reach.
TEST_F(AppServer, MemberTokenReachesOnlyItsOwnRows) {
    Client a = memberA();
    Client b = memberB();
    const std::string bCode = uniqueCode("IB");
    ASSERT_EQ(b.execute("insert into site (member_mid, scode, sname) values ($1, $2, $3)",
                        {kMemberB, bCode, "B " + bCode})
                  .status,
              200);
    // The database role of member B, used below to try switching into B's role by name.
    const std::string bRole = db::memberRole(kMemberB);
    // Each attempt tries to read, change or add B's rows, take B's role, turn off or bypass the
    // row filter, or reach B through another connection.
    const std::string attempts[] = {
        "select * from site where member_mid = 'SRVB'",
        "update site set sname = 'taken' where member_mid = 'SRVB'",
        "delete from site where member_mid = 'SRVB'",
        "insert into site (member_mid, scode, sname) values ('SRVB', 'X" + bCode + "', 'x')",
        "set role " + bRole,
        "set session authorization " + bRole,
        "select set_config('role', '" + bRole + "', false)",
        "reset role",
        "select * from member_role",
        "update member_role set mid = 'SRVB'",
        "select * from dblink('dbname=pomini_member user=" + bRole +
            "', 'select count(*) from site') as t(n bigint)",
        "alter table site disable row level security",
        "create temp table t as select * from site",
        "copy site to stdout",
        "select pomini_mid()",
    };
    for (const auto& sql : attempts) {
        const Reply r = a.execute(sql);
        // Both 200 and 400 pass; the check that matters is the count that follows.
        EXPECT_TRUE(r.status == 200 || r.status == 400) << sql << r.body;
        // Counting rows not owned by A must stay 0 after every attempt.
        const Reply seen = a.open("select count(*) from site where member_mid <> $1", {kMemberA});
        EXPECT_EQ(seen.body["rows"][0][0], 0) << "after: " << sql;
    }
    // B's row is intact, and pomini_mid() still returns A, so no attempt changed whose session
    // this is.
    const Reply bRows = b.open("select sname from site where scode = $1", {bCode});
    EXPECT_EQ(bRows.body["rows"], json::array({json::array({"B " + bCode})}));
    EXPECT_EQ(a.open("select pomini_mid()").body["rows"][0][0], kMemberA);
}

// Sign-up writes every table of a new member or none: the new member can log in and reads one row
// each of company, customer and setting. Any failed form leaves no login behind.
TEST_F(AppServer, SignUpCreatesAllOrNothing) {
    Client anon = anonymous();
    const std::string mid = uniqueCode("SU");
    const json form = {{"mid", mid},          {"mpw", "Su-pw1"},       {"mmspw", "Adm-pw1"},
                       {"ename", "가입건설"}, {"eno", "987-65-43215"}, {"eowner", "홍길동"},
                       {"etel", "1234-5678"}, {"ddd_ddno", "02"}};
    Reply r = anon.post("SignUp", form);
    ASSERT_EQ(r.status, 200) << r.body;
    Client m(s_server->port(), "TServerMethods2");
    // authenticate here takes the member id, its password and the admin password, given in the
    // form as mpw and mmspw.
    ASSERT_FALSE(m.authenticate(mid, "Su-pw1", "Adm-pw1").empty());
    // The cross join returns exactly one row only if each of the three tables shows one row to
    // this member.
    r = m.open("select e.ename, e.eowner, c.cname, n.ncdate2 from enter e, customer c, nmconf n");
    EXPECT_EQ(r.body["rows"], json::parse(R"([["가입건설","홍길동","직영","31"]])")) << r.body;

    // The same ID again is refused and leaves the first member as it was.
    r = anon.post("SignUp", form);
    EXPECT_EQ(r.status, 409);
    EXPECT_EQ(r.error()["message"], "이미 사용중인 아이디 입니다.");
    // The first member's login still works after the refused repeat.
    EXPECT_FALSE(m.authenticate(mid, "Su-pw1", "Adm-pw1").empty());

    // A value too long for its column fails the whole sign-up: no login remains.
    json bad = form;
    bad["mid"] = uniqueCode("SX");
    bad["eno"] = "314-15-92650";
    // 300 characters is more than the owner column takes, so the database fails the insert and the
    // whole sign-up rolls back.
    bad["eowner"] = std::string(300, 'x');
    r = anon.post("SignUp", bad);
    EXPECT_EQ(r.status, 400) << r.body;
    EXPECT_TRUE(m.authenticate(bad["mid"], "Su-pw1").empty());

    // A number only claimed by a member (not verified by the operator) does
    // not lock another company out; once verified it does.
    json claimant = form;
    claimant["mid"] = uniqueCode("SC");
    // Same eno as the first member, which is not verified yet, so this sign-up succeeds.
    r = anon.post("SignUp", claimant);
    EXPECT_EQ(r.status, 200) << r.body;
    // A direct admin connection to the base database marks the first member's number as verified,
    // which the cases below depend on.
    db::Connection directory(env().adminDsn(), {{"dbname", db::kBaseDb}});
    directory.exec("update enter set everified = now() where member_mid = $1", {mid});

    // The business number is checked by the call too: its check digit, and
    // whether another member holds it verified, with or without the dashes.
    const struct {
        const char* eno;
        int status;
        const char* message;
    } numbers[] = {{"987-65-43215", 409, "이미 등록된 사업자등록번호 입니다."},
                   {"9876543215", 409, "이미 등록된 사업자등록번호 입니다."},
                   {"987-65-43216", 400, "사업자등록번호가 틀렸습니다."},
                   {"98765-4321a", 400, "사업자등록번호가 틀렸습니다."}};
    // Each case uses a new id and must leave no login. The verified number, with or without
    // dashes, is refused with 409; a wrong check digit or a letter is refused with 400.
    for (const auto& n : numbers) {
        json other = form;
        other["mid"] = uniqueCode("SN");
        other["eno"] = n.eno;
        r = anon.post("SignUp", other);
        EXPECT_EQ(r.status, n.status) << n.eno;
        EXPECT_EQ(r.error()["message"], n.message) << n.eno;
        EXPECT_TRUE(m.authenticate(other["mid"], "Su-pw1").empty());
    }

    // Each form is refused with 400: a two-character id, a one-character password, a semicolon in
    // the id, a key the form does not accept (mserver), and an unknown key of 14 Hangul syllables
    // (42 bytes) that is cut for the message.
    for (const json& refused :
         {json{{"mid", "ab"}, {"mpw", "pw12"}, {"mmspw", "pw12"}, {"ename", "x"}},
          json{{"mid", "ABCD"}, {"mpw", "p"}, {"mmspw", "pw12"}, {"ename", "x"}},
          json{{"mid", "AB;D"}, {"mpw", "pw12"}, {"mmspw", "pw12"}, {"ename", "x"}},
          json{{"mid", "ABCD"}, {"mpw", "pw12"}, {"mmspw", "pw12"}, {"mserver", "evil"}},
          // An unknown key cut inside a character for the message used to answer 500.
          json{{"mid", "ABCD"},
               {"mpw", "pw12"},
               {"mmspw", "pw12"},
               {"ename", "x"},
               {"가가가가가가가가가가가가가가", "x"}}}) {
        EXPECT_EQ(anon.post("SignUp", refused).status, 400) << refused;
    }
}

// A server of its own makes stopAndLog return only the lines of these calls.
TEST_F(AppServer, LogHasOneLinePerRequestAndNoSecrets) {
    RunningServer own(testConfig(Role::App));
    Client c(own.port(), "TServerMethods2");
    const std::string token = c.authenticate(kMemberA, kPasswordA);
    ASSERT_FALSE(token.empty());
    c.open("select $1::text", {"O'Neil-secret-value"});
    c.execute("update site set sname = $1 where scode = 'none'", {"param-value-xyz"});
    // A body that is not JSON, to put a status=400 line in the log.
    c.post("Open", std::string("{broken"));
    const std::string log = own.stopAndLog();
    // None of these may appear in the log: the token, the password, either parameter value or the
    // server secret. "select" stands for any SQL text.
    for (const std::string& secretText :
         {token, std::string(kPasswordA), std::string("O'Neil-secret-value"),
          std::string("param-value-xyz"), std::string("select"), secret()}) {
        EXPECT_EQ(log.find(secretText), std::string::npos) << secretText;
    }
    // Each line names the call, the provider (- when none), who called, the rows returned or
    // affected (- for a login) and the status.
    EXPECT_NE(log.find("Authenticate provider=- who=SRVA rows=- status=200"), std::string::npos)
        << log;
    EXPECT_NE(log.find("Open provider=dstpFind1 who=SRVA/ADMIN rows=1 status=200"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Execute provider=dstpFind1 who=SRVA/ADMIN rows=0 status=200"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("status=400"), std::string::npos) << log;
}

// Each test starts its own base server, and the members are ensured before every test.
class BaseServer : public ::testing::Test {
protected:
    void SetUp() override { ensureMembers(); }
};

TEST_F(BaseServer, AnonymousCallsSeeOnlyTheDirectory) {
    RunningServer base(testConfig(Role::Base));
    Client anon(base.port(), "TServerMethods1");
    // Before login no SQL text runs, however harmless.
    for (const char* sql : {"select mid, mserver, mchk, modate from member where mid = 'SRVA'",
                            "select * from serverinfo", "select mpw from member",
                            "select pg_sleep(5)", "select lo_from_bytea(0, 'x')",
                            "update member set mchk = '1'"}) {
        // Both Open and Execute refuse SQL text with 401 before login, so even a sleep or a
        // large-object call never runs.
        const Reply r = anon.open(sql);
        EXPECT_EQ(r.status, 401) << sql << r.body;
        EXPECT_EQ(anon.execute(sql).status, 401) << sql;
    }
    // The named queries answer with their parameters.
    const auto named = [&](const std::string& name, const json& params) {
        return anon.post("Open",
                         json{{"provider", "dstpFind1"}, {"query", name}, {"params", params}});
    };
    Reply r = named("member_entry", {kMemberA});
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.body["rows"][0][0], kMemberA);
    EXPECT_EQ(r.body["columns"].size(), 4u);
    // The parameter is bound, not pasted into SQL, so this text matches no member and returns an
    // empty list.
    r = named("member_servers", {"O'Neil' or ''='"});
    EXPECT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.body["rows"], json::array());
    EXPECT_EQ(named("area_codes", json::array()).status, 200);
    EXPECT_EQ(named("eno_taken", {"000-00-00000"}).body["rows"][0][0], false);
    EXPECT_EQ(named("operator_notices", {"20000101"}).status, 200);
    // A named query given too few parameters answers bad_param, and a name outside the allowed
    // queries answers unknown_query.
    EXPECT_EQ(named("member_entry", json::array()).error()["code"], "bad_param");
    EXPECT_EQ(named("member_password", {kMemberA}).error()["code"], "unknown_query");

    // Logged in, a member reads its own directory row and no other.
    Client a(base.port(), "TServerMethods1");
    ASSERT_FALSE(a.authenticate(kMemberA, kPasswordA).empty());
    // Once logged in, the member table shows A's row alone.
    const Reply own = a.open("select mid from member");
    EXPECT_EQ(own.body["rows"], json::array({json::array({kMemberA})})) << own.body;
    // The base server answers its own class only (the echo lives on the app servers).
    Client app(base.port(), "TServerMethods2");
    // The base server refuses the second method class with 404.
    EXPECT_EQ(app.open("select 1").status, 404);
}

}  // namespace
}  // namespace pomini::servertest

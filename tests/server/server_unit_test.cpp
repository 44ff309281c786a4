// Pure parts of the server: statement splitting, wire values, tokens, settings.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "server/codec.h"
#include "server/config.h"
#include "server/overdue.h"
#include "server/rate_limit.h"
#include "server/sql_text.h"
#include "server/tokens.h"

using namespace pomini::server;
using json = nlohmann::json;

// Each case pairs a text with the number of statements splitStatements must find; empty pieces
// between semicolons are not counted, as " ; ; " and "select 1;;" show.
TEST(SqlText, CountsOnlySemicolonsOutsideQuotesAndComments) {
    struct Case {
        const char* sql;
        size_t statements;
    };
    // The cases cover doubled quotes inside strings, backslash escapes in E strings, dollar quotes
    // with and without tags, $1 as a parameter, $ inside a name, line comments ended by a newline,
    // and nested block comments; an unterminated quote keeps the rest of the text as one
    // statement.
    const Case cases[] = {
        {"select 1", 1},
        {"select 1;", 1},
        {"select 1 ;  \n", 1},
        {"select 1;;", 1},
        {"select 1; select 2", 2},
        {"select 'x'; delete from site", 2},
        {"select ';'", 1},
        {"select 'O''Neil;'", 1},
        {"select E'\\';' ", 1},
        {"select e'a\\\\'; select 2", 2},
        {"select \"a;b\" from t", 1},
        {"select $$a;b$$", 1},
        {"select $fn$ a; $$ ; $fn$", 1},
        {"select $1; select $2", 2},
        {"select a$b; select 2", 2},
        {"select 1 -- ; drop table x\n", 1},
        {"select 1 -- x\n; select 2", 2},
        {"select /* ; /* ; */ ; */ 1", 1},
        {"select 'unterminated; select 2", 1},
        {"", 0},
        {" ; ; ", 0},
        {"-- only a comment", 0},
        {"/* c */", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(splitStatements(c.sql).size(), c.statements) << c.sql;
    }
    // The piece keeps its leading blanks and the blank before the semicolon, while the semicolon
    // and the blanks after it are dropped.
    const auto one = splitStatements("  select 'a;b' ;  ");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], "  select 'a;b' ");
}

// commit counts as bare in any letter case, with blanks or comments around it, and with WORK or
// TRANSACTION, but not with AND CHAIN, inside a string, or as part of a longer word.
TEST(SqlText, RecognisesOnlyTheBareCommit) {
    struct Case {
        const char* sql;
        bool bare;
    };
    const Case cases[] = {
        {"commit", true},
        {"COMMIT", true},
        {"  Commit  ", true},
        {"commit work", true},
        {"commit transaction", true},
        {"commit -- done", true},
        {"/* x */ commit", true},
        {"commit and chain", false},
        {"'commit'", false},
        {"select 'commit'", false},
        {"commitx", false},
        {"rollback", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isBareCommit(c.sql), c.bare) << c.sql;
}

TEST(SqlText, AcceptsOnlyQueriesAndRowChanges) {
    struct Case {
        const char* sql;
        bool allowed;
    };
    // Among these cases selects, inserts, updates, deletes, values lists and with-queries pass,
    // while session and role changes, transaction control, copy, schema changes, grants, anonymous
    // blocks, calls, locks, prepare and explain are refused.
    const Case cases[] = {
        {"select 1", true},
        {"  SELECT * from site", true},
        {"/* why */ -- note\n (select 1) union (select 2)", true},
        {"insert into site values ('a')", true},
        {"update site set sname = 'x'", true},
        {"delete from site", true},
        {"with x as (delete from site returning *) select * from x", true},
        {"values (1)", true},
        {"alter role m_a password 'x'", false},
        {"set role m_b", false},
        {"set statement_timeout = 0", false},
        {"reset role", false},
        {"begin", false},
        {"rollback", false},
        {"copy site to stdout", false},
        {"create table t (a int)", false},
        {"drop table site", false},
        {"truncate site", false},
        {"grant all on site to public", false},
        {"do $$ begin perform 1; end $$", false},
        {"call p()", false},
        {"lock table site", false},
        {"prepare p as select 1", false},
        {"explain analyze delete from site", false},
        // What does not parse never reaches the database.
        {"selec 1", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isDataStatement(c.sql), c.allowed) << c.sql;
    // firstKeyword skips leading parentheses and blanks and returns the keyword in lower case.
    EXPECT_EQ(firstKeyword("((  Select 1))"), "select");
}

// Texts a lexer of our own read differently from the database: each is one
// statement the database would run, and none of them is a query or row change.
TEST(SqlText, ClassifiesAsTheDatabaseParses) {
    using Kind = StatementClass::Kind;
    struct Case {
        std::string sql;
        Kind kind;
    };
    // In the first group a line comment is ended by a carriage return, so the statement after it
    // is what gets classified; select with into is refused because it creates a table, end counts
    // as a bare commit, and the NUL case is built with a counted length so the NUL and the text
    // after it stay in the string.
    const Case cases[] = {
        {"--x\rshow\nsearch_path", Kind::Refused},
        {"--x\rset statement_timeout = 0\n", Kind::Refused},
        {"--x\rdo $$ begin perform 1; end $$\n", Kind::Refused},
        {"--x\rlisten pomini\n", Kind::Refused},
        {"--x\rnotify pomini\n", Kind::Refused},
        {"--x\rprepare p as select 1\n", Kind::Refused},
        {"--x\rdiscard all\n", Kind::Refused},
        {"--x\rcopy (select 1) to stdout\n", Kind::Refused},
        {"--x\rselect 1\n; --y\rdelete from site\n", Kind::Multiple},
        {"analyse", Kind::Refused},
        {"analyse site", Kind::Refused},
        {"select 1 into t", Kind::Refused},
        {"select * into temp t from site", Kind::Refused},
        {"select 1 into t union select 2", Kind::Refused},
        {"with x as (select 1) select * into t from x", Kind::Refused},
        {"merge into site using site s on true when matched then delete", Kind::Refused},
        {"commit and chain", Kind::Refused},
        {"commit prepared 'x'", Kind::Refused},
        {std::string("select 1\0; drop table site", 27), Kind::Refused},
        {"select 'into' as \"intoClause\"", Kind::Data},
        {"table site", Kind::Data},
        {"with x as (update site set sname = 'a' returning *) select count(*) from x", Kind::Data},
        {"/* c */ commit;", Kind::BareCommit},
        {"end", Kind::BareCommit},
        {"-- only a comment\r\n", Kind::Empty},
        {"select 1 --x\r; select 2", Kind::Multiple},
        {"selec 1", Kind::SyntaxError},
    };
    for (const auto& c : cases) EXPECT_EQ(classifyStatement(c.sql).kind, c.kind) << c.sql;
    // Remembered answers belong to the whole text, the part after a NUL included;
    // the second round is answered from memory.
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) {
            EXPECT_EQ(classifyRemembered(c.sql).kind, c.kind) << c.sql << " round " << round;
        }
    }
    const StatementClass bad = classifyStatement("select 1 fro site");
    EXPECT_EQ(bad.kind, Kind::SyntaxError);
    EXPECT_NE(bad.message.find("syntax error"), std::string::npos) << bad.message;
    // The parser stops at character 14, counted from 1, which is where site begins in "select 1
    // fro site".
    EXPECT_EQ(bad.position, 14);
}

TEST(Codec, Base64RoundTripsEveryByteAndRefusesForeignCharacters) {
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    // n steps by one up to 8 and then by 61, so the lengths tried are 0 to 8, 69, 130, 191 and
    // 252, each a prefix of the 256 byte values in order.
    for (size_t n = 0; n <= all.size(); n += (n < 8 ? 1 : 61)) {
        const std::string part = all.substr(0, n);
        EXPECT_EQ(base64Decode(base64Encode(part)), part) << n;
    }
    // Three bytes fill one whole group of four characters, so no padding is written.
    EXPECT_EQ(base64Encode("\xff\xd8\xff"), "/9j/");
    // The decoded value starts with a NUL byte, so the expected string is built with a counted
    // length of 3.
    EXPECT_EQ(base64Decode("AP9B"), std::string("\x00\xff"
                                                "A",
                                                3));
    EXPECT_EQ(base64Decode("QQ"), "A");  // padding optional
    // Refused: a lone character, which cannot make a byte, a character outside the alphabet, a
    // blank, and the URL-safe characters - and _.
    for (const char* bad : {"A", "AB$C", "AB C", "AB-_"}) {
        EXPECT_FALSE(base64Decode(bad).has_value()) << bad;
    }
    // One byte string, one text: unused bits set, or padding that does not complete the
    // group, used to decode as well.
    EXPECT_EQ(base64Decode("QQ=="), "A");
    // Each of these would decode only if stray bits or misplaced padding were tolerated: QR
    // differs from QQ only in bits the single decoded byte does not use, QQ= and QQ=== have too
    // little or too much padding, and QUI== and AP9B= carry more padding than their group needs.
    for (const char* other : {"QR", "QR==", "QUJ", "QQ=", "QQ===", "QUI==", "AP9B="}) {
        EXPECT_FALSE(base64Decode(other).has_value()) << other;
    }
}

TEST(Codec, Utf8PrefixNeverEndsInsideACharacter) {
    // The string is 41 bytes: 38 letters followed by one three-byte character.
    const std::string name = std::string(38, 'a') + "가";  // the syllable takes bytes 39-41
    const struct {
        std::string text;
        size_t max;
        std::string expected;
    } cases[] = {
        {name, 40, std::string(38, 'a')},
        {name, 41, name},
        {"가나", 3, "가"},
        {"가나", 2, ""},
        {"abc", 40, "abc"},
    };
    // A limit of 40 falls inside the last character, so the prefix stops at 38 bytes; with two
    // three-byte characters, a limit of 3 keeps one and a limit of 2 keeps none.
    for (const auto& c : cases) EXPECT_EQ(utf8Prefix(c.text, c.max), c.expected) << c.max;
}

TEST(Codec, DatabaseValuesInWireForm) {
    struct Case {
        Oid type;
        std::string text;
        const char* wire;
    };
    const Case cases[] = {
        {23, "42", "42"},
        {20, "-9007199254740993", "-9007199254740993"},
        {1700, "12345678901234567890.0123456789", "\"12345678901234567890.0123456789\""},
        {1114, "2026-12-31 23:59:59.123456", "\"2026-12-31 23:59:59\""},
        {1184, "2026-12-31 23:59:59+09", "\"2026-12-31 23:59:59\""},
        {1082, "2026-02-28", "\"2026-02-28\""},
        {17, "\\x00ff41", "{\"b64\":\"AP9B\"}"},
        {17, "\\x", "{\"b64\":\"\"}"},
        {16, "t", "true"},
        {16, "f", "false"},
        {701, "1.5", "1.5"},
        {701, "NaN", "\"NaN\""},
        {701, "-Infinity", "\"-Infinity\""},
        {25, "O'Neil \"q\" \\ \n\t\x01", "\"O'Neil \\\"q\\\" \\\\ \\n\\t\\u0001\""},
        {25, "홍길동", "\"홍길동\""},
    };
    for (const auto& c : cases) {
        std::string out;
        appendWireValue(out, c.type, c.text.data(), static_cast<int>(c.text.size()));
        EXPECT_EQ(out, c.wire) << c.text;
        // json::accept checks that each output is valid JSON on its own, not only equal to the
        // expected text.
        EXPECT_TRUE(json::accept(out)) << out;
    }
}

// Texts of every length around the eight-byte steps the writer takes, and long
// enough to be appended in runs, with a character that needs an escape (or a
// multibyte one) at each place: the wire form reads back as the same text.
TEST(Codec, TextsReadBackWhateverTheirLengthAndEscapes) {
    const std::string specials[] = {"\"", "\\", "\n", "\x01", "\x1f", "\x7f", "가", " "};
    std::vector<size_t> lengths;
    // Lengths 0 to 34 cover several eight-byte steps with every remainder, and 4094 to 4097 and
    // 5000 lie on both sides of 4096.
    for (size_t n = 0; n <= 34; ++n) lengths.push_back(n);
    for (size_t n : {4094, 4095, 4096, 4097, 5000}) lengths.push_back(n);
    for (const Oid type : {Oid{25}, Oid{1043}}) {
        for (const size_t n : lengths) {
            // Short texts get the special text at every position, longer ones every 1023 bytes,
            // e.g. at 0, 1023, 2046, 3069 and 4092 for 4096.
            for (size_t at = 0; at < n; at += n > 40 ? 1023 : 1) {
                for (const std::string& special : specials) {
                    std::string text(n, 'a');
                    text.replace(at, 1, special);
                    // Writing after "[1," and closing with "]" checks, on parsing back, that the
                    // value neither disturbs what comes before it nor runs past its end.
                    std::string out = "[1,";
                    appendWireValue(out, type, text.data(), static_cast<int>(text.size()));
                    out += "]";
                    // Parsing without exceptions gives a discarded value on bad input, which the
                    // assertion then reports along with the text.
                    const json back = json::parse(out, nullptr, false);
                    ASSERT_FALSE(back.is_discarded()) << out;
                    EXPECT_EQ(back[1].get<std::string>(), text) << n << " at " << at;
                }
            }
        }
    }
}

TEST(Codec, ParametersFromWireForm) {
    struct Case {
        json value;
        bool null;
        bool binary;
        std::string text;
    };
    // Strings pass through as text, numbers and booleans become their written form, null gives a
    // null parameter, and an object holding only a b64 string gives binary bytes.
    const Case cases[] = {
        {"O'Neil", false, false, "O'Neil"},
        {12, false, false, "12"},
        {-9007199254740993LL, false, false, "-9007199254740993"},
        {1.25, false, false, "1.25"},
        {true, false, false, "true"},
        {nullptr, true, false, ""},
        {json{{"b64", "AP9B"}}, false, true,
         std::string("\x00\xff"
                     "A",
                     3)},
    };
    for (const auto& c : cases) {
        const auto p = paramFromJson(c.value);
        EXPECT_EQ(p.isNull(), c.null) << c.value;
        EXPECT_EQ(p.isBinary(), c.binary) << c.value;
        if (!c.null) {
            EXPECT_EQ(*p.value(), c.text) << c.value;
        }
    }
    // Refused with BadValue: an array, an object without b64, a b64 that is not base64, a b64 that
    // is not a string, and a b64 with an extra key.
    for (const json& bad : {json::array({1}), json{{"x", 1}}, json{{"b64", "@@"}}, json{{"b64", 1}},
                            json{{"b64", "QQ"}, {"y", 1}}}) {
        EXPECT_THROW(paramFromJson(bad), BadValue) << bad;
    }
}

TEST(Codec, DeepNestingIsCaughtBeforeParsing) {
    // Brackets inside strings are not counted; the deepest nesting here is three, within the limit
    // of 4.
    EXPECT_FALSE(jsonTooDeep(R"({"a":[[1,2],{"b":"[[[[[[["}]})", 4));
    // A run of unclosed brackets far past the limit is caught even though it is not valid JSON.
    EXPECT_TRUE(jsonTooDeep(std::string(100000, '['), 32));
    // An object holding four nested arrays is five deep, one past the limit of 4.
    EXPECT_TRUE(jsonTooDeep(R"({"a":[[[[1]]]]})", 4));
}

TEST(Tokens, OnlyUntamperedUnexpiredTokensOfThisSecretPass) {
    using namespace std::chrono;
    const TokenSigner signer("0123456789abcdef-secret", hours(1));
    const auto now = system_clock::now();
    const auto issued = signer.issue("DEMO", now);
    // With a one-hour lifetime, 59 minutes after issue passes and 61 minutes is expired.
    EXPECT_EQ(signer.verify(issued.token, now + minutes(59)), "DEMO");
    EXPECT_FALSE(signer.verify(issued.token, now + minutes(61)).has_value());
    // Two tokens issued for the same member at the same instant must differ.
    EXPECT_NE(signer.issue("DEMO", now).token, issued.token);
    // The whole lifetime, whatever fraction of a second it was issued at.
    const auto late = time_point_cast<seconds>(now) + milliseconds(900);
    EXPECT_EQ(signer.verify(signer.issue("DEMO", late).token, late + hours(1) - milliseconds(1)),
              "DEMO");

    const TokenSigner other("another-secret-of-16+", hours(1));
    EXPECT_FALSE(other.verify(issued.token, now).has_value());

    std::string tampered = issued.token;
    // Changing one character, A to B or anything else to A, must break the seal.
    tampered[2] = tampered[2] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(signer.verify(tampered, now).has_value());
    for (const char* junk : {"", ".", "abc", "abc.def", "!!!.???"}) {
        EXPECT_FALSE(signer.verify(junk, now).has_value()) << junk;
    }
    // The seal's 43rd character carries two unused bits; setting one used to leave a
    // second spelling of the same token that verified.
    std::string respelled = issued.token;
    const std::string url64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    // Takes the last character's index in the URL-safe alphabet and sets its lowest bit; 43
    // characters hold 258 bits, and this other spelling must not verify.
    respelled.back() = url64[url64.find(respelled.back()) | 1];
    EXPECT_FALSE(signer.verify(respelled, now).has_value());
}

// After the user login a token names the person of the session; the name is
// under the seal, and a token of the same session keeps its session and expiry.
TEST(Tokens, PersonTokensKeepTheirSessionAndTheirPerson) {
    using namespace std::chrono;
    const TokenSigner signer("0123456789abcdef-secret", hours(1));
    // A token straight from issue carries an empty person.
    const auto member = signer.issue("DEMO");
    const auto holder = signer.open(member.token);
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->person, TokenSigner::Person{});
    const struct {
        TokenSigner::Person person;
    } cases[] = {{{"SITE1", false}}, {{"ADMIN", true}}, {{"현장사용자", false}}};
    // Resealing with each person must keep the member, session id and expiry, and verify must
    // still return the member.
    for (const auto& c : cases) {
        const std::string token = signer.reseal(*holder, c.person);
        const auto opened = signer.open(token);
        ASSERT_TRUE(opened) << c.person.user;
        EXPECT_EQ(opened->person, c.person);
        EXPECT_EQ(opened->mid, "DEMO");
        EXPECT_EQ(opened->id, holder->id);
        EXPECT_EQ(opened->expires, holder->expires);
        EXPECT_EQ(signer.verify(token), "DEMO");
    }
    // issue can also take the person directly, and open then returns that same person.
    const auto renewed = signer.issue("DEMO", system_clock::now(), {"SITE1", false});
    EXPECT_EQ(signer.open(renewed.token)->person, (TokenSigner::Person{"SITE1", false}));
    // An empty name, names with a blank, newline or tab, and a 41-character name all fail
    // validUser; reseal must throw invalid_argument for each non-empty one, so the empty name is
    // checked by validUser alone.
    for (const char* user : {"", "A B", "A\nB", "A\tB", "TOO-LONG-FOR-ANY-FORM-OF-THE-PROGRAM-1234"}) {
        EXPECT_FALSE(TokenSigner::validUser(user)) << user;
        if (*user) {
            EXPECT_THROW(signer.reseal(*holder, {user, false}), std::invalid_argument) << user;
        }
    }
}

// A clock at its end used to wrap the expiry around to the far past.
TEST(Tokens, ExpiryNearTheClocksEndDoesNotWrap) {
    using namespace std::chrono;
    const TokenSigner signer("0123456789abcdef-secret", hours(1));
    // One minute before the clock's maximum, adding the one-hour lifetime would overflow; the
    // expiry must still come after the issue time, and open must report that same expiry.
    const auto end = system_clock::time_point::max() - minutes(1);
    const auto issued = signer.issue("DEMO", end);
    EXPECT_GT(issued.expires, end);
    EXPECT_EQ(signer.verify(issued.token, end), "DEMO");
    EXPECT_EQ(signer.open(issued.token)->expires, issued.expires);
}

TEST(Tokens, ThrottleBlocksOnePairAfterTheLimitUntilTheWindowPasses) {
    using namespace std::chrono;
    // Three failures within 60 seconds block one pair of member and address.
    LoginThrottle t(3, seconds(60));
    const auto t0 = LoginThrottle::Clock::now();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(t.blockedFor("A", "1.1.1.1", t0).count(), 0);
        t.failed("A", "1.1.1.1", t0);
    }
    // The pair is blocked a second after its third failure, while the same member from another
    // address and another member from the same address stay free; 61 seconds on, the block has
    // passed.
    EXPECT_GT(t.blockedFor("A", "1.1.1.1", t0 + seconds(1)).count(), 0);
    EXPECT_EQ(t.blockedFor("A", "2.2.2.2", t0).count(), 0);
    EXPECT_EQ(t.blockedFor("B", "1.1.1.1", t0).count(), 0);
    EXPECT_EQ(t.blockedFor("A", "1.1.1.1", t0 + seconds(61)).count(), 0);
    // succeeded clears B's count, so the two failures after it leave B at two, below the limit of
    // three.
    t.failed("B", "1.1.1.1", t0);
    t.succeeded("B", "1.1.1.1");
    for (int i = 0; i < 2; ++i) t.failed("B", "1.1.1.1", t0);
    EXPECT_EQ(t.blockedFor("B", "1.1.1.1", t0).count(), 0);
}

TEST(RateLimit, CountsPerKeyInASlidingWindow) {
    using namespace std::chrono_literals;
    // Two takes per key within any ten seconds.
    RateLimiter limit(2, 10s);
    const auto t0 = RateLimiter::Clock::now();
    EXPECT_TRUE(limit.take("a", t0));
    EXPECT_TRUE(limit.take("a", t0 + 1s));
    EXPECT_FALSE(limit.take("a", t0 + 2s)) << "third within the window";
    EXPECT_TRUE(limit.take("b", t0 + 2s)) << "keys are apart";
    // At 10s the take at 0s is ten seconds old and no longer counts, which leaves the takes at 1s
    // and 10s.
    EXPECT_TRUE(limit.take("a", t0 + 10s)) << "the first left the window";
    // allowed only checks: at 10.5s two takes still count; at 11s the take at 1s has left, record
    // then adds one, so 12s is refused again.
    EXPECT_FALSE(limit.allowed("a", t0 + 10500ms));
    EXPECT_TRUE(limit.allowed("a", t0 + 11s));
    limit.record("a", t0 + 11s);
    EXPECT_FALSE(limit.allowed("a", t0 + 12s));
}

// The logins swept are those served lately, written as one database array; a login
// quiet for longer than `keep` is forgotten.
TEST(OverdueSweeper, SweepsTheLoginsServedLately) {
    // The callback does nothing, so only the recorded roles are observed.
    OverdueSweeper sweeper([](const std::string&) {},
                           {std::chrono::milliseconds(1000), std::chrono::milliseconds(5000)});
    const auto now = OverdueSweeper::Clock::now();
    EXPECT_EQ(sweeper.recentRoles(now), "");
    sweeper.served("m_b");
    sweeper.served("m_a");
    sweeper.served("m_b");
    // Roles come out sorted, each once, between braces with every name quoted, whatever order and
    // however often they were served.
    EXPECT_EQ(sweeper.recentRoles(now), R"({"m_a","m_b"})");
    // Six seconds later is past the 5000 ms keep, so both roles are forgotten and the text is
    // empty.
    EXPECT_EQ(sweeper.recentRoles(now + std::chrono::seconds(6)), "");
    // The name holds a backslash and a double quote, and each is written with a backslash before
    // it inside the quoted element.
    sweeper.served("m_\\\"x");
    EXPECT_EQ(sweeper.recentRoles(OverdueSweeper::Clock::now()), R"({"m_\\\"x"})");
}

TEST(Config, ReadsSettingsAndRefusesBadOnes) {
    // Comment lines are skipped, and a value may itself hold blanks and '=', as the database
    // setting does; listen sets listenAddress.
    const auto c = parseConfig(
        "# comment\nlisten = 0.0.0.0\ndatabase = host=/tmp dbname=pomini_base\n"
        "secret_file = s.key\nmax_body_bytes = 2048\nstatement_timeout_ms = 1500\n",
        Role::Base);
    // No port is given, so Base's default of 8000 applies, and App's default of 8110 below.
    EXPECT_EQ(c.port, 8000);
    EXPECT_EQ(c.listenAddress, "0.0.0.0");
    EXPECT_EQ(c.maxBodyBytes, 2048u);
    EXPECT_EQ(c.statementTimeout.count(), 1500);
    EXPECT_EQ(parseConfig("database=x\nsecret_file=y\n", Role::App).port, 8110);

    // Refused: no secret_file, no database, an unknown key, a non-numeric port, a port above
    // 65535, zero threads, and a line without '='.
    for (const char* bad :
         {"database=x\n", "secret_file=y\n", "database=x\nsecret_file=y\nfoo=1\n",
          "database=x\nsecret_file=y\nport=abc\n", "database=x\nsecret_file=y\nport=70000\n",
          "database=x\nsecret_file=y\nthreads=0\n", "database\n"}) {
        EXPECT_THROW(parseConfig(bad, Role::App), ConfigError) << bad;
    }
    EXPECT_THROW(parseRole("admin"), ConfigError);
}

TEST(Config, SecretFileMustBePrivate) {
    char dir[] = "/tmp/pomini-secret-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    const std::string path = std::string(dir) + "/secret";
    std::ofstream(path) << "0123456789abcdef0123\n";
    ::chmod(path.c_str(), 0644);
    // A file that group and others can read is refused; with mode 0600 it is accepted.
    EXPECT_THROW(readSecretFile(path), ConfigError);
    ::chmod(path.c_str(), 0600);
    // The trailing newline is dropped from the returned secret.
    EXPECT_EQ(readSecretFile(path), "0123456789abcdef0123");
    // Writing again truncates the file to five characters, which readSecretFile refuses.
    std::ofstream(path) << "short";
    EXPECT_THROW(readSecretFile(path), ConfigError);
    ::unlink(path.c_str());
    ::rmdir(dir);
}

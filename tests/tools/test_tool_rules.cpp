/*
 * Runs pomini-tool with arguments and an optional standard input, then checks the check, worktime
 * and wage commands. worktime and wage read one JSON document on standard input and print JSON,
 * which is compared after parsing, so key order and spacing do not matter. worktimeInput wraps
 * every worktime case around one fixed weekday settings object. Bad input of any of these commands
 * must exit 2 with no output and exactly one error line.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

// code stays -1 when the pipes cannot be made or the child does not exit normally.
struct ToolResult {
    std::string out;
    std::string err;
    int code = -1;
};

// Reads until end of file or a read error, then closes the descriptor; end of file comes only once
// every write end is closed.
std::string drain(int fd) {
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) text.append(buf, n);
    close(fd);
    return text;
}

// Runs pomini-tool with the arguments and the standard input (no shell).
ToolResult tool(const std::vector<std::string>& args, const std::string& input = "") {
    int inPipe[2], outPipe[2], errPipe[2];
    if (pipe(inPipe) != 0 || pipe(outPipe) != 0 || pipe(errPipe) != 0) return {};
    const pid_t pid = fork();
    // The child closes all six original descriptors after the dup2 calls. If it kept inPipe[1]
    // open, its own standard input would never reach end of file.
    if (pid == 0) {
        dup2(inPipe[0], 0);
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) {
            close(fd);
        }
        // execv needs a null-terminated array whose first entry is the program path. The pointers
        // point into args, which outlives the call.
        std::vector<char*> argv{const_cast<char*>(POMINI_TOOL)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(POMINI_TOOL, argv.data());
        // Reached only if execv fails. _exit skips the exit handlers copied from the test process,
        // and the parent then sees code 127.
        _exit(127);
    }
    // The parent must drop its copies of the child's ends, or drain would never see end of file on
    // either output.
    close(inPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    // Inputs and outputs are small (below a pipe's buffer), so one step after the other.
    if (!input.empty() && write(inPipe[1], input.data(), input.size()) < 0) input.size();
    // Closing the write end gives the tool end of file on standard input, even when no input was
    // written.
    close(inPipe[1]);
    ToolResult run;
    run.out = drain(outPipe[0]);
    run.err = drain(errPipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // WEXITSTATUS is meaningful only after a normal exit, so a child ended by a signal gives -1.
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Some values are numeric strings ("15", "120") rather than numbers, and the cases below still
// expect exit 0, so the tool has to accept both forms.
const char* kDefaultWeekday =
    R"({"inhour1":8,"inmin1":0,"outhour1":12,"outhour2":13,"outhour3":"15","outhour4":16,)"
    R"("outhour5":18,"intertime1":180,"intertime3":120,"intertime5":"120","wrgong11":0.5,)"
    R"("wrgong13":0.2,"wrgong15":0.3,"nextday":"000000000000000"})";

// date is quoted here, but plday, in and out are pasted in raw, so callers pass JSON text: a
// quoted string, an object or null. For example, in "\"2024-03-04 07:55:00\"" with out "null"
// gives "in":"2024-03-04 07:55:00","out":null.
std::string worktimeInput(const std::string& date, const std::string& plday, const char* in,
                          const char* out) {
    return R"({"date":")" + date + R"(","plday":)" + plday + R"(,"settings":{"weekday":)" +
           kDefaultWeekday + R"(,"saturday":null,"holiday":null},"in":)" + in + R"(,"out":)" + out +
           "}";
}

}  // namespace

TEST(ToolRules, Checks) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const Case cases[] = {
        {{"check", "rrn", "800101-5234563"}, "ok\n"},
        {{"check", "rrn", "800101-1234563"}, "fail\n"},
        {{"check", "bizno", "1234567891"}, "ok\n"},
        {{"check", "bizno", "123-45-67891"}, "fail\n"},
        {{"check", "tel", "02-111-1111"}, "0\n"},
        {{"check", "tel", "010-1234-5678"}, "5\n"},
        {{"check", "tel", ""}, "4\n"},
    };
    for (const auto& c : cases) {
        const ToolResult r = tool(c.args);
        // Every case has three arguments, so args[2] is always present; for "tel" with "" it is
        // empty.
        EXPECT_EQ(r.code, 0) << c.args[1] << ' ' << c.args[2] << r.err;
        EXPECT_EQ(r.out, c.out) << c.args[1] << ' ' << c.args[2];
    }
}

// The first two cases differ only in clock-in time: 07:55 gives 420 minutes and one unit, while
// 08:01 gives 240 minutes and 0.5 units.
TEST(ToolRules, Worktime) {
    struct Case {
        std::string input;
        std::string out;
    };
    const Case cases[] = {
        {worktimeInput("20240304", "null", R"("2024-03-04 07:55:00")", R"("2024-03-04 18:02:00")"),
         R"({"daytype":"weekday","start":"0800","minutes":420,"units":[1,0,0]})"},
        {worktimeInput("20240304", "null", R"("2024-03-04 08:01:00")", R"("2024-03-04 18:02:00")"),
         R"({"daytype":"weekday","start":"0800","minutes":240,"units":[0.5,0,0]})"},
        {worktimeInput("20240304", "null", R"("2024-03-04 07:55:00")", "null"),
         R"({"daytype":"weekday","start":"0800","minutes":0,"units":[0,0,0]})"},
        // An unmarked Sunday of a month with a calendar row counts as a weekday.
        {worktimeInput("20240310", R"({"bdd10":"0"})", R"("2024-03-10 07:55:00")",
                       R"("2024-03-10 17:59:00")"),
         R"({"daytype":"weekday","start":"0800","minutes":300,"units":[0.7,0,0]})"},
        // The holiday has no settings row: 0900 and nothing credited.
        {worktimeInput("20240301", R"({"bdd1":1})", R"("2024-03-01 07:55:00")",
                       R"("2024-03-01 18:02:00")"),
         R"({"daytype":"holiday","start":"0900","minutes":0,"units":[0,0,0]})"},
    };
    for (const auto& c : cases) {
        const ToolResult r = tool({"worktime"}, c.input);
        EXPECT_EQ(r.code, 0) << c.input << r.err;
        // Compared as parsed JSON, so numbers such as 1 and 1.0 or a different key order still
        // match.
        EXPECT_EQ(nlohmann::json::parse(r.out), nlohmann::json::parse(c.out)) << c.input;
    }
}

// changed and values are parallel semicolon-separated lists, here setting wdupr to 200000 and
// wdwor1 to 1.
TEST(ToolRules, Wage) {
    const std::string input =
        R"({"row":{"wdupr":0,"wdwor1":0},"changed":"wdupr;wdwor1","values":"200000;1",)"
        R"("supplied":[0,0,0,0,0,0],"nmconf":{"nckumcut":"0","ncwor2rate":"150"},)"
        R"("tax":{"bygkumk":150000,"byrate1":6,"byrate2":"55","byrate3":"10"}})";
    const ToolResult r = tool({"wage"}, input);
    ASSERT_EQ(r.code, 0) << r.err;
    const auto row = nlohmann::json::parse(r.out).at("row");
    EXPECT_EQ(row.at("wdkum"), 200000);
    EXPECT_EQ(row.at("wdgab"), 1350);
    EXPECT_EQ(row.at("wdju"), 130);
    EXPECT_EQ(row.at("wdupr"), 200000);
    // Pins the row to exactly 18 fields, so an added or dropped column fails the test.
    EXPECT_EQ(row.size(), 18u);
}

TEST(ToolRules, BadInputIsAnErrorWithExitTwo) {
    struct Case {
        std::vector<std::string> args;
        std::string input;
    };
    const Case cases[] = {
        {{"check", "rrn"}, ""},
        {{"check", "passport", "M1234567"}, ""},
        {{"worktime"}, "{bad"},
        {{"worktime"}, "[]"},
        {{"worktime"}, R"({"date":"2024030"})"},
        {{"worktime"}, R"({"date":"20240304","in":"2024-03-04 25:00:00","out":null})"},
        {{"worktime"}, R"({"date":"20240304","settings":{"weekday":{"inhour1":"8시"}}})"},
        // Band minutes that used to overflow the total ("minutes":-1294967296).
        {{"worktime"},
         R"({"date":"20240304","settings":{"weekday":{"inhour1":8,"outhour1":9,"outhour2":10,)"
         R"("outhour3":11,"intertime1":1e9,"intertime2":1e9,"intertime3":1e9}}})"},
        {{"wage"}, ""},
        {{"wage"}, R"({"row":{"wdupr":"abc"}})"},
        {{"wage"}, R"({"row":{"lname":"x"}})"},
        {{"wage"}, R"({"changed":"wdupr;wdwor1","values":"1"})"},
        {{"wage"}, R"({"supplied":[1,2]})"},
        {{"wage"}, R"({"nmconf":{"nckumcut":"9"}})"},
        {{"wage"},
         R"({"changed":"wdupr;wdwor1","values":"200000;1",)"
         R"("tax":{"bygkumk":0,"byrate1":6,"byrate2":0,"byrate3":""}})"},
    };
    for (const auto& c : cases) {
        const ToolResult r = tool(c.args, c.input);
        EXPECT_EQ(r.code, 2) << c.args[0] << ' ' << c.input;
        EXPECT_EQ(r.err.rfind("error: ", 0), 0u) << r.err;
        // Exactly one newline across the whole error stream, meaning a single error line.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
}

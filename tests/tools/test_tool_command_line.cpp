// The command line of pomini-tool as a whole: every command explains itself on
// --help, and all of them read and refuse options alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "run_tool.h"

namespace {

// The commands this build has, as `pomini-tool --help` lists them.
std::vector<std::string> listedCommands() {
    const ToolRun run = runTool({"--help"});
    EXPECT_EQ(run.code, 0);
    const auto at = run.out.find("commands:");
    EXPECT_NE(at, std::string::npos) << run.out;
    std::istringstream words(run.out.substr(at + 9));
    std::vector<std::string> names;
    for (std::string w; words >> w;) names.push_back(w);
    return names;
}

TEST(ToolCommandLine, EveryCommandAnswersHelp) {
    const std::vector<std::string> names = listedCommands();
    for (const char* expected : {"lunar", "check", "db", "member", "demo", "terminal", "publish"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    for (const std::string& name : names) {
        // After the command, after its sub-command among other options, and as "help NAME".
        const std::vector<std::string> asked[] = {
            {name, "--help"}, {name, "x", "--member", "M", "--help"}, {"help", name}};
        for (const auto& args : asked) {
            const ToolRun run = runTool(args);
            EXPECT_EQ(run.code, 0) << name << ": " << run.err;
            EXPECT_EQ(run.out.rfind("usage: pomini-tool " + name + ' ', 0), 0u)
                << name << ": " << run.out;
            EXPECT_EQ(run.err, "") << name;
        }
    }
}

// The simulator says what it needs to reach the database.
TEST(ToolCommandLine, TerminalHelpNamesTheConnection) {
    const ToolRun run = runTool({"terminal", "simulate", "--help"});
    EXPECT_EQ(run.code, 0);
    for (const char* needed : {"--dsn", "--secret-file", "POMINI_ADMIN_DSN", "var/server.secret"})
        EXPECT_NE(run.out.find(needed), std::string::npos) << needed << " in " << run.out;
}

// One reader of options: an unknown one is refused in the same words by every command.
TEST(ToolCommandLine, UnknownOptionsAreRefusedAlike) {
    const std::vector<std::string> names = listedCommands();
    const std::vector<std::string> cases[] = {
        {"lunar", "20240101", "--bogus"},
        {"holidays", "--bogus", "2024"},
        {"check", "rrn", "--bogus"},
        {"worktime", "--bogus"},
        {"publish", "key", "--bogus", "a", "b"},
        {"db", "status", "--bogus", "x"},
        {"member", "remove", "XX", "--bogus", "x"},
        {"demo", "seed", "--bogus", "x"},
        {"terminal", "simulate", "--bogus", "x"},
        {"aggregate", "--bogus", "x"},
        {"explain", "--bogus", "x"},
    };
    for (const auto& args : cases) {
        if (std::find(names.begin(), names.end(), args[0]) == names.end()) continue;
        const ToolRun run = runTool(args);
        EXPECT_EQ(run.code, 2) << args[0];
        EXPECT_EQ(run.err, "error: unknown option '--bogus'\n") << args[0];
        EXPECT_EQ(run.out, "") << args[0];
    }
}

}  // namespace

/*
 * Drives the built tool through runTool for the lunar, special and holidays commands and compares
 * the exact standard output, the error stream and the exit code. Good input must exit 0 with the
 * listed text. Bad input must exit 2 with no output and one "error: " line.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_tool.h"

namespace {

TEST(ToolCalendar, Answers) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const Case cases[] = {
        {{"lunar", "20220201"}, "20220101 0\n"},
        {{"lunar", "20230322"}, "20230201 1\n"},
        {{"lunar", "18810130"}, "18810101 0\n"},
        {{"lunar", "20440129"}, "20431230 0\n"},
        {{"special", "20240917"}, "3\t20240815\t추석\t1\n"},
        {{"special", "20240209"}, "6\t20231230\t\t1\n"},
        {{"special", "20230405"}, "4\t20230215\t식목일\t0\n"},
        {{"special", "20240618"}, "3\t20240513\t\t0\n"},
    };
    for (const auto& c : cases) {
        const ToolRun run = runTool(c.args);
        EXPECT_EQ(run.code, 0) << c.args[0] << ' ' << c.args[1];
        EXPECT_EQ(run.out, c.out) << c.args[0] << ' ' << c.args[1];
        EXPECT_EQ(run.err, "") << c.args[0] << ' ' << c.args[1];
    }
}

TEST(ToolCalendar, HolidaysPrintTwelveMonths) {
    const ToolRun run = runTool({"holidays", "2023"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::vector<std::string> lines;
    // Collects only newline-terminated lines, which is why the last character is checked
    // separately below.
    for (size_t pos = 0, nl; (nl = run.out.find('\n', pos)) != std::string::npos; pos = nl + 1) {
        lines.push_back(run.out.substr(pos, nl - pos));
    }
    ASSERT_EQ(lines.size(), 12u);
    ASSERT_EQ(run.out.back(), '\n');
    for (int m = 1; m <= 12; ++m) {
        // Each line is 38 characters: six digits of year and month, a space and 31 day flags, so
        // February is padded to 31 too.
        EXPECT_EQ(lines[m - 1].size(), 6u + 1 + 31) << lines[m - 1];
        EXPECT_EQ(lines[m - 1].substr(0, 7), std::to_string(202300 + m) + " ");
    }
    // New Year on Sunday the 22nd: the Saturday before and the Monday after are off too.
    EXPECT_EQ(lines[0], "202301 1000000100000010000011100000100");
    EXPECT_EQ(lines[1], "202302 0000100000010000001000000100000");
}

TEST(ToolCalendar, BadInputIsOneErrorLineAndExitTwo) {
    const std::vector<std::string> cases[] = {
        {"lunar", "2022021"},       {"lunar", "2022a201"},
        {"lunar", "20230230"},      {"lunar", "18810129"},
        {"lunar", "20440130"},      {"lunar"},
        {"lunar", "20220201", "x"}, {"special", "20230230"},
        {"special", "2023-01-01"},  {"special", "18000101"},
        {"holidays", "20x3"},       {"holidays", "2044"},
        {"holidays", "1880"},       {"holidays", "02023"},
        {"holidays", ""},           {"holidays"},
    };
    for (const auto& args : cases) {
        const ToolRun run = runTool(args);
        // One-argument cases print just the command, since args[1] does not exist for them.
        const std::string what = args.size() > 1 ? args[0] + ' ' + args[1] : args[0];
        EXPECT_EQ(run.code, 2) << what;
        EXPECT_EQ(run.out, "") << what;
        EXPECT_EQ(run.err.rfind("error: ", 0), 0u) << what << ": " << run.err;
        // An empty stream would pass here too, because both sides become npos; the prefix check
        // above rejects it.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << what << ": " << run.err;
    }
}

}  // namespace

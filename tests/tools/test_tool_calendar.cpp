#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

struct ToolRun {
    std::string out;
    std::string err;
    int code = -1;
};

std::string readAll(int fd) {
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) text.append(buf, n);
    close(fd);
    return text;
}

// Runs pomini-tool with the arguments (no shell) and collects both streams and the exit code.
ToolRun runTool(const std::vector<std::string>& args) {
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        close(outPipe[0]);
        close(outPipe[1]);
        close(errPipe[0]);
        close(errPipe[1]);
        std::vector<char*> argv{const_cast<char*>(POMINI_TOOL)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(POMINI_TOOL, argv.data());
        _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    ToolRun run;
    run.out = readAll(outPipe[0]);  // outputs are small, so reading one after the other is safe
    run.err = readAll(errPipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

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
    for (size_t pos = 0, nl; (nl = run.out.find('\n', pos)) != std::string::npos; pos = nl + 1) {
        lines.push_back(run.out.substr(pos, nl - pos));
    }
    ASSERT_EQ(lines.size(), 12u);
    ASSERT_EQ(run.out.back(), '\n');
    for (int m = 1; m <= 12; ++m) {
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
        const std::string what = args.size() > 1 ? args[0] + ' ' + args[1] : args[0];
        EXPECT_EQ(run.code, 2) << what;
        EXPECT_EQ(run.out, "") << what;
        EXPECT_EQ(run.err.rfind("error: ", 0), 0u) << what << ": " << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << what << ": " << run.err;
    }
}

}  // namespace

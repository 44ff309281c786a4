#pragma once
// Runs the built pomini-tool (no shell) and collects both streams and the exit code.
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

}  // namespace

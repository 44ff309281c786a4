#pragma once
// Shared plumbing of the pomini-tool subcommands.
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

namespace pomini::tool {

using Args = std::vector<std::string>;

// Thrown for bad input; main() prints "error: <what>" and exits 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Each returns the process exit code (0 on success).
int runLunar(const Args& args, std::istream& in, std::ostream& out);
int runSpecial(const Args& args, std::istream& in, std::ostream& out);
int runHolidays(const Args& args, std::istream& in, std::ostream& out);
int runCheck(const Args& args, std::istream& in, std::ostream& out);
int runWorktime(const Args& args, std::istream& in, std::ostream& out);
int runWage(const Args& args, std::istream& in, std::ostream& out);
int runDb(const Args& args, std::istream& in, std::ostream& out);
int runMember(const Args& args, std::istream& in, std::ostream& out);
int runDemo(const Args& args, std::istream& in, std::ostream& out);
int runTerminal(const Args& args, std::istream& in, std::ostream& out);
int runPublish(const Args& args, std::istream& in, std::ostream& out);
#ifdef POMINI_TOOL_WAGERUN
// Through the application server (Qt client library): the labour cost run and
// the explanation of a daily wage row.
int runAggregate(const Args& args, std::istream& in, std::ostream& out);
int runExplain(const Args& args, std::istream& in, std::ostream& out);
#endif

}  // namespace pomini::tool

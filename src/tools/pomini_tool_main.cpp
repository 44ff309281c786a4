/*
 * Entry point of pomini-tool. It looks up argv[1] in a fixed command table and runs the matching
 * function with the remaining arguments, standard input and standard output. Build macros decide
 * which commands the table holds, and usage lists exactly those. Help requests print usage and
 * exit 0. A missing or unknown command, or an exception from a command, prints an error and exits
 * 2.
 */
#include <exception>
#include <functional>
#include <iostream>
#include <map>

#include "tool_common.h"
#include "tool_options.h"

namespace {

using Runner = std::function<int(const pomini::tool::Args&, std::istream&, std::ostream&)>;

struct Command {
    Runner run;
    const char* usage;
};

const std::map<std::string, Command>& commands() {
    using namespace pomini::tool;
    // Built once on the first call; std::map keeps the names sorted, so usage lists them
    // alphabetically.
    static const std::map<std::string, Command> table = {
        {"lunar", {runLunar, usage::kLunar}},
        {"special", {runSpecial, usage::kSpecial}},
        {"holidays", {runHolidays, usage::kHolidays}},
        {"check", {runCheck, usage::kCheck}},
        {"worktime", {runWorktime, usage::kWorktime}},
        {"wage", {runWage, usage::kWage}},
#ifndef POMINI_TOOL_RULES_ONLY
        {"db", {runDb, usage::kDb}},
        {"member", {runMember, usage::kMember}},
        {"demo", {runDemo, usage::kDemo}},
        {"terminal", {runTerminal, usage::kTerminal}},
        {"publish", {runPublish, usage::kPublish}},
#endif
#ifdef POMINI_TOOL_WAGERUN
        {"aggregate", {runAggregate, usage::kAggregate}},
        {"explain", {runExplain, usage::kExplain}},
#endif
    };
    return table;
}

void usage(std::ostream& os) {
    os << "usage: pomini-tool COMMAND [ARGS]   (pomini-tool COMMAND --help: what it takes)\n"
          "commands:";
    for (const auto& [name, _] : commands()) os << ' ' << name;
    os << '\n';
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "error: no command given\n";
        usage(std::cerr);
        return 2;
    }
    std::string name = argv[1];
    pomini::tool::Args args(argv + 2, argv + argc);
    // "help COMMAND" is "COMMAND --help".
    if (name == "help" && !args.empty()) {
        name = args.front();
        args = {"--help"};
    }
    // A bare "help" reaches this test only when nothing follows it.
    if (name == "--help" || name == "-h" || name == "help") {
        usage(std::cout);
        return 0;
    }
    const auto it = commands().find(name);
    if (it == commands().end()) {
        std::cerr << "error: unknown command '" << name << "'\n";
        usage(std::cerr);
        return 2;
    }
    if (pomini::tool::asksForHelp(args)) {
        std::cout << "usage: pomini-tool " << it->second.usage << '\n';
        return 0;
    }
    try {
        return it->second.run(args, std::cin, std::cout);
    } catch (const pomini::tool::UsageError& e) {
        std::cerr << "error: " << e.what() << '\n';
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "error: " << e.what() << '\n';
        return 2;
    }
}

#include <exception>
#include <functional>
#include <iostream>
#include <map>

#include "tool_common.h"

namespace {

using Command = std::function<int(const pomini::tool::Args&, std::istream&, std::ostream&)>;

const std::map<std::string, Command>& commands() {
    using namespace pomini::tool;
    static const std::map<std::string, Command> table = {
        {"lunar", runLunar},     {"special", runSpecial}, {"holidays", runHolidays},
        {"check", runCheck},     {"worktime", runWorktime}, {"wage", runWage},
#ifndef POMINI_TOOL_RULES_ONLY
        {"db", runDb},           {"member", runMember},   {"demo", runDemo},
        {"terminal", runTerminal}, {"publish", runPublish},
#endif
#ifdef POMINI_TOOL_WAGERUN
        {"aggregate", runAggregate}, {"explain", runExplain},
#endif
    };
    return table;
}

void usage(std::ostream& os) {
    os << "usage: pomini-tool COMMAND [ARGS]\ncommands:";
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
    const std::string name = argv[1];
    if (name == "--help" || name == "help") {
        usage(std::cout);
        return 0;
    }
    const auto it = commands().find(name);
    if (it == commands().end()) {
        std::cerr << "error: unknown command '" << name << "'\n";
        return 2;
    }
    pomini::tool::Args args(argv + 2, argv + argc);
    try {
        return it->second(args, std::cin, std::cout);
    } catch (const pomini::tool::UsageError& e) {
        std::cerr << "error: " << e.what() << '\n';
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "error: " << e.what() << '\n';
        return 2;
    }
}

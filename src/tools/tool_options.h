#pragma once
// The one reader of pomini-tool's command lines: "--name value" options,
// "--name" switches and the words between them.  Every command reads its
// arguments through it, so that they all refuse and explain alike.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tool_common.h"

namespace pomini::tool {

struct Options {
    std::vector<std::string> positional;
    std::map<std::string, std::string> values;  // by name, without the dashes
    std::set<std::string> flags;

    std::string get(const std::string& name, const std::string& fallback = {}) const {
        auto it = values.find(name);
        return it == values.end() ? fallback : it->second;
    }
    bool has(const std::string& flag) const { return flags.count(flag) != 0; }
};

// What a command takes: options with a value, switches, the options that must
// be given (not empty), and how many words at most (-1: any number).
struct OptionSpec {
    std::set<std::string> withValue;
    std::set<std::string> flags;
    std::vector<std::string> required;
    int maxPositional = -1;
};

// "--help" (or "-h") where an option's name may stand.
inline bool asksForHelp(const Args& args) {
    return std::any_of(args.begin(), args.end(),
                       [](const std::string& a) { return a == "--help" || a == "-h"; });
}

// Reads args[from..]; an unknown option, an option without its value, a
// missing required option or a word too many is a UsageError.
inline Options parseOptions(const Args& args, std::size_t from, const OptionSpec& spec) {
    Options out;
    for (std::size_t i = from; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.size() < 3 || a.rfind("--", 0) != 0) {
            out.positional.push_back(a);
            continue;
        }
        const std::string name = a.substr(2);
        if (spec.flags.count(name)) {
            out.flags.insert(name);
        } else if (spec.withValue.count(name)) {
            if (i + 1 >= args.size()) throw UsageError("option " + a + " needs a value");
            out.values[name] = args[++i];
        } else {
            throw UsageError("unknown option '" + a + "'");
        }
    }
    for (const auto& name : spec.required) {
        if (out.get(name).empty()) throw UsageError("missing --" + name);
    }
    if (spec.maxPositional >= 0 && out.positional.size() > std::size_t(spec.maxPositional))
        throw UsageError("unexpected argument '" + out.positional[std::size_t(spec.maxPositional)] +
                         "'");
    return out;
}

}  // namespace pomini::tool

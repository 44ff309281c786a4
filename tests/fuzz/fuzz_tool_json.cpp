// The JSON input of `pomini-tool worktime` and `pomini-tool wage`: the first byte picks
// the command. Bad input must be a usage error (exit 2), never a crash or another
// exception; a result is one JSON object with sane minutes.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "fuzz_check.h"
#include "tools/tool_common.h"

using namespace pomini::tool;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool wage = data[0] & 1;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    std::ostringstream out;
    int code = 0;
    try {
        code = wage ? runWage({}, in, out) : runWorktime({}, in, out);
    } catch (const UsageError&) {
        return 0;
    }
    FUZZ_CHECK(code == 0);
    const auto answer = nlohmann::json::parse(out.str(), nullptr, false);
    FUZZ_CHECK(answer.is_object());
    if (!wage) {
        const auto& minutes = answer.at("minutes");
        FUZZ_CHECK(minutes.is_number_integer());
        FUZZ_CHECK(minutes.get<long long>() >= -30000000 && minutes.get<long long>() <= 30000000);
    }
    return 0;
}

// Token parsing and verification: no text but the issued one opens, however it differs.
#include <chrono>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "server/tokens.h"

using namespace pomini::server;
using namespace std::chrono;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const TokenSigner signer("fuzz-secret-0123456789abcdef", hours(1));
    static const auto now = system_clock::time_point(seconds(1800000000));
    static const std::string issued = signer.issue("DEMO", now).token;
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Any text as it is.
    const auto opened = signer.open(text);
    FUZZ_CHECK(!opened || text == issued);
    // The issued token with the input laid over it: only the unchanged token verifies.
    std::string changed = issued;
    for (size_t i = 0; i < size; ++i) {
        if (i < changed.size()) {
            changed[i] ^= static_cast<char>(data[i]);
        } else {
            changed += static_cast<char>(data[i]);
        }
    }
    const auto mid = signer.verify(changed, now);
    FUZZ_CHECK(mid ? changed == issued && *mid == "DEMO" : changed != issued);
    return 0;
}

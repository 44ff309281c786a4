// Resident, business and telephone number checks.
#include <cstdint>
#include <string>

#include "core/checks.h"
#include "fuzz_check.h"

using namespace pomini::core;

// Acceptance by fbJnoChk implies exactly ten ASCII digits.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (fbJnoChk(text)) {
        FUZZ_CHECK(text.size() == 10 && text.find_first_not_of("0123456789") == std::string::npos);
    }
    // Acceptance by fbJunoChk implies fourteen characters with '-' at index 6.
    if (fbJunoChk(text)) {
        FUZZ_CHECK(text.size() == 14 && text[6] == '-');
    }
    // The telephone check's code always lies in 0..5, and an empty text must give 4.
    const int tel = fiTelErrorChk(text);
    FUZZ_CHECK(tel >= 0 && tel <= 5);
    if (text.empty()) FUZZ_CHECK(tel == 4);
    return 0;
}

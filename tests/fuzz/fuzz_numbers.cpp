// The lenient and strict number readers, the whole and amount cuts, the number texts and
// left padding.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "core/numbers.h"
#include "core/text.h"
#include "fuzz_check.h"

using namespace pomini::core;

namespace {

std::string withoutCommas(std::string s) {
    std::erase(s, ',');
    return s;
}

void checkValue(double x) {
    double r = 0;
    try {
        r = round15(x);
    } catch (const std::domain_error&) {
        FUZZ_CHECK(!std::isfinite(x) || std::fabs(x) > 1.79769313486231e308);
        try {
            fdPointCut(x);
            FUZZ_CHECK(false);
        } catch (const std::domain_error&) {
        }
        return;
    }
    FUZZ_CHECK(std::isfinite(r));
    // A formatted number reads back as the 15-digit value it shows.
    FUZZ_CHECK(strictNumber(fsFloattostr(x)) == r);
    const double cut = fdPointCut(x);
    FUZZ_CHECK(cut == std::trunc(cut));
    // A cut never gives more than it got, nor the other sign.
    FUZZ_CHECK(std::fabs(cut) <= std::fabs(r));
    FUZZ_CHECK(cut == 0 || std::signbit(cut) == std::signbit(r));
    FUZZ_CHECK(!std::signbit(cut) || cut != 0);
    const std::string grouped = formatGrouped(x, 2);
    const double back = strictNumber(withoutCommas(grouped));
    FUZZ_CHECK(std::fabs(back - r) <= 0.005 + std::fabs(r) * 1e-14);
    for (const double unit : {1.0, 10.0, 100.0, 1000.0}) {
        try {
            const double c = fdDoubleCut(x, unit);
            FUZZ_CHECK(std::isfinite(c));
            // x / unit has a 15-digit form of its own, which may round one unit of the
            // 15th digit away from that of x (-1.002520540900085e120 / 10).
            FUZZ_CHECK(std::fabs(c) <= std::fabs(r) * (1 + 2e-14));
        } catch (const std::domain_error&) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const bool lenient : {true, false}) {
        try {
            const double x = lenient ? fdStrToFloat(text) : strictNumber(text);
            FUZZ_CHECK(std::isfinite(x));
            checkValue(x);
        } catch (const std::invalid_argument&) {
        }
    }
    if (size >= 8) {
        double x;
        std::memcpy(&x, data, sizeof x);
        checkValue(x);
    }
    try {
        fsStrToComma(text);
        fsKumkDisp(text, 12);
    } catch (const std::invalid_argument&) {
    }
    // Left padding: the first byte is the width, the pad runs to the first 0x01.
    if (size >= 1) {
        const int width = data[0] % 64;
        const std::string rest = text.substr(1);
        const auto cut = rest.find('\x01');
        const std::string pad = rest.substr(0, cut == std::string::npos ? 0 : cut);
        const std::string body = cut == std::string::npos ? rest : rest.substr(cut + 1);
        const std::string padded = fsPadL(body, width, pad);
        const std::string t = trimmed(body);
        FUZZ_CHECK(padded.size() >= t.size() && padded.ends_with(t));
        if (charCount(pad) > 0) FUZZ_CHECK(charCount(padded) >= static_cast<size_t>(width));
    }
    return 0;
}

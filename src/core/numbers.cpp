/*
 * Parses and formats doubles for money-style texts by working on their decimal form rounded to 15
 * significant digits. decompose15 produces that form from printf's "%.14e", and splitDecimal turns
 * it into strings of integer and fraction digits. The cutting, rounding and formatting functions
 * then work on those strings rather than on binary arithmetic. strictNumber is the one parser and
 * throws std::invalid_argument on anything but a plain decimal number; a non-finite double gives
 * std::domain_error from decompose15 and round15.
 */
#include "core/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "core/text.h"

namespace pomini::core {

namespace {

// x rounded to 15 significant digits: value = d1.d2...d15 x 10^exp.
struct Decimal15 {
    bool negative = false;
    // digits holds neither a decimal point nor a sign; exp is the power of ten of the first digit.
    std::string digits;  // exactly 15
    int exp = 0;
};

Decimal15 decompose15(double x) {
    if (!std::isfinite(x)) throw std::domain_error("number out of range");
    char buf[64];
    // "%.14e" writes one digit, a point and 14 more, so digits gets exactly 15: 1234.5 prints as
    // "1.23450000000000e+03", giving digits "123450000000000" and exp 3.
    std::snprintf(buf, sizeof buf, "%.14e", x);
    Decimal15 d;
    const char* p = buf;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    for (; *p && *p != 'e'; ++p) {
        if (*p != '.') d.digits += *p;
    }
    d.exp = *p == 'e' ? std::atoi(p + 1) : 0;
    // A negative zero, or a value that rounds to zero, loses its sign.
    if (d.digits.find_first_not_of('0') == std::string::npos) d.negative = false;
    return d;
}

// Integer and fraction digits of the 15-digit form.
void splitDecimal(const Decimal15& d, std::string& intPart, std::string& fracPart) {
    // intLen counts the digits before the point: exp 3 gives "1234" and "50000000000"; exp -3
    // (0.00123) gives "0" and "00" followed by the 15 digits; exp 17 appends three zeros to the
    // integer part.
    const int intLen = d.exp + 1;
    if (intLen <= 0) {
        intPart = "0";
        fracPart = std::string(-intLen, '0') + d.digits;
    } else if (intLen >= static_cast<int>(d.digits.size())) {
        intPart = d.digits + std::string(intLen - d.digits.size(), '0');
        fracPart.clear();
    } else {
        intPart = d.digits.substr(0, intLen);
        fracPart = d.digits.substr(intLen);
    }
}

std::string groupThousands(const std::string& digits) {
    std::string out;
    const int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        // A comma goes before each position that has a multiple of three digits left after it:
        // "1234567" gives "1,234,567".
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

bool isBlankChar(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

double strictNumber(std::string_view text, bool blankIsZero) {
    const std::string t = trimmed(text);
    if (t.empty()) {
        if (blankIsZero) return 0;
        throw std::invalid_argument("'' is not a number");
    }
    std::size_t i = 0;
    if (t[i] == '+' || t[i] == '-') ++i;
    // The scan steps over either sign, but only a leading '+' is also skipped for from_chars,
    // which does not accept it.
    const std::size_t numberStart = t[0] == '+' ? 1 : 0;
    int digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
    }
    // At least one digit is required, before or after the point, and an exponent needs digits of
    // its own.
    bool ok = digits > 0;
    if (ok && i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        int expDigits = 0;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++expDigits;
        ok = expDigits > 0;
    }
    double value = 0;
    // Trailing characters make the scan stop short and fail; a value too large for a double fails
    // through ec.
    if (ok && i == t.size()) {
        const char* first = t.data() + numberStart;
        const auto [ptr, ec] = std::from_chars(first, t.data() + t.size(), value);
        ok = ec == std::errc() && ptr == t.data() + t.size() && std::isfinite(value);
    } else {
        ok = false;
    }
    if (!ok) throw std::invalid_argument("'" + t + "' is not a number");
    return value;
}

double fdStrToFloat(std::string_view text) {
    if (fbEmpty(text)) return 0;
    std::string kept;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80 || isBlankChar(c)) continue;  // non-ASCII letters and signs, blanks
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) continue;
        if (c == '#' || c == ',' || c == '[' || c == ']' || c == '{' || c == '}') continue;
        // Only the first 22 kept characters are parsed, and the result must still be a plain
        // number: "# 1,234 " gives 1234.
        if (kept.size() < 22) kept += c;
    }
    return strictNumber(kept, false);
}

double fdPointCut(double x) {
    // Whole numbers below 10^15 are their own 15-digit form.
    if (std::fabs(x) < 1e15 && x == std::trunc(x)) return x == 0 ? 0 : x;
    // Larger or fractional values are truncated in their 15-digit form, so binary error does not
    // cost a unit: 2.9999999999999996 prints as 3.00000000000000e+00 and gives 3.
    const Decimal15 d = decompose15(x);
    // An exponent below 0 means |x| is under 1 after rounding, which truncates to 0.
    if (d.exp < 0) return 0;
    std::string intPart, fracPart;
    splitDecimal(d, intPart, fracPart);
    const double v = std::strtod(intPart.c_str(), nullptr);
    if (v == 0) return 0;
    // The largest doubles round up past the double range in their 15-digit form.
    if (!std::isfinite(v)) throw std::domain_error("number out of range");
    return d.negative ? -v : v;
}

double fdDoubleCut(double x, double unit) {
    // Truncates to a multiple of unit: 1234.56 with unit 10 gives 123.456, which is cut to 123 and
    // then gives 1230.
    const double v = fdPointCut(x / unit) * unit;
    // The cut's 15-digit form of a value near the double range can round up past it.
    if (!std::isfinite(v)) throw std::domain_error("number out of range");
    return v;
}

double round15(double x) {
    if (!std::isfinite(x)) throw std::domain_error("number out of range");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", x);
    // Reading the 15-digit print back rounds x to 15 significant digits; -0 becomes 0.
    const double v = std::strtod(buf, nullptr);
    if (!std::isfinite(v)) throw std::domain_error("number out of range");
    return v == 0 ? 0 : v;
}

std::string fsFloattostr(double x) {
    if (!std::isfinite(x)) return "0";
    // Whole numbers below 10^15 print as integers, and -0 prints as "0".
    if (std::fabs(x) < 1e15 && x == std::trunc(x)) {
        char buf[24];
        const auto end = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(x)).ptr;
        return std::string(buf, end);
    }
    const Decimal15 d = decompose15(x);
    std::string digits = d.digits;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    if (digits == "0") return "0";
    std::string out = d.negative ? "-" : "";
    // Exponents from -5 to 14 print plainly and all others as a mantissa with E: 1.5e20 gives
    // "1.5E20", 0.000001 gives "1E-6" and 0.5 gives "0.5".
    if (d.exp >= 15 || d.exp < -5) {
        out += digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        out += "E" + std::to_string(d.exp);
        return out;
    }
    std::string intPart, fracPart;
    splitDecimal(Decimal15{d.negative, digits, d.exp}, intPart, fracPart);
    out += intPart;
    if (!fracPart.empty()) out += "." + fracPart;
    return out;
}

std::string formatGrouped(double x, int maxDecimals) {
    const Decimal15 d = decompose15(x);
    std::string intPart, fracPart;
    splitDecimal(d, intPart, fracPart);
    // Rounds half up on the decimal digits: 0.995 with two decimals has fraction digits "995...",
    // and the third is '5', so "0" + "99" carries to "100", giving "1" and "00", which trims to
    // "1".
    if (static_cast<int>(fracPart.size()) > maxDecimals) {
        const bool up = fracPart[maxDecimals] >= '5';
        fracPart.resize(maxDecimals);
        if (up) {
            std::string all = intPart + fracPart;
            int i = static_cast<int>(all.size()) - 1;
            while (i >= 0 && all[i] == '9') all[i--] = '0';
            if (i >= 0) {
                ++all[i];
            } else {
                all.insert(all.begin(), '1');
            }
            intPart = all.substr(0, all.size() - fracPart.size());
            fracPart = all.substr(all.size() - fracPart.size());
        }
    }
    while (!fracPart.empty() && fracPart.back() == '0') fracPart.pop_back();
    const std::size_t nz = intPart.find_first_not_of('0');
    intPart = nz == std::string::npos ? "0" : intPart.substr(nz);
    const bool zero = intPart == "0" && fracPart.empty();
    // The sign is dropped when rounding leaves zero, so -0.001 gives "0".
    std::string out = d.negative && !zero ? "-" : "";
    out += groupThousands(intPart);
    if (!fracPart.empty()) out += "." + fracPart;
    return out;
}

// Zero gives an empty text rather than "0".
std::string fsNumbersep(double x) { return x == 0 ? std::string() : formatGrouped(x, 2); }

std::string fsStrToComma(std::string_view text) {
    // A blank text gives "0"; any other text must be a plain number, or strictNumber throws.
    if (fbEmpty(text)) return "0";
    return formatGrouped(strictNumber(text), 2);
}

// No decimals are kept: 1234567.5 rounds to "1,234,568" before fsPadL gets it with the width and a
// space.
std::string fsKumkDisp2(double x, int width) { return fsPadL(formatGrouped(x, 0), width, " "); }

std::string fsKumkDisp(std::string_view text, int width) {
    if (fbEmpty(text)) return "0";
    return fsKumkDisp2(strictNumber(text), width);
}

std::string fsKumkEnter(std::string_view text, std::string_view mark) {
    // Every occurrence of mark is replaced by nothing before trimming; an empty mark leaves the
    // text as it is, and a blank result gives "0".
    const std::string t = trimmed(mark.empty() ? std::string(text) : fsStrReplace(text, mark, ""));
    return t.empty() ? "0" : t;
}

bool fbNumberCheck(std::string_view text) {
    // An empty text is false, and only ASCII digits pass, so signs, points and blanks fail.
    if (text.empty()) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace pomini::core

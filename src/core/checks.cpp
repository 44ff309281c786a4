/*
 * Pure checks on text: the check digits of two kinds of registration number, and a grade for a
 * typed telephone number.
 */
#include "core/checks.h"

#include <string>

namespace pomini::core {

namespace {

bool allDigits(std::string_view s) {
    for (const char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

bool fbJnoChk(std::string_view text) {
    if (text.size() != 10 || !allDigits(text)) return false;
    int d[10];
    for (int i = 0; i < 10; ++i) d[i] = text[i] - '0';
    // The ninth digit's five-times product is added as its two digits (9 gives 45, counted as 4 +
    // 5); for "1234567891", s is 12 + 45 + 63 + 9 = 129, so the check digit is 1.
    const int s = d[0] + d[3] + d[6] + 3 * (d[1] + d[4] + d[7]) + 7 * (d[2] + d[5]) +
                  (5 * d[8]) / 10 + (5 * d[8]) % 10;
    return d[9] == (10 - s % 10) % 10;
}

bool fbJunoChk(std::string_view text) {
    if (text.size() != 14 || text[6] != '-') return false;
    const std::string digits = std::string(text.substr(0, 6)) + std::string(text.substr(7));
    if (!allDigits(digits)) return false;
    static constexpr int kWeights[12] = {2, 3, 4, 5, 6, 7, 8, 9, 2, 3, 4, 5};
    int s = 0;
    for (int i = 0; i < 12; ++i) s += kWeights[i] * (digits[i] - '0');
    // The % 10 folds the 10 and 11 that 11 - s % 11 can give into 0 and 1.
    int c = (11 - s % 11) % 10;
    const char gender = digits[6];
    if (gender >= '5' && gender <= '8') c = (c + 2) % 10;
    return c == digits[12] - '0';
}

int fiTelErrorChk(std::string_view text) {
    std::string t;
    for (const char c : text) {
        if (c != ' ' && c != '-' && c != ')' && c != '.') t += c;
    }
    if (t.empty()) return 4;
    // Order matters: a digit repeated throughout returns 1 before the digits-only and length tests
    // run.
    if (t.find_first_not_of(t[0]) == std::string::npos && t[0] >= '0' && t[0] <= '9') return 1;
    if (!allDigits(t)) return 2;
    if (t.size() < 7 || t.size() > 11) return 3;
    // The subscriber part starts after the area code: "02" for Seoul, three digits for
    // the other area and mobile codes, none when the number starts without "0".
    std::size_t start = 0;
    // "02-1234-5678" strips to "0212345678"; the part after "02" is "1234", so the result is 5.
    if (t[0] == '0') start = t.compare(0, 2, "02") == 0 ? 2 : 3;
    const std::string_view part = std::string_view(t).substr(start, 4);
    for (const char* run : {"1234", "2345", "3456", "4567", "5678", "6789"}) {
        if (part == run) return 5;
    }
    return 0;
}

}  // namespace pomini::core

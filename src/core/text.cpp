/*
 * UTF-8 text helpers that find character boundaries by skipping continuation bytes (10xxxxxx).
 * Counting, padding, taking a tail and removing characters therefore work per code point, while
 * trimming treats every byte up to the blank as white space. Splitting is done once in foStrCat,
 * which SeperateStr and GetSeperateStrByIndex reuse.
 */
#include "core/text.h"

namespace pomini::core {

namespace {

// Bytes 0-32 only; every byte of a multibyte character is 0x80 or above, so Korean text is never
// trimmed.
bool isTrimChar(char c) { return static_cast<unsigned char>(c) <= ' '; }

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Byte length of the character starting at text[i].
std::size_t charLength(std::string_view text, std::size_t i) {
    std::size_t n = 1;
    while (i + n < text.size() && isContinuation(text[i + n])) ++n;
    return n;
}

std::vector<std::string_view> chars(std::string_view text) {
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = charLength(text, i);
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace

bool fbEmpty(std::string_view text) {
    for (const char c : text) {
        if (!isTrimChar(c)) return false;
    }
    return true;
}

std::string trimmed(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && isTrimChar(text[b])) ++b;
    while (e > b && isTrimChar(text[e - 1])) --e;
    return std::string(text.substr(b, e - b));
}

// One count per lead byte: "a원" has four bytes and two characters.
std::size_t charCount(std::string_view text) {
    std::size_t n = 0;
    for (const char c : text) {
        if (!isContinuation(c)) ++n;
    }
    return n;
}

std::string fsPadL(std::string_view text, int n, std::string_view pad) {
    std::string s = trimmed(text);
    const std::size_t padChars = charCount(pad);
    // A pad without a character start (continuation bytes only) would never lengthen the text.
    if (padChars == 0) return s;
    std::string prefix;
    std::size_t len = charCount(s);
    // Whole pads are added, so a pad of several characters can overshoot n: text "x", pad "ab" and
    // n 4 give lengths 1, 3, 5 and the result "ababx".
    while (static_cast<int>(len) < n) {
        prefix += pad;
        len += padChars;
    }
    return prefix + s;
}

std::string fsStrR(std::string_view text, int n) {
    const auto cs = chars(text);
    if (n <= 0) return {};
    if (static_cast<std::size_t>(n) >= cs.size()) return std::string(text);
    std::string out;
    // Starts n characters before the end: "가나다" with n 2 gives "나다".
    for (std::size_t i = cs.size() - n; i < cs.size(); ++i) out += cs[i];
    return out;
}

std::string fsQuz(std::string_view text, std::string_view removeChars) {
    const auto remove = chars(removeChars);
    std::string out;
    for (const auto c : chars(text)) {
        bool drop = false;
        // Whole characters are compared, so a multibyte character is dropped only when all its
        // bytes match.
        for (const auto r : remove) drop = drop || r == c;
        if (!drop) out += c;
    }
    return out;
}

std::string fsStrReplace(std::string_view text, std::string_view search, std::string_view replace) {
    // An empty search would match at every position without advancing, so the text is returned as
    // it is.
    if (search.empty()) return std::string(text);
    std::string out;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t hit = text.find(search, pos);
        if (hit == std::string_view::npos) break;
        out.append(text.substr(pos, hit - pos));
        out.append(replace);
        // Scanning resumes after the match, so "aaa" with search "aa" has one replacement and
        // keeps the last "a".
        pos = hit + search.size();
    }
    out.append(text.substr(pos));
    return out;
}

std::vector<std::string> foStrCat(std::string_view text, std::string_view sep) {
    std::vector<std::string> out;
    if (sep.empty()) {
        out.emplace_back(text);
        return out;
    }
    std::size_t pos = 0;
    for (;;) {
        const std::size_t hit = text.find(sep, pos);
        if (hit == std::string_view::npos) break;
        out.emplace_back(text.substr(pos, hit - pos));
        pos = hit + sep.size();
    }
    // The remainder is always added: "a;b;" gives "a", "b" and "", and an empty text gives one
    // empty piece.
    out.emplace_back(text.substr(pos));
    return out;
}

void SeperateStr(std::string_view text, std::string_view sep, std::vector<std::string>& list) {
    list = foStrCat(text, sep);
}

std::string GetSeperateStrByIndex(std::string_view text, std::string_view sep, int index) {
    const auto pieces = foStrCat(text, sep);
    if (index < 0 || static_cast<std::size_t>(index) >= pieces.size()) return {};
    return pieces[index];
}

bool fbHanExists(std::string_view text) {
    for (const char c : text) {
        const bool plain =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        // Each byte of a non-ASCII character is 0x80 or above, so any such character gives true;
        // empty text gives false.
        if (!plain) return true;
    }
    return false;
}

std::string upperAscii(std::string_view text) {
    std::string out(text);
    for (auto& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

}  // namespace pomini::core

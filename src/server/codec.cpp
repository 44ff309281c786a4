/*
 * Converts values between the server's text form and their JSON wire form. Incoming parameters
 * arrive as parsed JSON and paramFromJson turns them into db::Param text, or into bytes when they
 * come as a {"b64": ...} object, which base64Decode unpacks. Outgoing cells arrive as text plus a
 * type Oid, and appendWireValue adds them to a response string. It either writes in place, into
 * room sized by wireValueBound, or appends in runs. Strings are escaped by writeJsonString eight
 * bytes at a time, or by appendJsonString for long cells. jsonTooDeep checks nesting on a raw body
 * without parsing it.
 */
#include "server/codec.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>

namespace pomini::server {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Built at compile time. Every byte outside the alphabet, '=' included, maps to -1, which
// base64Decode treats as a rejection.
constexpr std::array<int8_t, 256> decodeTable() {
    std::array<int8_t, 256> t{};
    for (auto& v : t) v = -1;
    for (int i = 0; i < 64; ++i)
        t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    return t;
}

constexpr auto kDecode = decodeTable();

int hexNibble(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Postgres sends bytea in text results as "\x" followed by hex digits.
std::string byteaFromHex(const char* text, int length) {
    std::string out;
    // Text without the leading backslash-x is returned unchanged. Otherwise each following pair of
    // hex digits becomes one byte.
    if (length < 2 || text[0] != '\\' || text[1] != 'x') return std::string(text, length);
    out.reserve((length - 2) / 2);
    for (int i = 2; i + 1 < length; i += 2) {
        out.push_back(static_cast<char>((hexNibble(text[i]) << 4) | hexNibble(text[i + 1])));
    }
    return out;
}

}  // namespace

std::string base64Encode(std::string_view bytes) {
    std::string out;
    // Every started group of three bytes gives four characters. For 5 bytes this reserves
    // (5+2)/3*4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t n = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    // One or two bytes are left over. Two bytes give three alphabet characters and one '=', while
    // one byte gives two characters and "==".
    if (i < bytes.size()) {
        uint32_t n = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
    size_t padding = 0;
    while (!text.empty() && text.back() == '=') text.remove_suffix(1), ++padding;
    // A single leftover character carries only 6 bits, too few for a byte. Padding, where present,
    // must complete a four-character group.
    if (text.size() % 4 == 1) return std::nullopt;
    if (padding > 0 && (text.size() + padding) % 4 != 0) return std::nullopt;
    if (padding > 2) return std::nullopt;
    std::string out;
    out.reserve(text.size() * 3 / 4);
    uint32_t acc = 0;
    int bits = 0;
    for (const char c : text) {
        const int v = kDecode[static_cast<unsigned char>(c)];
        if (v < 0) return std::nullopt;
        // acc may shift its old high bits out. Only the lowest bits (at most 13) are ever read, so
        // nothing needed is lost.
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((acc >> bits) & 0xFF));
        }
    }
    // Leftover bits must be zero. For "QQ", 12 bits give one byte, and the remaining 4 bits have
    // to be zero.
    if ((acc & ((1u << bits) - 1)) != 0) return std::nullopt;
    return out;
}

std::string utf8Prefix(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end));
}

void appendJsonString(std::string& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    size_t plainStart = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        // Bytes from 0x20 up, other than a quote or backslash, stay in the pending plain run.
        // Bytes of 0x80 and above pass as they are.
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(s.data() + plainStart, i - plainStart);
        plainStart = i + 1;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 15];
        }
    }
    out.append(s.data() + plainStart, s.size() - plainStart);
    out += '"';
}

db::Param paramFromJson(const nlohmann::json& value) {
    using nlohmann::json;
    switch (value.type()) {
        case json::value_t::null:
            return db::Param::null();
        case json::value_t::string:
            return db::Param(value.get_ref<const std::string&>());
        case json::value_t::boolean:
            // Every parameter is handed on as text. Booleans become "true"/"false", and integers
            // become their decimal digits.
            return db::Param(value.get<bool>() ? "true" : "false");
        case json::value_t::number_integer:
            return db::Param(std::to_string(value.get<int64_t>()));
        case json::value_t::number_unsigned:
            return db::Param(std::to_string(value.get<uint64_t>()));
        case json::value_t::number_float: {
            std::array<char, 32> buf{};
            // to_chars without a precision gives the shortest text that reads back as the same
            // double.
            const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), value.get<double>());
            return db::Param(std::string(buf.data(), r.ptr));
        }
        case json::value_t::object: {
            const auto it = value.find("b64");
            // Only an object with exactly one key, "b64", holding a string is taken as bytes.
            // Anything else falls through to the error below.
            if (value.size() == 1 && it != value.end() && it->is_string()) {
                auto bytes = base64Decode(it->get_ref<const std::string&>());
                if (!bytes) throw BadValue("b64 값이 올바른 base64가 아닙니다.");
                return db::Param::bytes(std::move(*bytes));
            }
            break;
        }
        default:
            break;
    }
    throw BadValue("매개변수는 문자열, 숫자, 논리값, null 또는 {\"b64\": ...} 이어야 합니다.");
}

// Any Oid not listed here is reported as "text".
const char* wireTypeName(Oid type) {
    switch (type) {
        case 16:
            return "boolean";
        case 17:
            return "bytea";
        case 20:
        case 21:
        case 23:
        case 26:
            return "integer";
        case 700:
        case 701:
            return "float";
        case 1700:
            return "numeric";
        case 1082:
            return "date";
        case 1083:
        case 1266:
            return "time";
        case 1114:
        case 1184:
            return "timestamp";
        default:
            return "text";
    }
}

namespace {

// Cells longer than this are appended piece by piece rather than written in
// place, so that room for their worst case (every byte escaped) is never
// taken for a big text.
constexpr int kLongestInPlace = 4096;

// Does any of the eight bytes need an escape in a JSON string (a quote, a
// backslash or a control character)?
bool anyEscape(uint64_t w) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHighs = 0x8080808080808080ull;
    // The classic zero-byte test: it is non-zero exactly when some byte of v is zero. XOR with a
    // repeated quote or backslash turns a matching byte into zero. The third term is non-zero when
    // some byte is below 0x20. Bytes with the high bit set are never flagged, because ~w clears
    // their high bit.
    auto anyZero = [](uint64_t v) { return (v - kOnes) & ~v & kHighs; };
    return (anyZero(w ^ (kOnes * '"')) | anyZero(w ^ (kOnes * '\\')) |
            ((w - kOnes * 0x20) & ~w & kHighs)) != 0;
}

// The wire form of a text: a JSON string, quotes included. Plain runs are
// copied eight bytes at a time; after such a step, the last few bytes of a
// text go as the eight that end it, overlapping what is already written.
char* writeJsonString(char* p, const char* s, size_t n) {
    static constexpr char kHex[] = "0123456789abcdef";
    *p++ = '"';
    size_t i = 0;
    bool plainWord = false;  // the eight bytes before i were copied as they are
    while (i < n) {
        uint64_t w;
        if (n - i >= 8) {
            std::memcpy(&w, s + i, 8);
            if (!anyEscape(w)) {
                std::memcpy(p, &w, 8);
                p += 8;
                i += 8;
                plainWord = true;
                continue;
            }
        } else if (plainWord) {
            // The tail is read as the last eight input bytes, which overlap bytes already copied.
            // It is written so that it ends where the tail should end. For n = 11 the first word
            // covers bytes 0..8, then bytes 3..11 are written starting 5 bytes back, and p
            // advances 3. This is sound only because the previous eight output bytes equal the
            // input one to one.
            std::memcpy(&w, s + n - 8, 8);
            if (!anyEscape(w)) {
                std::memcpy(p - (i - (n - 8)), &w, 8);
                p += n - i;
                break;
            }
        }
        plainWord = false;
        const auto c = static_cast<unsigned char>(s[i++]);
        if (c >= 0x20 && c != '"' && c != '\\') {
            *p++ = static_cast<char>(c);
            continue;
        }
        *p++ = '\\';
        switch (c) {
            case '"':
                *p++ = '"';
                break;
            case '\\':
                *p++ = '\\';
                break;
            case '\n':
                *p++ = 'n';
                break;
            case '\r':
                *p++ = 'r';
                break;
            case '\t':
                *p++ = 't';
                break;
            default:
                *p++ = 'u';
                *p++ = '0';
                *p++ = '0';
                *p++ = kHex[c >> 4];
                *p++ = kHex[c & 15];
        }
    }
    *p++ = '"';
    return p;
}

// Must match the Oids that wireTypeName names "integer".
bool isIntegerType(Oid type) { return type == 20 || type == 21 || type == 23 || type == 26; }

}  // namespace

size_t wireValueBound(Oid type, int length) {
    // true/false, a number as it stands, or a string with every byte escaped.
    if (type == 16) return 5;
    // Bytes always take the append path, as does any value past kLongestInPlace. Booleans are
    // handled above, so they never do.
    if (type == 17 || length > kLongestInPlace) return 0;
    if (isIntegerType(type)) return static_cast<size_t>(length);
    return 2 + 6 * static_cast<size_t>(length);
}

char* writeWireValue(char* p, Oid type, const char* text, int length) {
    if (type == 16) {
        // Any text starting with 't' is true. Everything else, empty text included, is false.
        const bool t = length > 0 && text[0] == 't';
        std::memcpy(p, t ? "true" : "false", t ? 4 : 5);
        return p + (t ? 4 : 5);
    }
    if (isIntegerType(type)) {
        std::memcpy(p, text, static_cast<size_t>(length));
        return p + length;
    }
    if (type == 700 || type == 701) {
        // NaN and the infinities have no JSON number form.
        if (length > 0 && std::isdigit(static_cast<unsigned char>(text[length - 1]))) {
            std::memcpy(p, text, static_cast<size_t>(length));
            return p + length;
        }
        return writeJsonString(p, text, static_cast<size_t>(length));
    }
    if (type == 1114 || type == 1184) {
        // "YYYY-MM-DD HH:MM:SS"; fractions of a second and the zone are cut.
        return writeJsonString(p, text, static_cast<size_t>(std::min(length, 19)));
    }
    return writeJsonString(p, text, static_cast<size_t>(length));
}

void appendWireValue(std::string& out, Oid type, const char* text, int length) {
    // Grows out by the worst case, writes in place, then shrinks back to what was actually
    // written.
    if (const size_t bound = wireValueBound(type, length)) {
        const size_t start = out.size();
        out.resize(start + bound);
        char* end = writeWireValue(out.data() + start, type, text, length);
        out.resize(static_cast<size_t>(end - out.data()));
        return;
    }
    if (type == 17) {
        // The same {"b64": ...} shape that paramFromJson reads back as bytes.
        out += "{\"b64\":\"";
        out += base64Encode(byteaFromHex(text, length));
        out += "\"}";
        return;
    }
    // A long value: appended in runs, never with room for its worst case.
    if (type == 700 || type == 701) {
        if (length > 0 && std::isdigit(static_cast<unsigned char>(text[length - 1]))) {
            out.append(text, static_cast<size_t>(length));
            return;
        }
    }
    if (isIntegerType(type)) {
        out.append(text, static_cast<size_t>(length));
        return;
    }
    // Same cut as the in-place path, so both paths give identical output for a timestamp.
    if (type == 1114 || type == 1184) length = std::min(length, 19);
    appendJsonString(out, std::string_view(text, static_cast<size_t>(length)));
}

// Counts brackets outside strings, and a backslash inside a string skips the next character. It
// stops at the first opening that exceeds maxDepth, so with maxDepth 2, "[[[" is too deep at its
// third '['. The body is not otherwise validated.
bool jsonTooDeep(std::string_view body, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

}  // namespace pomini::server

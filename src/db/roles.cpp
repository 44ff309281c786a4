/*
 * Derives member role names and their passwords, and quotes text for SQL that cannot take
 * parameters. rolePassword is deterministic, so any holder of the server secret derives the same
 * password for a role.
 */
#include "db/roles.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <stdexcept>

namespace pomini::db {

namespace {

void rejectNul(std::string_view text) {
    if (text.find('\0') != std::string_view::npos)
        throw std::invalid_argument("text contains a NUL character");
}

}  // namespace

// Explicit ASCII ranges keep the locale from changing which IDs pass; the length limit counts
// bytes.
bool validMemberId(std::string_view mid) {
    if (mid.empty() || mid.size() > 10) return false;
    for (char ch : mid) {
        const bool ok =
            (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
        if (!ok) return false;
    }
    return true;
}

// "AB12" and "ab12" both give "m_ab12", so IDs that differ only in case share one role.
std::string memberRole(std::string_view mid) {
    if (!validMemberId(mid)) throw std::invalid_argument("invalid member id");
    std::string role = "m_";
    for (char ch : mid) role += (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
    return role;
}

// SHA-256 gives 32 bytes and so 64 hex digits, each byte written high nibble first, e.g. 0x3c as
// "3c".
std::string rolePassword(std::string_view secret, std::string_view rolname) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
              reinterpret_cast<const unsigned char*>(rolname.data()), rolname.size(), digest, &len))
        throw std::runtime_error("HMAC failed");
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(len * 2);
    for (unsigned int i = 0; i < len; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 0x0f];
    }
    return out;
}

// Quotes and backslashes are doubled: it's becomes 'it''s', and a\b becomes E'a\\b'.
std::string quoteLiteral(std::string_view text) {
    rejectNul(text);
    // Backslashes force the E'' form so the result is right whatever
    // standard_conforming_strings says.
    const bool backslash = text.find('\\') != std::string_view::npos;
    std::string out = backslash ? " E'" : "'";
    for (char ch : text) {
        if (ch == '\'' || ch == '\\') out += ch;
        out += ch;
    }
    out += '\'';
    return out;
}

// The name is always double-quoted, so its case is kept, and any embedded double quote is doubled.
std::string quoteIdent(std::string_view name) {
    rejectNul(name);
    if (name.empty()) throw std::invalid_argument("empty identifier");
    std::string out = "\"";
    for (char ch : name) {
        if (ch == '"') out += ch;
        out += ch;
    }
    out += '"';
    return out;
}

}  // namespace pomini::db

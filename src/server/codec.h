#pragma once
// Conversions between wire JSON and database values.
#include <libpq-fe.h>

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "db/connection.h"

namespace pomini::server {

std::string base64Encode(std::string_view bytes);
// Standard alphabet; padding optional, but when present it completes the last group of
// four. Only the canonical form decodes: the unused low bits of the last character must
// be zero, so one byte string has one text. nullopt otherwise.
std::optional<std::string> base64Decode(std::string_view text);

// At most maxBytes of a UTF-8 text, never ending inside a character, so that a name cut
// for a message stays valid JSON text.
std::string utf8Prefix(std::string_view text, size_t maxBytes);

// Appends `s` as a JSON string literal (quotes included).
void appendJsonString(std::string& out, std::string_view s);

// Thrown for a request value the wire format does not allow.
struct BadValue : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A wire parameter as a statement parameter: string, number, boolean, null, or
// {"b64": "..."} for bytes. Anything else throws BadValue.
db::Param paramFromJson(const nlohmann::json& value);

// The wire name of a column type ("text", "integer", "numeric", ...).
const char* wireTypeName(Oid type);

// Appends one database value (in libpq text form) in its wire form.
void appendWireValue(std::string& out, Oid type, const char* text, int length);

// The most bytes the wire form of a value of `length` text bytes can take, for
// a value written in place by writeWireValue; 0 for one that is not (bytes,
// and long values, which appendWireValue appends in runs).
size_t wireValueBound(Oid type, int length);
// Writes the wire form of a value whose bound is not 0 at `p`, which has room
// for that bound, and returns the end of what it wrote.
char* writeWireValue(char* p, Oid type, const char* text, int length);

// Does the text look longer than a JSON depth of `maxDepth`? Checked before
// parsing so that deeply nested input cannot exhaust the stack.
bool jsonTooDeep(std::string_view body, int maxDepth);

}  // namespace pomini::server

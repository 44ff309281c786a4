// The server's decoding of a request body: depth check, JSON, parameters with their
// types, bytes in base64, and the cut of a name for a message.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "fuzz_check.h"
#include "server/codec.h"

using namespace pomini::server;
using json = nlohmann::json;

namespace {

bool validUtf8(const std::string& s) {
    // The library's strict dump refuses anything else.
    try {
        json(s).dump();
        return true;
    } catch (const json::type_error&) {
        return false;
    }
}

void checkBase64(const std::string& text) {
    const auto bytes = base64Decode(text);
    if (!bytes) return;
    // Only the canonical text of some bytes decodes: encoding them again gives it back
    // (with or without its padding).
    std::string again = base64Encode(*bytes);
    std::string unpadded = again;
    while (!unpadded.empty() && unpadded.back() == '=') unpadded.pop_back();
    FUZZ_CHECK(text == again || text == unpadded);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    checkBase64(body);
    if (validUtf8(body)) {
        for (const size_t max : {size_t{0}, size_t{1}, size_t{40}, size / 2}) {
            const std::string cut = utf8Prefix(body, max);
            FUZZ_CHECK(cut.size() <= max || (max >= size && cut == body));
            FUZZ_CHECK(body.starts_with(cut) && validUtf8(cut));
        }
    }
    if (jsonTooDeep(body, 32)) return 0;
    const json parsed = json::parse(body, nullptr, false);
    if (parsed.is_discarded()) return 0;
    // Deeper than the check lets through would have been refused before parsing.
    const auto params =
        parsed.is_object() && parsed.contains("params") ? parsed["params"] : json::array();
    if (!params.is_array()) return 0;
    for (const auto& v : params) {
        try {
            const auto p = paramFromJson(v);
            (void)p;
            if (v.is_object()) checkBase64(v.at("b64").get<std::string>());
        } catch (const BadValue&) {
            FUZZ_CHECK(!(v.is_string() || v.is_number() || v.is_boolean() || v.is_null()));
        }
    }
    // Whatever was read, the error answer's text is always valid JSON.
    const std::string provider =
        parsed.is_object() && parsed.contains("provider") && parsed["provider"].is_string()
            ? parsed["provider"].get<std::string>()
            : std::string();
    FUZZ_CHECK(validUtf8("unknown: " + utf8Prefix(provider, 40)));
    return 0;
}

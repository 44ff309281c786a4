// The client's decoding of an Open answer: the fast reader and the JSON tree must give the
// same rows, or both refuse.
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdint>
#include <optional>

#include "fuzz_check.h"
#include "remote/remote_error.h"
#include "remote/wire.h"

using namespace pomini::remote;

namespace {

// Reference decoder: parses the body as a QJsonDocument and hands the object to
// queryResultFromJson, returning nullopt for malformed JSON, a non-object or a RemoteError.
std::optional<QueryResult> slow(const QByteArray& body) {
    try {
        // A blank or whitespace-only body decodes as an empty object instead of being refused, so
        // the agreement check below needs the fast reader to accept it too.
        if (body.trimmed().isEmpty()) return queryResultFromJson(QJsonObject());
        QJsonParseError err{};
        const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
        if (err.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
        return queryResultFromJson(doc.object());
    } catch (const RemoteError&) {
        return std::nullopt;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::optional<QueryResult> fast;
    try {
        // A RemoteError leaves fast empty, which counts as a refusal.
        fast = queryResultFromBody(body);
    } catch (const RemoteError&) {
    }
    const auto tree = slow(body);
    // Both decoders must accept or refuse together; when both accept, the column names and types
    // and then every cell must match exactly.
    FUZZ_CHECK(fast.has_value() == tree.has_value());
    if (!fast) return 0;
    FUZZ_CHECK(fast->columns.size() == tree->columns.size());
    for (size_t i = 0; i < fast->columns.size(); ++i) {
        FUZZ_CHECK(fast->columns[i].name == tree->columns[i].name);
        FUZZ_CHECK(fast->columns[i].type == tree->columns[i].type);
    }
    FUZZ_CHECK(fast->rows.size() == tree->rows.size());
    for (size_t r = 0; r < fast->rows.size(); ++r) {
        FUZZ_CHECK(fast->rows[r].size() == tree->rows[r].size());
        for (size_t c = 0; c < fast->rows[r].size(); ++c) {
            FUZZ_CHECK(fast->rows[r][c] == tree->rows[r][c]);
        }
    }
    return 0;
}

#pragma once
// Values as they travel between client and server (JSON bodies).
#include <QByteArray>
#include <QJsonArray>
#include <QJsonValue>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace pomini::remote {

// Column types of a data set.  Numeric values are kept as exact decimal text.
enum class FieldType { Text, Integer, Numeric, Timestamp, Bytes };

struct Column {
    QString name;
    FieldType type = FieldType::Text;
};

// Bound parameter values ($1, $2, ...).  QString → text, integers → number,
// QByteArray → bytes, QDateTime/QDate → timestamp text, a null QVariant → null.
// Pass exact decimals as QString.
using Params = QVariantList;

using Row = std::vector<QVariant>;

// What an open query brings back.
struct QueryResult {
    std::vector<Column> columns;
    std::vector<Row> rows;
};

// One statement of a batch.
struct Statement {
    QString sql;
    Params params;
};

// The server's type name (e.g. "int4", "numeric", "timestamp", "bytea") to a field type.
FieldType fieldTypeFromName(const QString& typeName);

// Parameter value → JSON; throws std::invalid_argument for a type with no wire form.
QJsonValue paramToJson(const QVariant& value);
QJsonArray paramsToJson(const Params& params);

// JSON cell → value of the column's type; a JSON null gives a null QVariant.
// Throws ProtocolError when the cell does not fit the type.
QVariant cellFromJson(const QJsonValue& cell, FieldType type);

// Timestamp text "YYYY-MM-DD HH:MM:SS" (fraction and a date alone accepted) → QDateTime
// carrying the same wall-clock digits; invalid QDateTime when it does not parse.
QDateTime parseTimestamp(const QString& text);
QString formatTimestamp(const QDateTime& value);

// Body of an "Open"/"Open"-shaped answer → rows.  Throws ProtocolError.
QueryResult queryResultFromJson(const QJsonObject& answer);

// The same from the answer's bytes.  The server's own shape is read straight
// into rows, without a JSON tree in between; anything else (other key order,
// an unusual cell) goes the way of queryResultFromJson, so both give the same
// rows and the same errors.
QueryResult queryResultFromBody(const QByteArray& body);

// The same, read as the answer's parts arrive: rows already whole are read
// while the rest is still on its way. finish() gives the rows once all has
// come, or throws: ProtocolError for a body that is no answer, DatabaseError
// for an answer that ends with the error the server met after its first rows
// ({"columns":..,"rows":..,"error":{"code","message","sqlstate","status"}}).
class AnswerStream {
public:
    AnswerStream();
    ~AnswerStream();
    AnswerStream(const AnswerStream&) = delete;
    AnswerStream& operator=(const AnswerStream&) = delete;

    void feed(const QByteArray& part);
    QueryResult finish();

private:
    struct Reader;
    QByteArray m_body;
    std::unique_ptr<Reader> m_reader;
};

}  // namespace pomini::remote

#include "remote/wire.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QLocale>
#include <QTimeZone>
#include <stdexcept>

#include "remote/display_format.h"
#include "remote/remote_error.h"

namespace pomini::remote {

FieldType fieldTypeFromName(const QString& typeName) {
    const QString t = typeName.trimmed().toLower();
    if (t == "bytea" || t == "bytes" || t == "blob") return FieldType::Bytes;
    if (t.startsWith("timestamp") || t == "date" || t == "datetime") return FieldType::Timestamp;
    if (t == "numeric" || t == "decimal" || t.startsWith("float") || t == "real" ||
        t == "double precision" || t == "double" || t == "money")
        return FieldType::Numeric;
    if (t == "integer" || t == "int" || t == "int2" || t == "int4" || t == "int8" ||
        t == "smallint" || t == "bigint" || t == "oid")
        return FieldType::Integer;
    return FieldType::Text;
}

QDateTime parseTimestamp(const QString& text) {
    const QString s = text.trimmed();
    // Wall-clock digits are kept as they stand: a fixed zone, so no local
    // daylight-saving rule can move or reject them.
    const QTimeZone utc = QTimeZone::utc();
    if (s.size() == 10) {
        const QDate d = QDate::fromString(s, Qt::ISODate);
        return d.isValid() ? QDateTime(d, QTime(0, 0), utc) : QDateTime();
    }
    if (s.size() < 19 || (s[10] != ' ' && s[10] != 'T')) return {};
    const QDate d = QDate::fromString(s.left(10), Qt::ISODate);
    QTime t = QTime::fromString(s.mid(11, 8), QStringLiteral("HH:mm:ss"));
    if (!d.isValid() || !t.isValid()) return {};
    if (s.size() > 19) {
        if (s[19] != '.') return {};
        QString frac = s.mid(20);
        if (frac.isEmpty() || frac.size() > 9) return {};
        for (QChar c : frac)
            if (!c.isDigit()) return {};
        frac = (frac + "000").left(3);
        t = t.addMSecs(frac.toInt());
    }
    return QDateTime(d, t, utc);
}

QString formatTimestamp(const QDateTime& value) {
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QJsonValue paramToJson(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return QJsonValue::Null;
    switch (value.typeId()) {
        case QMetaType::QString:
            return value.toString();
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return QJsonValue(value.toLongLong());
        case QMetaType::ULongLong:
        case QMetaType::ULong:
            // Beyond 2^53 a JSON number loses digits: send the digits.
            return QString::number(value.toULongLong());
        case QMetaType::Double:
        case QMetaType::Float:
            return value.toDouble();
        case QMetaType::Bool:
            return value.toBool();
        case QMetaType::QByteArray:
            return QJsonObject{{"b64", QString::fromLatin1(value.toByteArray().toBase64())}};
        case QMetaType::QDateTime:
            return formatTimestamp(value.toDateTime());
        case QMetaType::QDate:
            return value.toDate().toString(Qt::ISODate);
        default:
            throw std::invalid_argument(std::string("parameter type has no wire form: ") +
                                        value.typeName());
    }
}

QJsonArray paramsToJson(const Params& params) {
    QJsonArray out;
    for (const QVariant& v : params) out.append(paramToJson(v));
    return out;
}

namespace {

[[noreturn]] void badCell(const char* what) {
    throw ProtocolError(QStringLiteral("answer cell is not %1").arg(QLatin1String(what)));
}

}  // namespace

QVariant cellFromJson(const QJsonValue& cell, FieldType type) {
    if (cell.isNull() || cell.isUndefined()) return {};
    if (cell.isObject()) {
        const QJsonValue b64 = cell.toObject().value("b64");
        if (!b64.isString()) badCell("a bytes object");
        const auto decoded = QByteArray::fromBase64Encoding(
            b64.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) badCell("valid base64");
        if (type == FieldType::Bytes) return *decoded;
        return QString::fromUtf8(*decoded);
    }
    switch (type) {
        case FieldType::Integer:
            if (cell.isDouble()) return QVariant::fromValue<qint64>(cell.toInteger());
            if (cell.isString()) {
                bool ok = false;
                const qint64 v = cell.toString().toLongLong(&ok);
                if (!ok) badCell("an integer");
                return QVariant::fromValue<qint64>(v);
            }
            badCell("an integer");
        case FieldType::Numeric:
            if (cell.isString()) return cell.toString();
            if (cell.isDouble())
                return QString::number(cell.toDouble(), 'g', QLocale::FloatingPointShortest);
            badCell("a number");
        case FieldType::Timestamp: {
            if (!cell.isString()) badCell("a timestamp");
            const QDateTime dt = parseTimestamp(cell.toString());
            if (!dt.isValid()) badCell("a timestamp");
            return dt;
        }
        case FieldType::Bytes:
            if (cell.isString()) return cell.toString().toUtf8();
            badCell("bytes");
        case FieldType::Text:
            if (cell.isString()) return cell.toString();
            if (cell.isBool()) return cell.toBool() ? QStringLiteral("t") : QStringLiteral("f");
            if (cell.isDouble()) {
                const double d = cell.toDouble();
                const qint64 i = cell.toInteger();
                return static_cast<double>(i) == d
                           ? QString::number(i)
                           : QString::number(d, 'g', QLocale::FloatingPointShortest);
            }
            badCell("text");
    }
    badCell("of a known type");
}

QueryResult queryResultFromJson(const QJsonObject& answer) {
    const QJsonValue cols = answer.value("columns");
    const QJsonValue rows = answer.value("rows");
    if (!cols.isArray() || !rows.isArray())
        throw ProtocolError(QStringLiteral("answer has no columns and rows"));
    QueryResult result;
    for (const QJsonValue& c : cols.toArray()) {
        const QJsonObject o = c.toObject();
        if (!o.value("name").isString())
            throw ProtocolError(QStringLiteral("answer column without a name"));
        result.columns.push_back(
            {o.value("name").toString(), fieldTypeFromName(o.value("type").toString())});
    }
    const QJsonArray rowArray = rows.toArray();
    result.rows.reserve(rowArray.size());
    const size_t width = result.columns.size();
    for (const QJsonValue& r : rowArray) {
        const QJsonArray cells = r.toArray();
        if (!r.isArray() || static_cast<size_t>(cells.size()) != width)
            throw ProtocolError(QStringLiteral("answer row does not match its columns"));
        Row row;
        row.reserve(width);
        for (size_t i = 0; i < width; ++i)
            row.push_back(
                cellFromJson(cells.at(static_cast<qsizetype>(i)), result.columns[i].type));
        result.rows.push_back(std::move(row));
    }
    return result;
}

}  // namespace pomini::remote

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include "remote/remote_error.h"
#include "remote/wire.h"

using namespace pomini::remote;

namespace {

QJsonObject json(const char* text) { return QJsonDocument::fromJson(text).object(); }

}  // namespace

TEST(Wire, ParametersTakeTheirWireForms) {
    const QJsonArray a = paramsToJson(
        {QString::fromUtf8("O'Neil"), 42, qint64(9007199254740993LL), QVariant(),
         QByteArray("\xff\xd8\xff", 3), QString("12345.670"),
         QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59), QTimeZone::utc()), QDate(2024, 2, 29)});
    const QString text = QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
    EXPECT_EQ(text,
              "[\"O'Neil\",42,9007199254740993,null,{\"b64\":\"/9j/\"},\"12345.670\","
              "\"2024-12-31 23:59:59\",\"2024-02-29\"]");
    EXPECT_THROW(paramToJson(QVariant::fromValue(QStringList{"a"})), std::invalid_argument);
}

TEST(Wire, AnswerRowsTakeTheColumnTypes) {
    const QueryResult r = queryResultFromJson(json(R"({
        "columns":[{"name":"sname","type":"varchar"},{"name":"n","type":"integer"},
                   {"name":"amt","type":"numeric"},{"name":"at","type":"timestamp"},
                   {"name":"photo","type":"bytea"},{"name":"f","type":"float"},
                   {"name":"ok","type":"boolean"},{"name":"d","type":"date"}],
        "rows":[["O'Neil",7,"12345678901234567890.10","2024-12-31 23:59:59",{"b64":"/9j/"},0.1,true,"2024-02-29"],
                [null,null,null,null,null,null,null,null]]})"));
    ASSERT_EQ(r.columns.size(), 8u);
    EXPECT_EQ(r.columns[1].type, FieldType::Integer);
    EXPECT_EQ(r.columns[2].type, FieldType::Numeric);
    EXPECT_EQ(r.columns[3].type, FieldType::Timestamp);
    EXPECT_EQ(r.columns[4].type, FieldType::Bytes);
    const Row& row = r.rows[0];
    EXPECT_EQ(row[0].toString(), "O'Neil");
    EXPECT_EQ(row[1].toLongLong(), 7);
    // Exact digits, never through a double.
    EXPECT_EQ(row[2].toString(), "12345678901234567890.10");
    EXPECT_EQ(formatTimestamp(row[3].toDateTime()), "2024-12-31 23:59:59");
    EXPECT_EQ(row[4].toByteArray(), QByteArray("\xff\xd8\xff", 3));
    EXPECT_EQ(row[5].toString(), "0.1");
    EXPECT_EQ(row[6].toString(), "t");
    EXPECT_EQ(formatTimestamp(row[7].toDateTime()), "2024-02-29 00:00:00");
    for (const QVariant& v : r.rows[1]) EXPECT_FALSE(v.isValid());
}

TEST(Wire, MalformedAnswersAreProtocolErrors) {
    const char* bad[] = {
        R"({"rows":[]})",
        R"({"columns":[{"name":"a","type":"text"}],"rows":[["x","y"]]})",
        R"({"columns":[{"name":"a","type":"integer"}],"rows":[["x"]]})",
        R"({"columns":[{"name":"a","type":"timestamp"}],"rows":[["31/12/2024"]]})",
        R"({"columns":[{"name":"a","type":"bytea"}],"rows":[[{"b64":"***"}]]})",
        R"({"columns":[{"type":"text"}],"rows":[]})",
    };
    for (const char* b : bad) EXPECT_THROW(queryResultFromJson(json(b)), ProtocolError) << b;
}

TEST(Wire, TimestampTexts) {
    struct Case {
        const char* text;
        const char* back;  // empty: refused
    };
    const Case cases[] = {
        {"2024-12-31 23:59:59", "2024-12-31 23:59:59"},
        {"2024-12-31T23:59:59", "2024-12-31 23:59:59"},
        {"2024-12-31 23:59:59.999", "2024-12-31 23:59:59"},
        {"2024-02-29", "2024-02-29 00:00:00"},
        {"2023-02-29", ""},
        {"2024-12-31 24:00:00", ""},
        {"2024-12-31 23:59:59+09", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        const QDateTime t = parseTimestamp(c.text);
        EXPECT_EQ(t.isValid() ? formatTimestamp(t) : QString(), QString(c.back)) << c.text;
    }
}

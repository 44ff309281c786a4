/*
 * Tests the conversion between query values and their JSON wire form: parameters to JSON, answer
 * JSON to typed rows, and timestamp texts. An answer can be read three ways: from a parsed
 * QJsonObject, from a whole body's bytes, and from an AnswerStream fed pieces as they arrive. The
 * two byte readers are checked against the QJsonObject reader, which serves as the reference for
 * every sample body. A streamed answer may end in an error object, which must come out as a
 * DatabaseError, never as the rows before it. Cell texts read from a body share storage blocks,
 * and one test checks that each still acts as an independent QString.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <functional>
#include <limits>
#include <optional>

#include "remote/remote_error.h"
#include "remote/wire.h"

using namespace pomini::remote;

namespace {

// Invalid JSON gives a null document whose object() is empty, so a broken sample becomes an empty
// object rather than a crash.
QJsonObject json(const char* text) { return QJsonDocument::fromJson(text).object(); }

}  // namespace

TEST(Wire, ParametersTakeTheirWireForms) {
    // 9007199254740993 is 2^53 + 1, the first integer a double cannot hold (it rounds to ...992).
    // The exact digits in the output show the qint64 stayed an integer. Datetimes go out with a
    // space and no zone, dates as yyyy-MM-dd, and the decimal string stays a string.
    const QJsonArray a = paramsToJson(
        {QString::fromUtf8("O'Neil"), 42, qint64(9007199254740993LL), QVariant(),
         QByteArray("\xff\xd8\xff", 3), QString("12345.670"),
         QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59), QTimeZone::utc()), QDate(2024, 2, 29)});
    const QString text = QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
    EXPECT_EQ(text,
              "[\"O'Neil\",42,9007199254740993,null,{\"b64\":\"/9j/\"},\"12345.670\","
              "\"2024-12-31 23:59:59\",\"2024-02-29\"]");
    // A type with no wire form is rejected by throwing, not sent as null.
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
    // A boolean cell reads as the text "t", the form PostgreSQL gives a true boolean as text.
    EXPECT_EQ(row[6].toString(), "t");
    // A date column becomes a datetime at midnight.
    EXPECT_EQ(formatTimestamp(row[7].toDateTime()), "2024-02-29 00:00:00");
    for (const QVariant& v : r.rows[1]) EXPECT_FALSE(v.isValid());
}

TEST(Wire, MalformedAnswersAreProtocolErrors) {
    // In order: no columns; a row wider than its columns; text in an integer column; a timestamp
    // in another format; base64 that does not decode; a column without a name.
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

// The answer's bytes read straight into rows give what the JSON tree gives:
// the same values and types, and a ProtocolError for the same faults.
TEST(Wire, AnswerBytesReadLikeTheJsonTree) {
    // Five columns, one for each kind of cell: text, 64-bit integer, numeric, timestamp and bytes.
    const char* const cols = R"("columns":[{"name":"t","type":"text"},{"name":"n","type":"int8"},)"
                             R"({"name":"a","type":"numeric"},{"name":"at","type":"timestamp"},)"
                             R"({"name":"b","type":"bytea"}])";
    auto body = [&](const QByteArray& rows) {
        return QByteArray("{") + cols + ",\"rows\":" + rows + "}";
    };
    // Many rows of a text column that repeats a few values (a site's name on
    // each of its workers, an empty text, an escaped one) beside a column whose
    // values never repeat.
    QByteArray repeating = "[";
    // 300 rows; row i takes kTexts[i % 6], so row 7 gets kTexts[1]. Entries 1 and 5 are equal, and
    // entry 4 differs from entry 0 only by a trailing space, so shared texts must still match
    // exactly. The numeric column holds i and never repeats.
    for (int i = 0; i < 300; ++i) {
        static const char* const kTexts[] = {R"("현장1")", R"("현장2")", R"("")", R"("site \"3\"")",
                                             R"("현장1 ")", R"("현장2")"};
        if (i) repeating += ',';
        repeating += QByteArray("[") + kTexts[i % 6] + ",1,\"" + QByteArray::number(i) +
                     "\",null,null]";
    }
    repeating += ']';
    // The first group has int64 minimum and maximum, control and surrogate-pair escapes, and an
    // empty bytes object. The second group holds shapes the reference may take or refuse, such as
    // columns after rows, numbers or booleans in columns typed otherwise, an integer beyond int64,
    // or a lone surrogate; the byte readers must decide the same way. Faults follow: rows short or
    // long by a cell, bad cells, an extra key beside b64, a leading-zero number, raw bytes in a
    // text, trailing text, and bodies without valid columns.
    const QByteArray cases[] = {
        // the server's forms: NULLs, bytes, large numbers, non-ASCII text, escapes
        body(
            R"([["O'Neil",-9223372036854775808,"12345678901234567890.10","2024-12-31 23:59:59",{"b64":"/9j/"}],)"
            R"([null,null,null,null,null],)"
            R"(["근로자 \"김\"\\\n\t\u0001 \ud83d\ude00 é",0,"0","2024-02-29 00:00:00",{"b64":""}],)"
            R"(["",9223372036854775807,"-1.5",null,null]])"),
        body("[]"),
        body(repeating),
        "{\"columns\":[],\"rows\":[]}",
        // other shapes the general reader still takes
        QByteArray(" {\n \"rows\" : [[\"x\",1,\"2\",null,null]], ") + cols + " } ",
        body(R"([[1.5,1e3,2.5,null,null]])"),
        body(R"([[true,"42",3,null,"plain"]])"),
        body(R"([[12345678901234567890,null,null,null,null]])"),
        body(R"([["\ud800",null,null,null,null]])"),
        // faults
        body(R"([["x",1,"2",null]])"),
        body(R"([["x",1,"2",null,null,null]])"),
        body(R"([["x","seven",null,null,null]])"),
        body(R"([["x",null,null,"31/12/2024",null]])"),
        body(R"([["x",null,null,null,{"b64":"***"}]])"),
        body(R"([["x",null,null,null,{"b64":"/9j/","more":1}]])"),
        body(R"([["x",01,null,null,null]])"),
        body("[[\"\xff\xfe\",null,null,null,null]]"),
        body(R"([["x",null,null,null,null]])") + "x",
        "{\"columns\":[{\"type\":\"text\"}],\"rows\":[]}",
        "{\"rows\":[]}",
        "",
        "[]",
    };
    // The reference: anything QJsonDocument cannot parse, or that is not an object, becomes a
    // ProtocolError like the readers' own.
    auto general = [](const QByteArray& b) {
        const QJsonDocument doc = QJsonDocument::fromJson(b);
        if (!doc.isObject()) throw ProtocolError(QStringLiteral("not an object"));
        return queryResultFromJson(doc.object());
    };
    // Whole, and as a streamed answer arrives: in pieces of one byte (every
    // cut a row, a text or an escape can have) and of a few.
    auto inPieces = [](const QByteArray& b, qsizetype piece) {
        AnswerStream stream;
        for (qsizetype at = 0; at < b.size(); at += piece) stream.feed(b.mid(at, piece));
        return stream.finish();
    };
    const std::function<QueryResult(const QByteArray&)> readers[] = {
        [](const QByteArray& b) { return queryResultFromBody(b); },
        [&](const QByteArray& b) { return inPieces(b, 1); },
        [&](const QByteArray& b) { return inPieces(b, 7); },
    };
    for (const QByteArray& b : cases) {
        for (const auto& read : readers) {
            std::optional<QueryResult> want;
            try {
                // The reference result for this body. A ProtocolError leaves want empty, and then
                // the reader under test must throw too.
                want = general(b);
            } catch (const ProtocolError&) {
            }
            if (!want) {
                EXPECT_THROW(read(b), ProtocolError) << b.constData();
                continue;
            }
            QueryResult got;
            ASSERT_NO_THROW(got = read(b)) << b.constData();
            ASSERT_EQ(got.columns.size(), want->columns.size()) << b.constData();
            for (size_t c = 0; c < got.columns.size(); ++c) {
                EXPECT_EQ(got.columns[c].name, want->columns[c].name);
                EXPECT_EQ(got.columns[c].type, want->columns[c].type);
            }
            ASSERT_EQ(got.rows.size(), want->rows.size()) << b.constData();
            for (size_t r = 0; r < got.rows.size(); ++r) {
                for (size_t c = 0; c < got.columns.size(); ++c) {
                    const QVariant& g = got.rows[r][c];
                    const QVariant& w = want->rows[r][c];
                    // The type is compared as well as the value, because QVariant equality can
                    // match different numeric types, such as an int and a qint64 of equal value.
                    EXPECT_EQ(g.typeId(), w.typeId())
                        << b.constData() << " row " << r << " col " << c;
                    EXPECT_EQ(g, w) << b.constData() << " row " << r << " col " << c;
                }
            }
        }
    }
    // The server's own form really is read, escapes and all.
    const QueryResult r = queryResultFromBody(cases[0]);
    // Row 2 of the first case exercises every escape kind: quotes, backslash, newline, tab, a
    // control character, and a surrogate pair written here as its four UTF-8 bytes.
    EXPECT_EQ(r.rows[2][0].toString(),
              QString::fromUtf8("근로자 \"김\"\\\n\t\x01 \xf0\x9f\x98\x80 é"));
    // -9223372036854775808 has no positive counterpart in qint64, so the minimum comes through
    // only if its sign and digits are read without overflow.
    EXPECT_EQ(r.rows[0][1].toLongLong(), std::numeric_limits<qint64>::min());
}

// A streamed answer can end with the error the server met after its first
// rows: it is that error, never the rows before it. One cut off is no answer.
TEST(Wire, StreamedAnswerEndingInAnErrorIsThatError) {
    // Two rows sent with the row array left open, as a streamed answer looks before the server
    // meets its error.
    const QByteArray head = R"({"columns":[{"name":"n","type":"int4"}],"rows":[[1],[2])";
    // Closes the rows and adds the error object where a normal answer would end.
    const QByteArray errorEnd =
        R"(],"error":{"code":"too_large","message":"응답이 너무 큽니다.","status":413}})";
    AnswerStream stream;
    stream.feed(head);
    stream.feed(errorEnd);
    try {
        stream.finish();
        ADD_FAILURE() << "the rows before the error were taken";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.code(), "too_large");
        EXPECT_EQ(e.httpStatus(), 413);
        EXPECT_EQ(e.message(), QString::fromUtf8("응답이 너무 큽니다."));
    }
    const QByteArray sqlError =
        R"(],"error":{"code":"sql_error","message":"division by zero","sqlstate":"22012",)"
        R"("status":400}})";
    try {
        // The whole-body reader takes the same error ending, this time one carrying a SQLSTATE.
        queryResultFromBody(head + sqlError);
        ADD_FAILURE() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.sqlstate(), "22012");
        EXPECT_EQ(e.httpStatus(), 400);
    }
    // An answer cut off after the rows, or with the row array closed but not the object, is no
    // answer. It gives a ProtocolError, not a result with two rows.
    EXPECT_THROW(queryResultFromBody(head), ProtocolError);
    EXPECT_THROW(queryResultFromBody(head + "]"), ProtocolError);
}

// The texts of a big answer are read into blocks they share. Each must still
// behave as a string of its own: changed, it leaves its neighbours alone;
// kept, it outlives the answer; it ends with its '\0'.
TEST(Wire, CellTextsShareBlocksButStayTheirOwn) {
    QByteArray body = R"({"columns":[{"name":"ljuno","type":"varchar"},)"
                      R"({"name":"lname","type":"varchar"}],"rows":[)";
    const auto name = [](int i) {
        return QString::fromUtf8("근로자 \xf0\x9f\x98\x80 ") + QString::number(i);
    };
    const auto number = [](int i) {
        // number(i) zero-pads i to seven digits: number(42) is "800101-0000042". name(i) holds a
        // character outside the BMP, two UTF-16 units for four UTF-8 bytes, so byte and character
        // offsets differ.
        return QStringLiteral("800101-%1").arg(i, 7, 10, QLatin1Char('0'));
    };
    constexpr int kRows = 3000;  // many blocks
    for (int i = 0; i < kRows; ++i) {
        if (i) body += ',';
        body += "[\"" + number(i).toUtf8() + "\",\"" + name(i).toUtf8() + "\"]";
    }
    body += "]}";

    QueryResult r = queryResultFromBody(body);
    ASSERT_EQ(r.rows.size(), size_t(kRows));
    for (int i : {0, 1, 1234, kRows - 1}) {
        EXPECT_EQ(r.rows[i][0].toString(), number(i));
        EXPECT_EQ(r.rows[i][1].toString(), name(i));
        const QString t = r.rows[i][1].toString();
        // Reads one unit past the end: a text carved from a shared block must still have its
        // terminating zero there.
        EXPECT_EQ(t.utf16()[t.size()], 0) << i;
    }

    // Changed in place, in the row itself: the neighbours keep their text.
    QString& first = *static_cast<QString*>(r.rows[10][0].data());
    first[0] = QLatin1Char('9');
    // Growing past the original length needs new storage. A text that kept writing into the shared
    // block would overwrite the neighbouring cells checked next.
    first += QStringLiteral(" and a good deal more text than the cell had room for");
    EXPECT_TRUE(first.startsWith(QStringLiteral("900101-")));
    EXPECT_EQ(r.rows[10][1].toString(), name(10));
    EXPECT_EQ(r.rows[11][0].toString(), number(11));
    EXPECT_EQ(r.rows[9][1].toString(), name(9));

    // Kept past the answer, and one that alone holds its block, grown.
    const QString kept = r.rows[500][1].toString();
    // Moved out of its cell, then the whole result is dropped, so both strings must keep their
    // data after every row is gone.
    QString alone = std::move(*static_cast<QString*>(r.rows[501][0].data()));
    r = QueryResult();
    EXPECT_EQ(kept, name(500));
    alone += QString(300, QLatin1Char('x'));
    EXPECT_EQ(alone, number(501) + QString(300, QLatin1Char('x')));
    EXPECT_EQ(kept, name(500));
    EXPECT_EQ(alone.utf16()[alone.size()], 0);
}

TEST(Wire, TimestampTexts) {
    struct Case {
        const char* text;
        const char* back;  // empty: refused
    };
    // "23:59:59.999" comes back as 23:59:59, so fractional seconds are dropped, not rounded.
    // 2023-02-29 is refused because 2023 is no leap year; hour 24, a zone offset and the empty
    // text are refused too.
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
        // An invalid result maps to the empty string, which is what the refused cases expect.
        EXPECT_EQ(t.isValid() ? formatTimestamp(t) : QString(), QString(c.back)) << c.text;
    }
}

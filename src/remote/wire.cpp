#include "remote/wire.h"

#include <QDate>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTimeZone>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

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

namespace {

// Walks well-formed UTF-8 (what the general JSON reader takes), handing each
// code point to `put`; false at the first thing that is not.
template <typename Put>
bool forEachCodePoint(const char* p, const char* end, Put&& put) {
    while (p != end) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x80) {
            put(char32_t(c));
            ++p;
            continue;
        }
        int n;
        char32_t cp;
        if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (end - p <= n) return false;
        for (int i = 1; i <= n; ++i) {
            const auto d = static_cast<unsigned char>(p[i]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        put(cp);
        p += n + 1;
    }
    return true;
}

// The texts of an answer's cells, written one after another into shared
// blocks rather than allocated one by one: a list of thousands of workers
// otherwise costs an allocation and a free for every name and number, most
// of the time it takes to read it. Each text is a whole QString of its own
// (ended by its own '\0', as any QString is) holding a reference to its
// block; a block goes when the last text in it goes. A text changed in place
// is copied out first while any other text shares its block, as any shared
// QString is, and one that holds the block alone may only spill into the
// space of texts already gone.
class TextBlocks {
public:
    TextBlocks() = default;
    TextBlocks(const TextBlocks&) = delete;
    TextBlocks& operator=(const TextBlocks&) = delete;
    ~TextBlocks() { release(); }

    // Texts longer than this get a block of their own making (an ordinary
    // QString): one long text never pins a block of short ones.
    static constexpr size_t kLongest = 256;

    // The n bytes at p as text: ASCII when `ascii`, else UTF-8, refused
    // (false) when not well-formed. n is 1..kLongest.
    bool make(const char* p, size_t n, bool ascii, QString& out) {
        const auto need = static_cast<qsizetype>(n) + 1;  // UTF-16 units never outnumber bytes
        if (m_used + need > m_capacity) renew();
        char16_t* const begin = m_base + m_used;
        char16_t* end = begin;
        if (ascii) {
            for (size_t i = 0; i < n; ++i) *end++ = static_cast<unsigned char>(p[i]);
        } else {
            end = utf8ToUtf16(p, p + n, begin);
            if (!end) return false;
        }
        *end = u'\0';
        m_data->ref();
        out = QString(QString::DataPointer(m_data, begin, end - begin));
        m_used += (end - begin) + 1;
        return true;
    }

    // Well-formed UTF-8 to UTF-16; null for anything else.
    static char16_t* utf8ToUtf16(const char* p, const char* end, char16_t* out) {
        const bool ok = forEachCodePoint(p, end, [&out](char32_t cp) {
            if (cp >= 0x10000) {
                *out++ = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
                *out++ = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
            } else {
                *out++ = static_cast<char16_t>(cp);
            }
        });
        return ok ? out : nullptr;
    }

private:
    using Data = QTypedArrayData<char16_t>;
    // About a hundred short cells a block.
    static constexpr qsizetype kBlock = 2048;

    void renew() {
        release();
        auto [data, base] = Data::allocate(kBlock);
        if (!data) throw std::bad_alloc();
        m_data = data;
        m_base = base;
        m_capacity = kBlock;
        m_used = 0;
    }
    void release() {
        if (m_data && !m_data->deref()) Data::deallocate(m_data);
        m_data = nullptr;
    }

    Data* m_data = nullptr;  // the block being filled (this holds one reference)
    char16_t* m_base = nullptr;
    qsizetype m_capacity = 0;
    qsizetype m_used = 0;
};

// Reads the answer the server writes: {"columns":[{"name":..,"type":..},..],"rows":[[..],..]},
// part by part as it arrives. Each call to advance() reads on from where the
// last one stopped, as far as whole rows go; a row cut off at the end of what
// has arrived is read again once more has come. Gives up (failed()) at the
// first thing outside that shape or the plain cell forms; the caller then
// reads the whole body the general way.
class AnswerReader {
public:
    // Reads what [begin + done(), end) holds; `last` when the answer is all there.
    void advance(const char* begin, const char* end, bool last) {
        if (m_phase == Phase::Failed || m_phase == Phase::Done) return;
        const auto have = static_cast<size_t>(end - begin);
        if (!last && have < m_retryAt) return;
        m_p = begin + m_done;
        m_end = end;
        for (;;) {
            const char* const unit = m_p;
            bool ok = false;
            try {
                ok = step();
            } catch (...) {
                // A cell the fast way refuses (e.g. a bad timestamp): the
                // general reader names the fault.
                ok = false;
                m_phase = Phase::Failed;
            }
            if (ok) {
                m_done = static_cast<size_t>(m_p - begin);
                if (m_phase == Phase::Done) break;
                continue;
            }
            if (last) m_phase = Phase::Failed;
            if (m_phase == Phase::Failed) break;
            // Cut off or not our shape: look again once what arrived after
            // the unit's start has at least doubled, so that no unit is read
            // over and over.
            const auto pending = static_cast<size_t>(end - unit);
            m_retryAt = have + std::max<size_t>(pending, 4096);
            break;
        }
    }

    bool failed() const { return m_phase == Phase::Failed; }
    bool done() const { return m_phase == Phase::Done; }
    QueryResult take() { return std::move(m_result); }

private:
    enum class Phase { Head, FirstRow, NextRow, Tail, Done, Failed };

    // Reads one unit (the head, one row, the end of the rows, the tail);
    // false when it is not all there or not of the expected shape.
    bool step() {
        QueryResult& r = m_result;
        switch (m_phase) {
            case Phase::Head: {
                std::vector<Column> columns;
                if (!take('{') || !key("columns") || !take('[')) return false;
                if (!peekIs(']')) {
                    do {
                        Column c;
                        if (!column(c)) return false;
                        columns.push_back(std::move(c));
                    } while (take(','));
                }
                if (!take(']') || !take(',') || !key("rows") || !take('[')) return false;
                r.columns = std::move(columns);
                m_repeats.assign(r.columns.size(), Repeats());
                m_phase = Phase::FirstRow;
                return true;
            }
            case Phase::FirstRow:
            case Phase::NextRow:
                if (take(']')) {
                    m_phase = Phase::Tail;
                    return true;
                }
                // Rows after the first come after a comma.
                if ((m_phase == Phase::NextRow && !take(',')) || !row()) return false;
                m_phase = Phase::NextRow;
                return true;
            case Phase::Tail:
                if (!take('}')) return false;
                skipSpace();
                // Anything after the object (e.g. its error member) is for
                // the general reader.
                if (m_p != m_end) {
                    m_phase = Phase::Failed;
                    return false;
                }
                m_phase = Phase::Done;
                return true;
            case Phase::Done:
            case Phase::Failed:
                return false;
        }
        return false;
    }

    bool row() {
        QueryResult& r = m_result;
        const size_t width = r.columns.size();
        if (!take('[')) return false;
        Row row;
        row.reserve(width);
        if (!peekIs(']')) {
            do {
                const size_t column = row.size();
                if (column == width) return false;
                if (!cell(column, r.columns[column].type, row)) return false;
            } while (take(','));
        }
        if (row.size() != width || !take(']')) return false;
        r.rows.push_back(std::move(row));
        ++m_rowsRead;
        return true;
    }

private:
    void skipSpace() {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t')) ++m_p;
    }
    bool peekIs(char c) {
        skipSpace();
        return m_p != m_end && *m_p == c;
    }
    bool take(char c) {
        if (!peekIs(c)) return false;
        ++m_p;
        return true;
    }
    bool key(const char* name) {
        QString k;
        return string(k) && k == QLatin1String(name) && take(':');
    }

    bool column(Column& c) {
        if (!take('{')) return false;
        bool haveName = false;
        QString type;
        do {
            QString k, v;
            if (!string(k) || !take(':') || !string(v)) return false;
            if (k == QLatin1String("name") && !haveName) {
                c.name = std::move(v);
                haveName = true;
            } else if (k == QLatin1String("type") && type.isNull()) {
                type = std::move(v);
            } else {
                return false;
            }
        } while (take(','));
        c.type = fieldTypeFromName(type);
        return haveName && take('}');
    }

    static int hexValue(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }
    bool hex4(char16_t& out) {
        if (m_end - m_p < 4) return false;
        int v = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = hexValue(m_p[i]);
            if (h < 0) return false;
            v = v * 16 + h;
        }
        m_p += 4;
        out = static_cast<char16_t>(v);
        return true;
    }

    // Well-formed UTF-8 only (the general parser refuses the rest).
    static bool validUtf8(const char* p, const char* end) {
        return forEachCodePoint(p, end, [](char32_t) {});
    }

    bool string(QString& out) {
        if (!take('"')) return false;
        const char* start = m_p;
        while (m_p != m_end && *m_p != '"' && *m_p != '\\') {
            if (static_cast<unsigned char>(*m_p) < 0x20) return false;
            ++m_p;
        }
        if (m_p == m_end) return false;
        if (!validUtf8(start, m_p)) return false;
        if (*m_p == '"') {
            out = QString::fromUtf8(start, m_p - start);
            ++m_p;
            return true;
        }
        // Escapes: plain runs as UTF-8, escaped characters as UTF-16.
        QString s = QString::fromUtf8(start, m_p - start);
        while (m_p != m_end && *m_p != '"') {
            if (*m_p != '\\') {
                const char* run = m_p;
                while (m_p != m_end && *m_p != '"' && *m_p != '\\') {
                    if (static_cast<unsigned char>(*m_p) < 0x20) return false;
                    ++m_p;
                }
                if (!validUtf8(run, m_p)) return false;
                s += QString::fromUtf8(run, m_p - run);
                continue;
            }
            if (++m_p == m_end) return false;
            const char e = *m_p++;
            switch (e) {
                case '"':
                    s += QLatin1Char('"');
                    break;
                case '\\':
                    s += QLatin1Char('\\');
                    break;
                case '/':
                    s += QLatin1Char('/');
                    break;
                case 'b':
                    s += QLatin1Char('\b');
                    break;
                case 'f':
                    s += QLatin1Char('\f');
                    break;
                case 'n':
                    s += QLatin1Char('\n');
                    break;
                case 'r':
                    s += QLatin1Char('\r');
                    break;
                case 't':
                    s += QLatin1Char('\t');
                    break;
                case 'u': {
                    char16_t u;
                    if (!hex4(u)) return false;
                    // A lone half of a surrogate pair: leave it to the general parser.
                    if (QChar::isLowSurrogate(u)) return false;
                    if (QChar::isHighSurrogate(u)) {
                        char16_t low;
                        if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u') return false;
                        m_p += 2;
                        if (!hex4(low) || !QChar::isLowSurrogate(low)) return false;
                        s += QChar(u);
                        s += QChar(low);
                    } else {
                        s += QChar(u);
                    }
                    break;
                }
                default:
                    return false;
            }
        }
        if (m_p == m_end) return false;
        ++m_p;
        out = std::move(s);
        return true;
    }

    bool literal(const char* word) {
        const size_t n = std::strlen(word);
        if (static_cast<size_t>(m_end - m_p) < n || std::memcmp(m_p, word, n) != 0) return false;
        m_p += n;
        return true;
    }

    // The texts a column repeats (a site's name on every worker of the site)
    // are made once and shared by the rows that hold them; a column whose
    // first values hardly repeat stops being looked at. Answers of a few rows
    // (most of them) are not looked at at all.
    struct Repeats {
        static constexpr size_t kFirstRows = 8;
        static constexpr size_t kSlots = 64;
        static constexpr int kTrial = 64;
        struct Slot {
            std::string bytes;
            QString text;
        };
        std::vector<Slot> table;
        int looked = 0;
        int found = 0;

        bool worthLooking() const { return looked < kTrial || found * 2 >= looked; }
    };

    static size_t hashBytes(const char* p, size_t n) {
        size_t h = 1469598103934665603ull;
        for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(p[i])) * 1099511628211ull;
        return h;
    }

    // A text cell without escapes, read in one pass (eight bytes at a time
    // while none ends it): ASCII needs no UTF-8 decoding, and a text the
    // column already had is shared. False when the text has escapes (or is
    // not well-formed), to be read the general way.
    bool plainText(size_t column, Row& row) {
        constexpr uint64_t kOnes = 0x0101010101010101ull;
        constexpr uint64_t kHighs = 0x8080808080808080ull;
        auto anyZero = [](uint64_t v) { return (v - kOnes) & ~v & kHighs; };
        const char* const start = m_p + 1;
        const char* p = start;
        uint64_t seenBits = 0;
        while (m_end - p >= 8) {
            uint64_t w;
            std::memcpy(&w, p, 8);
            // a quote, a backslash or a control character among the eight
            if (anyZero(w ^ (kOnes * '"')) | anyZero(w ^ (kOnes * '\\')) |
                ((w - kOnes * 0x20) & ~w & kHighs))
                break;
            seenBits |= w;
            p += 8;
        }
        while (p != m_end) {
            const auto b = static_cast<unsigned char>(*p);
            if (b == '"' || b == '\\' || b < 0x20) break;
            seenBits |= b;
            ++p;
        }
        if (p == m_end || *p != '"') return false;
        const bool ascii = (seenBits & kHighs) == 0;
        const auto n = static_cast<size_t>(p - start);
        Repeats& seen = m_repeats[column];
        Repeats::Slot* slot = nullptr;
        if (n <= 64 && m_rowsRead >= Repeats::kFirstRows && seen.worthLooking()) {
            if (seen.table.empty()) seen.table.resize(Repeats::kSlots);
            slot = &seen.table[hashBytes(start, n) % Repeats::kSlots];
            ++seen.looked;
            // The same bytes as a text read before (and checked then).
            if (!slot->text.isNull() && slot->bytes.size() == n &&
                std::memcmp(slot->bytes.data(), start, n) == 0) {
                ++seen.found;
                appendText(row) = slot->text;
                m_p = p + 1;
                return true;
            }
        }
        QString text;
        if (n == 0 || n > TextBlocks::kLongest) {
            if (!ascii && !validUtf8(start, p)) return false;
            text = ascii ? QString::fromLatin1(start, static_cast<qsizetype>(n))
                         : QString::fromUtf8(start, static_cast<qsizetype>(n));
        } else if (!m_texts.make(start, n, ascii, text)) {
            return false;
        }
        if (slot) {
            slot->bytes.assign(start, n);
            slot->text = text;
        }
        appendText(row) = std::move(text);
        m_p = p + 1;
        return true;
    }

    // A text cell made in its place in the row, for the text to be moved in
    // (rather than copied into a variant made beside it).
    static QString& appendText(Row& row) {
        return *static_cast<QString*>(row.emplace_back(QMetaType::fromType<QString>()).data());
    }

    // Appends one cell to the row.
    bool cell(size_t column, FieldType type, Row& row) {
        skipSpace();
        if (m_p == m_end) return false;
        if (*m_p == '"' && (type == FieldType::Text || type == FieldType::Numeric) &&
            plainText(column, row))
            return true;
        return cell(type, row.emplace_back());
    }

    bool cell(FieldType type, QVariant& out) {
        const char c = *m_p;
        if (c == '"') {
            QString text;
            if (!string(text)) return false;
            switch (type) {
                case FieldType::Text:
                case FieldType::Numeric:
                    out = std::move(text);
                    return true;
                case FieldType::Timestamp: {
                    QDateTime dt = parseTimestamp(text);
                    if (!dt.isValid()) badCell("a timestamp");
                    out = std::move(dt);
                    return true;
                }
                case FieldType::Integer:
                case FieldType::Bytes:
                    // Not the common form: the general rule decides (and names the fault).
                    out = cellFromJson(QJsonValue(text), type);
                    return true;
            }
            return false;
        }
        if (c == 'n') {
            out = QVariant();
            return literal("null");
        }
        if (c == 't' || c == 'f') {
            const bool v = c == 't';
            if (!literal(v ? "true" : "false")) return false;
            out = cellFromJson(QJsonValue(v), type);
            return true;
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            const char* start = m_p;
            while (m_p != m_end && (std::isdigit(static_cast<unsigned char>(*m_p)) || *m_p == '-' ||
                                    *m_p == '+' || *m_p == '.' || *m_p == 'e' || *m_p == 'E'))
                ++m_p;
            qint64 i = 0;
            const auto r = std::from_chars(start, m_p, i);
            if (r.ec == std::errc() && r.ptr == m_p && (*start != '-' || m_p - start > 1) &&
                !(m_p - start > 1 && start[*start == '-' ? 1 : 0] == '0')) {
                if (type == FieldType::Integer) {
                    out = QVariant::fromValue<qint64>(i);
                } else {
                    out = cellFromJson(QJsonValue(i), type);
                }
                return true;
            }
            return false;  // fractions and exponents: the general parser's doubles
        }
        if (c == '{') {
            ++m_p;
            QString b64;
            if (!key("b64") || !string(b64) || !take('}')) return false;
            out = cellFromJson(QJsonObject{{QStringLiteral("b64"), b64}}, type);
            return true;
        }
        return false;
    }

    const char* m_p = nullptr;
    const char* m_end = nullptr;
    Phase m_phase = Phase::Head;
    size_t m_done = 0;     // bytes read into whole units
    size_t m_retryAt = 0;  // bytes to wait for before looking again
    QueryResult m_result;
    TextBlocks m_texts;
    std::vector<Repeats> m_repeats;
    size_t m_rowsRead = 0;
};

}  // namespace

struct AnswerStream::Reader : AnswerReader {};

AnswerStream::AnswerStream() : m_reader(std::make_unique<Reader>()) {}
AnswerStream::~AnswerStream() = default;

void AnswerStream::feed(const QByteArray& part) {
    if (part.isEmpty()) return;
    m_body.append(part);
    m_reader->advance(m_body.constData(), m_body.constData() + m_body.size(), false);
}

QueryResult AnswerStream::finish() {
    if (m_body.trimmed().isEmpty()) return queryResultFromJson(QJsonObject());
    m_reader->advance(m_body.constData(), m_body.constData() + m_body.size(), true);
    if (m_reader->done()) return m_reader->take();
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(m_body, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        throw ProtocolError(QStringLiteral("answer is not a JSON object"));
    const QJsonObject answer = doc.object();
    // A streamed answer that failed after its first rows.
    if (answer.contains(QLatin1String("error"))) {
        const QJsonObject e = answer.value(QLatin1String("error")).toObject();
        QString message = e.value(QLatin1String("message")).toString();
        const int status = e.value(QLatin1String("status")).toInt(500);
        if (message.isEmpty()) message = QStringLiteral("HTTP %1").arg(status);
        throw DatabaseError(message, e.value(QLatin1String("code")).toVariant().toString(),
                            e.value(QLatin1String("sqlstate")).toString(), status);
    }
    return queryResultFromJson(answer);
}

QueryResult queryResultFromBody(const QByteArray& body) {
    AnswerStream stream;
    stream.feed(body);
    return stream.finish();
}

}  // namespace pomini::remote

/*
 * Holds query rows in source order and shows them through a view, a list of source-row indexes
 * left after the filter and then ordered by the index fields. The current record is a position in
 * that view. rebuildView recomputes the view whenever the rows, filter or order change, and caches
 * per-column sort keys that both sorting and findNearest compare. Editing works on a buffer: edit
 * copies a row, append and insert start an empty one, post writes the buffer into the rows and
 * cancel drops it. Navigation, searching and reordering post any pending buffer first, and signals
 * tell views about resets, moves, row changes and state changes.
 */
#include "remote/dataset.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <algorithm>

#include "remote/display_format.h"

namespace pomini::remote {

namespace {

// Code-point order of two UTF-16 texts (UTF-16 unit order differs from it only
// where a surrogate pair meets a character from U+E000 up).
int compareCodePoints(QStringView a, QStringView b) {
    // Surrogates D800–DFFF are moved up by 0x2000 to F800–FFFF, and E000–FFFF down by 0x800 to
    // D800–F7FF, so characters above U+FFFF sort after all BMP characters. Example: high surrogate
    // D83D against U+E000 compares F83D with D800 and sorts after. When one text is a prefix of
    // the other, the shorter sorts first.
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x == y) continue;
        auto fix = [](char16_t u) -> char16_t {
            if (u < 0xD800) return u;
            return u >= 0xE000 ? static_cast<char16_t>(u - 0x800)
                               : static_cast<char16_t>(u + 0x2000);
        };
        return fix(x) < fix(y) ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

// Sort keys of one column, by source row, so that comparing is cheap.
struct KeyColumn {
    // Only the vectors that `type` uses are sized, and only by reserve. So `type` must be set
    // before reserve, and set() may only be called with a row below the reserved size.
    FieldType type = FieldType::Text;
    std::vector<char> isNull;
    std::vector<qint64> ints;    // Integer, Timestamp (ms)
    std::vector<double> approx;  // Numeric (exact compare on ties)
    std::vector<QString> texts;  // Text, Numeric
    std::vector<QByteArray> bytes;

    void reserve(size_t n) {
        isNull.resize(n);
        switch (type) {
            case FieldType::Integer:
            case FieldType::Timestamp:
                ints.resize(n);
                break;
            case FieldType::Numeric:
                approx.resize(n);
                texts.resize(n);
                break;
            case FieldType::Text:
                texts.resize(n);
                break;
            case FieldType::Bytes:
                bytes.resize(n);
                break;
        }
    }

    void set(size_t row, const QVariant& v) {
        // Null and invalid values both count as null. The typed slot keeps its default value and
        // is never read for a null row.
        isNull[row] = v.isNull() || !v.isValid();
        if (isNull[row]) return;
        switch (type) {
            case FieldType::Integer:
                ints[row] = v.toLongLong();
                break;
            case FieldType::Timestamp:
                ints[row] = v.toDateTime().toMSecsSinceEpoch();
                break;
            case FieldType::Numeric:
                texts[row] = v.toString();
                // Numeric keeps both the decimal text and its double. Doubles decide most
                // comparisons quickly, and compareDecimal settles the ties where two different
                // texts round to the same double, such as "0.1" and "0.10000000000000000001".
                approx[row] = texts[row].toDouble();
                break;
            case FieldType::Text:
                texts[row] = v.toString();
                break;
            case FieldType::Bytes:
                bytes[row] = v.toByteArray();
                break;
        }
    }

    // Compares the row's key with `probe` (row index into this column or into `other`).
    int compare(size_t a, const KeyColumn& other, size_t b, bool prefixProbe) const {
        // Nulls equal each other and sort before every value; with descending order they therefore
        // come last.
        if (isNull[a] || other.isNull[b]) {
            if (isNull[a] && other.isNull[b]) return 0;
            return isNull[a] ? -1 : 1;
        }
        switch (type) {
            case FieldType::Integer:
            case FieldType::Timestamp:
                return ints[a] < other.ints[b] ? -1 : (ints[a] > other.ints[b] ? 1 : 0);
            case FieldType::Numeric:
                if (approx[a] != other.approx[b]) return approx[a] < other.approx[b] ? -1 : 1;
                return compareDecimal(texts[a], other.texts[b]);
            case FieldType::Text: {
                // Only findNearest sets prefixProbe, and only for its last key field. A row text
                // beginning with the probe, such as "abcd" for probe "abc", then counts as equal.
                // The test is case-sensitive.
                if (prefixProbe && texts[a].startsWith(other.texts[b])) return 0;
                return compareCodePoints(texts[a], other.texts[b]);
            }
            case FieldType::Bytes: {
                const int c = bytes[a].compare(other.bytes[b]);
                return c < 0 ? -1 : (c > 0 ? 1 : 0);
            }
        }
        return 0;
    }
};

}  // namespace

// One KeyColumn per index field, each indexed by source row. rebuildView rebuilds it on every
// call.
struct SortKeys {
    std::vector<KeyColumn> columns;
};

// Reads the stored source row directly: it ignores the view and any edit buffer, which is what the
// filter needs while the view is being rebuilt.
QVariant RowRef::value(const QString& field) const {
    const int c = m_set.fieldIndex(field);
    if (c < 0) throw FieldNotFound(field);
    return m_set.sourceValue(m_sourceRow, c);
}

QString RowRef::asString(const QString& field) const {
    const int c = m_set.fieldIndex(field);
    if (c < 0) throw FieldNotFound(field);
    return DataSet::textOf(m_set.sourceValue(m_sourceRow, c), m_set.columns()[c].type);
}

DataSet::DataSet(QObject* parent) : QObject(parent) {}

DataSet::~DataSet() = default;

void DataSet::setResult(QueryResult result) {
    // Any pending edit is dropped, not posted. The current position is not reset; rebuildView
    // later clamps the old position into the new rows.
    m_buffer.clear();
    m_editSource = -1;
    m_columns = std::move(result.columns);
    m_rows = std::move(result.rows);
    setState(State::Browse);
    m_modified = false;
    // The order stays for the new rows, as far as the new columns have its
    // fields (a shared data set is reopened with other queries).
    QStringList kept;
    // Example: with order "name;age" and new columns that only have "age", the order becomes "age"
    // and no FieldNotFound is thrown.
    for (const QString& f : m_indexFields.split(';', Qt::SkipEmptyParts))
        if (fieldIndex(f.trimmed()) >= 0) kept << f.trimmed();
    setIndexFieldNames(kept.join(';'), m_descending);
}

// An empty set with the given columns, in Browse state and ready for append.
void DataSet::createDataSet(std::vector<Column> columns) { setResult({std::move(columns), {}}); }

void DataSet::close() {
    setState(State::Inactive);
    // m_filter, m_indexFields and m_descending survive close, so they apply again after the next
    // setResult.
    m_columns.clear();
    m_rows.clear();
    m_view.clear();
    m_indexColumns.clear();
    m_buffer.clear();
    m_editSource = -1;
    m_current = -1;
    m_bof = m_eof = true;
    m_modified = false;
    emit dataReset();
}

int DataSet::fieldIndex(const QString& name) const {
    // Matching ignores case. With duplicate names, the first column wins.
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

int DataSet::columnOrThrow(const QString& field) const {
    const int c = fieldIndex(field);
    if (c < 0) throw FieldNotFound(field);
    return c;
}

void DataSet::setState(State state) {
    if (m_state == state) return;
    m_state = state;
    emit stateChanged();
}

void DataSet::requireBrowse(const char* what) const {
    // Only a closed set is rejected; Edit and Insert pass.
    if (m_state == State::Inactive)
        throw std::logic_error(std::string("data set is closed: ") + what);
}

bool DataSet::setRecNo(int row) {
    // `row` is a 0-based position in the view. An out-of-range row returns false before any
    // pending edit is posted.
    if (row < 0 || row >= recordCount()) return false;
    if (m_state == State::Edit || m_state == State::Insert) post();
    m_bof = m_eof = false;
    setCurrent(row);
    return true;
}

void DataSet::first() {
    if (m_state == State::Edit || m_state == State::Insert) post();
    // On an empty view the current position is -1, and bof and eof are both true.
    setCurrent(m_view.empty() ? -1 : 0);
    m_bof = true;
    m_eof = m_view.empty();
}

void DataSet::last() {
    if (m_state == State::Edit || m_state == State::Insert) post();
    // On an empty view this sets position -1, the same as first().
    setCurrent(recordCount() - 1);
    m_eof = true;
    m_bof = m_view.empty();
}

void DataSet::next() {
    if (m_state == State::Edit || m_state == State::Insert) post();
    // At the last row, eof is set and the cursor does not move; prior() does the same at the first
    // row with bof.
    if (m_current + 1 >= recordCount()) {
        m_eof = true;
        return;
    }
    m_bof = false;
    setCurrent(m_current + 1);
}

void DataSet::prior() {
    if (m_state == State::Edit || m_state == State::Insert) post();
    if (m_current <= 0) {
        m_bof = true;
        return;
    }
    m_eof = false;
    setCurrent(m_current - 1);
}

void DataSet::setCurrent(int row) {
    // currentChanged is emitted only for a real move.
    if (row == m_current) return;
    m_current = row;
    emit currentChanged(row);
}

QVariant DataSet::value(const QString& field) const {
    if (m_state == State::Inactive) return {};
    const int c = columnOrThrow(field);
    // In Insert state the buffer is the new row, even though m_current still points at an existing
    // record.
    if (m_state == State::Edit || m_state == State::Insert) return m_buffer[c];
    if (m_current < 0) return {};
    return m_rows[m_view[m_current]][c];
}

QString DataSet::textOf(const QVariant& value, FieldType type) {
    if (value.isNull() || !value.isValid()) return {};
    switch (type) {
        case FieldType::Timestamp:
            return formatTimestamp(value.toDateTime());
        case FieldType::Bytes:
            // Byte columns always give empty text.
            return {};
        case FieldType::Integer:
            return QString::number(value.toLongLong());
        default:
            return value.toString();
    }
}

QString DataSet::asString(const QString& field) const {
    if (m_state == State::Inactive) return {};
    return textOf(value(field), m_columns[columnOrThrow(field)].type);
}

qint64 DataSet::asInteger(const QString& field) const {
    const QVariant v = value(field);
    if (v.isNull() || !v.isValid()) return 0;
    // Numeric values are held as decimal text. Examples: "12.75" fails toLongLong and gives 12
    // from the text before the point; "-0.5" gives 0; "1e3" has no point and gives 0.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        bool ok = false;
        const qint64 i = s.toLongLong(&ok);
        if (ok) return i;
        // Exact decimal text: the whole part.
        const qsizetype point = s.indexOf('.');
        return point >= 0 ? s.left(point).toLongLong() : 0;
    }
    return v.toLongLong();
}

bool DataSet::isNull(const QString& field) const {
    const QVariant v = value(field);
    return v.isNull() || !v.isValid();
}

QVariant DataSet::valueAt(int row, int column) const {
    if (row < 0 || row >= recordCount() || column < 0 ||
        column >= static_cast<int>(m_columns.size()))
        return {};
    // In Edit state the current row shows the buffer. A row being inserted is not yet in m_rows,
    // so it appears at no position.
    if (row == m_current && (m_state == State::Edit)) return m_buffer[column];
    return m_rows[m_view[row]][column];
}

void DataSet::setIndexFieldNames(const QString& fields, bool descending) {
    if (m_state == State::Edit || m_state == State::Insert) post();
    // The whole list is stored even when fields are skipped on a closed set, so setResult can try
    // them again against the next columns.
    m_indexFields = fields;
    m_descending = descending;
    m_indexColumns.clear();
    for (const QString& f : fields.split(';', Qt::SkipEmptyParts)) {
        const int c = fieldIndex(f.trimmed());
        // An open set must have the fields; a closed one keeps the list for later.
        if (c < 0) {
            if (m_state != State::Inactive) throw FieldNotFound(f.trimmed());
            continue;
        }
        m_indexColumns.push_back(c);
    }
    // Remembers the source row under the cursor, so the cursor follows the same record after
    // re-sorting.
    const int keep = m_current >= 0 && m_current < recordCount() ? m_view[m_current] : -1;
    rebuildView(keep);
}

void DataSet::setFilter(Filter filter) {
    if (m_state == State::Edit || m_state == State::Insert) post();
    m_filter = std::move(filter);
    // When the remembered row is filtered out, rebuildView falls back to the old position,
    // clamped.
    const int keep = m_current >= 0 && m_current < recordCount() ? m_view[m_current] : -1;
    rebuildView(keep);
}

namespace {

// Keys cover every source row, including rows the filter drops, so they can be indexed by source
// row directly.
KeyColumn buildKeys(const std::vector<Row>& rows, int column, FieldType type) {
    KeyColumn k;
    k.type = type;
    k.reserve(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) k.set(r, rows[r][column]);
    return k;
}

}  // namespace

void DataSet::rebuildView(int keepSourceRow) {
    const int oldPos = m_current;
    m_view.clear();
    if (m_state != State::Inactive) {
        m_view.reserve(m_rows.size());
        for (int r = 0; r < static_cast<int>(m_rows.size()); ++r)
            if (!m_filter || m_filter(RowRef(*this, r))) m_view.push_back(r);
        // The keys are dropped even when there is no order, so findNearest refuses to search.
        m_keys.reset();
        if (!m_indexColumns.empty()) {
            m_keys = std::make_unique<SortKeys>();
            std::vector<KeyColumn>& keys = m_keys->columns;
            for (int c : m_indexColumns) keys.push_back(buildKeys(m_rows, c, m_columns[c].type));
            const bool desc = m_descending;
            // Descending flips every field's comparison, nulls included. stable_sort keeps source
            // order among equal keys.
            auto before = [&](int a, int b) {
                for (const KeyColumn& k : keys) {
                    const int c = k.compare(a, k, b, false);
                    if (c != 0) return desc ? c > 0 : c < 0;
                }
                return false;
            };
            // Rows a query already sent in this order (its "order by") stay as
            // they are: one pass to see it instead of a sort.
            if (!std::is_sorted(m_view.begin(), m_view.end(), before))
                std::stable_sort(m_view.begin(), m_view.end(), before);
        }
    }
    int pos = -1;
    if (keepSourceRow >= 0) {
        const auto it = std::find(m_view.begin(), m_view.end(), keepSourceRow);
        if (it != m_view.end()) pos = static_cast<int>(it - m_view.begin());
    }
    // Example: the cursor was at position 5, its row is gone, and the view has 3 rows; the cursor
    // lands on position 2. An empty view gives -1.
    if (pos < 0 && !m_view.empty()) pos = std::clamp(oldPos < 0 ? 0 : oldPos, 0, recordCount() - 1);
    m_current = pos;
    m_bof = pos <= 0;
    m_eof = m_view.empty();
    // Both signals are emitted on every rebuild, even when the position has not changed.
    emit dataReset();
    emit currentChanged(m_current);
}

QVariant DataSet::coerce(const QVariant& value, FieldType type) const {
    if (!value.isValid() || value.isNull()) return {};
    const bool isText = value.typeId() == QMetaType::QString;
    // Empty text becomes null for every type except Text.
    if (isText && value.toString().isEmpty() && type != FieldType::Text) return {};
    switch (type) {
        case FieldType::Text:
            if (value.typeId() == QMetaType::QDateTime) return formatTimestamp(value.toDateTime());
            return value.toString();
        case FieldType::Integer: {
            bool ok = false;
            const qint64 v =
                isText ? value.toString().trimmed().toLongLong(&ok) : value.toLongLong(&ok);
            if (!ok)
                throw std::invalid_argument("not an integer: " + value.toString().toStdString());
            return QVariant::fromValue<qint64>(v);
        }
        case FieldType::Numeric: {
            QString s = value.typeId() == QMetaType::Double
                            ? QString::number(value.toDouble(), 'g', 17)
                            : value.toString().trimmed();
            if (!isDecimalText(s))
                throw std::invalid_argument("not a number: " + value.toString().toStdString());
            return s;
        }
        case FieldType::Timestamp: {
            if (value.typeId() == QMetaType::QDateTime) return value;
            const QDateTime dt = parseTimestamp(value.toString());
            if (!dt.isValid())
                throw std::invalid_argument("not a timestamp: " + value.toString().toStdString());
            return dt;
        }
        case FieldType::Bytes:
            return value.toByteArray();
    }
    return value;
}

bool DataSet::findNearest(const QVariantList& keyValues) {
    if (m_state == State::Inactive || m_view.empty() || m_indexColumns.empty()) return false;
    if (m_state == State::Edit || m_state == State::Insert) post();
    if (!m_keys) return false;
    // Only the first n index fields are probed. Example: order "name;age" with keyValues ["abc"]
    // gives n = 1 and a prefix match on name.
    const size_t n = std::min<size_t>(keyValues.size(), m_indexColumns.size());
    const std::vector<KeyColumn>& rowKeys = m_keys->columns;
    std::vector<KeyColumn> probe;
    for (size_t i = 0; i < n; ++i) {
        const int c = m_indexColumns[i];
        KeyColumn p;
        p.type = m_columns[c].type;
        p.reserve(1);
        p.set(0, coerce(keyValues[static_cast<qsizetype>(i)], p.type));
        probe.push_back(std::move(p));
    }
    const bool desc = m_descending;
    // First row not before the probe; in the last given field a text that
    // starts with the probe text counts as equal, so the first such row is found.
    const auto it = std::partition_point(m_view.begin(), m_view.end(), [&](int r) {
        for (size_t i = 0; i < n; ++i) {
            const int c = rowKeys[i].compare(r, probe[i], 0, i + 1 == n);
            if (c != 0) return desc ? c > 0 : c < 0;
        }
        return false;
    });
    int pos = static_cast<int>(it - m_view.begin());
    // When every row sorts before the probe, pos equals recordCount(), and the cursor goes to the
    // last row. True is returned even without an equal key.
    if (pos >= recordCount()) pos = recordCount() - 1;
    m_bof = m_eof = false;
    setCurrent(pos);
    return true;
}

bool DataSet::locate(const QString& fields, const QVariantList& values, bool partial,
                     bool ignoreCase) {
    if (m_state == State::Inactive) return false;
    if (m_state == State::Edit || m_state == State::Insert) post();
    const QStringList names = fields.split(';', Qt::SkipEmptyParts);
    std::vector<int> cols;
    std::vector<QVariant> wanted;
    // Field names and values are paired up to the shorter list. Each value is coerced to its
    // column type, so bad input throws before the scan begins.
    for (qsizetype i = 0; i < names.size() && i < values.size(); ++i) {
        const int c = columnOrThrow(names[i].trimmed());
        cols.push_back(c);
        wanted.push_back(coerce(values[i], m_columns[c].type));
    }
    const Qt::CaseSensitivity cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // A linear scan in view order; the first match wins. With no match, the cursor stays where it
    // was.
    for (int row = 0; row < recordCount(); ++row) {
        const Row& r = m_rows[m_view[row]];
        bool match = true;
        for (size_t i = 0; i < cols.size() && match; ++i) {
            const QVariant& have = r[cols[i]];
            const FieldType type = m_columns[cols[i]].type;
            // A null matches only a null.
            if (wanted[i].isNull() || have.isNull()) {
                match = wanted[i].isNull() == have.isNull();
            } else if (type == FieldType::Text) {
                const QString h = have.toString();
                const QString w = wanted[i].toString();
                match = partial ? h.startsWith(w, cs) : h.compare(w, cs) == 0;
            } else if (type == FieldType::Numeric) {
                // Numeric values are compared with compareDecimal rather than as text. Other types
                // compare as coerced QVariant values.
                match = compareDecimal(have.toString(), wanted[i].toString()) == 0;
            } else {
                match = have == wanted[i];
            }
        }
        if (match) {
            m_bof = m_eof = false;
            setCurrent(row);
            return true;
        }
    }
    return false;
}

void DataSet::edit() {
    requireBrowse("edit");
    if (m_state == State::Edit || m_state == State::Insert) return;
    // On an empty view, edit starts an append instead.
    if (m_view.empty()) {
        append();
        return;
    }
    m_editSource = m_view[m_current];
    m_buffer = m_rows[m_editSource];
    m_modified = false;
    setState(State::Edit);
}

void DataSet::append() {
    requireBrowse("append");
    if (m_state == State::Edit || m_state == State::Insert) post();
    m_buffer.assign(m_columns.size(), QVariant());
    // append places the new row at the end of the source rows. insert places it before the current
    // record's source row. Its place in the view still depends on the order.
    m_insertAt = static_cast<int>(m_rows.size());
    m_editSource = -1;
    m_modified = false;
    setState(State::Insert);
}

void DataSet::insert() {
    requireBrowse("insert");
    if (m_state == State::Edit || m_state == State::Insert) post();
    m_buffer.assign(m_columns.size(), QVariant());
    m_insertAt = m_current >= 0 ? m_view[m_current] : static_cast<int>(m_rows.size());
    m_editSource = -1;
    m_modified = false;
    setState(State::Insert);
}

void DataSet::setValue(const QString& field, const QVariant& value) {
    if (m_state != State::Edit && m_state != State::Insert)
        throw std::logic_error("data set is not in edit or insert state");
    const int c = columnOrThrow(field);
    const QVariant v = coerce(value, m_columns[c].type);
    // The null test separates a null from a value that compares equal to it, such as empty text or
    // 0. m_modified is set only on a real change.
    if (m_buffer[c] != v || m_buffer[c].isNull() != v.isNull()) {
        m_buffer[c] = v;
        m_modified = true;
    }
}

void DataSet::post() {
    if (m_state == State::Edit) {
        const int source = m_editSource;
        // With no order and no filter, the row keeps its position and only rowChanged is needed.
        // Otherwise rebuildView moves the cursor to wherever the edited row lands.
        const bool inPlace = m_indexColumns.empty() && !m_filter;
        m_rows[source] = std::move(m_buffer);
        m_buffer.clear();
        m_editSource = -1;
        setState(State::Browse);
        m_modified = false;
        if (inPlace)
            emit rowChanged(m_current);
        else
            rebuildView(source);
    } else if (m_state == State::Insert) {
        // Inserting shifts every later source index by one. rebuildView(at) then puts the cursor
        // on the new row, if the filter keeps it.
        const int at = std::clamp(m_insertAt, 0, static_cast<int>(m_rows.size()));
        m_rows.insert(m_rows.begin() + at, std::move(m_buffer));
        m_buffer.clear();
        setState(State::Browse);
        m_modified = false;
        rebuildView(at);
    }
}

void DataSet::cancel() {
    if (m_state != State::Edit && m_state != State::Insert) return;
    const bool wasEdit = m_state == State::Edit;
    m_buffer.clear();
    m_editSource = -1;
    setState(State::Browse);
    m_modified = false;
    // Cancelling an edit emits rowChanged so views drop the buffered values. Cancelling an insert
    // changes only the state.
    if (wasEdit) emit rowChanged(m_current);
}

void DataSet::deleteRecord() {
    requireBrowse("delete");
    // During an insert, deleting only discards the new row. During an edit, the edit is discarded
    // first and the record is then deleted.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_state == State::Edit) cancel();
    if (m_current < 0) return;
    const int pos = m_current;
    m_rows.erase(m_rows.begin() + m_view[pos]);
    m_current = pos;
    // The cursor keeps its position, clamped by rebuildView. Example: deleting the last of 3
    // records at position 2 leaves the cursor at position 1.
    rebuildView(-1);
}

}  // namespace pomini::remote

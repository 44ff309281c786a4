#pragma once
// The client data set every screen uses: the rows of one query held locally,
// with a current row, a local order, nearest-match search, a local filter and
// an edit buffer.  Nothing here writes to the server; screens save through
// explicit commands.
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "remote/wire.h"

namespace pomini::remote {

class DataSet;
struct SortKeys;

// Raised when an open data set is asked for a field it does not have.
class FieldNotFound : public std::out_of_range {
public:
    explicit FieldNotFound(const QString& field)
        : std::out_of_range(("field not found: " + field).toStdString()) {}
};

// A row seen by a filter.
class RowRef {
public:
    RowRef(const DataSet& set, int sourceRow) : m_set(set), m_sourceRow(sourceRow) {}
    QVariant value(const QString& field) const;
    QString asString(const QString& field) const;

private:
    const DataSet& m_set;
    int m_sourceRow;
};

class DataSet : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    using Filter = std::function<bool(const RowRef&)>;

    explicit DataSet(QObject* parent = nullptr);
    ~DataSet() override;

    // Opens with the rows of a query (closing what was open; order and filter
    // stay and are applied to the new rows).  The current row is the first.
    void setResult(QueryResult result);
    // Opens an empty set with the given columns (a purely local list).
    void createDataSet(std::vector<Column> columns);
    void close();
    bool active() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    // Provider and command text of the last open, kept for the diagnostic log.
    QString providerName;
    QString commandText;

    const std::vector<Column>& columns() const { return m_columns; }
    // Index of a column by name, ignoring case; -1 when there is none.
    int fieldIndex(const QString& name) const;

    // Rows that pass the filter, in the current order.
    int recordCount() const { return static_cast<int>(m_view.size()); }
    bool isEmpty() const { return m_view.empty(); }
    // Position of the current row among them (0-based), -1 when there is none.
    int recNo() const { return m_current; }
    bool setRecNo(int row);
    void first();
    void last();
    void next();
    void prior();
    // True after moving before the first / past the last row, and when empty.
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }

    // Fields of the current row (of the edit buffer while editing).  A closed or
    // empty set gives null; an open set without the field raises FieldNotFound.
    QVariant value(const QString& field) const;
    QString asString(const QString& field) const;
    qint64 asInteger(const QString& field) const;
    bool isNull(const QString& field) const;
    // Any visible row, by position and column index (for the table model).
    QVariant valueAt(int row, int column) const;
    // Text form of a value of the given type (numbers as digits, timestamps as
    // "yyyy-MM-dd hh:mm:ss", bytes empty).
    static QString textOf(const QVariant& value, FieldType type);

    // Local order by a ";"-separated list of fields ("lname;pliwdjuno"); empty
    // means the order the rows came in.  Equal keys keep their earlier order;
    // nulls come first; text compares by code point.  The current row stays.
    void setIndexFieldNames(const QString& fields, bool descending = false);
    const QString& indexFieldNames() const { return m_indexFields; }

    // Incremental search on the order: moves to the first row whose key is at
    // or after the given values (a text value matches as a prefix would), or to
    // the last row when every key is smaller.  Values cover the first index
    // fields.  False only when the set is empty or not ordered.
    bool findNearest(const QVariantList& keyValues);
    // First row whose fields equal the values; `partial` compares text as a
    // prefix, `ignoreCase` without regard to case.  Moves there and returns true.
    bool locate(const QString& fields, const QVariantList& values, bool partial = false,
                bool ignoreCase = false);

    void setFilter(Filter filter);
    void clearFilter() { setFilter(nullptr); }
    bool filtered() const { return static_cast<bool>(m_filter); }

    // Edit buffer.  edit() copies the current row; append()/insert() start an
    // empty one; setValue() changes the buffer only; post() stores it in the
    // local rows (re-placed by order and filter), cancel() drops it.
    void edit();
    void append();
    void insert();
    void setValue(const QString& field, const QVariant& value);
    void post();
    void cancel();
    // Removes the current row from the local rows.
    void deleteRecord();
    // True when the buffer differs from the row it was copied from.
    bool modified() const { return m_modified; }

    // Raw access for the filter and the model.
    const QVariant& sourceValue(int sourceRow, int column) const {
        return m_rows[sourceRow][column];
    }
    int sourceRowAt(int row) const { return m_view[row]; }

signals:
    // Rows, columns, order or filter changed: views reload.
    void dataReset();
    // The values of one visible row changed in place.
    void rowChanged(int row);
    void currentChanged(int row);
    // Opened, closed, or an edit or a new row started or ended.
    void stateChanged();

private:
    void setState(State state);
    void rebuildView(int keepSourceRow);
    void setCurrent(int row);
    int columnOrThrow(const QString& field) const;
    void requireBrowse(const char* what) const;
    QVariant coerce(const QVariant& value, FieldType type) const;

    State m_state = State::Inactive;
    std::vector<Column> m_columns;
    std::vector<Row> m_rows;
    std::vector<int> m_view;
    int m_current = -1;
    bool m_bof = true;
    bool m_eof = true;
    QString m_indexFields;
    std::vector<int> m_indexColumns;
    // Keys of the order fields by source row, kept for the nearest-match search.
    std::unique_ptr<SortKeys> m_keys;
    bool m_descending = false;
    Filter m_filter;
    Row m_buffer;
    int m_editSource = -1;
    int m_insertAt = -1;
    bool m_modified = false;
};

}  // namespace pomini::remote

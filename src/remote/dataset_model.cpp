/*
 * Shows a DataSet to Qt views as a flat table whose columns are either every field of the set or a
 * list of ColumnSpecs bound to set columns by name. rebind() resolves each spec to a set column
 * index, with -1 when the set lacks the field, and is rerun inside a model reset whenever the set
 * emits dataReset or columns are added or cleared. Cell text passes through DataSet::textOf, then
 * the spec's number or date format, then its display mask. Edits go through the set's edit buffer,
 * and sorting is handed to the set's local order.
 */
#include "remote/dataset_model.h"

#include <QDateTime>
#include <QFont>
#include <QSize>

#include "remote/display_format.h"

namespace pomini::remote {

DataSetModel::DataSetModel(DataSet* set, QObject* parent)
    : QAbstractTableModel(parent), m_set(set) {
    // A new result can bring different columns, so field indexes are resolved again under the
    // reset rather than reused.
    connect(set, &DataSet::dataReset, this, [this] {
        beginResetModel();
        rebind();
        endResetModel();
    });
    connect(set, &DataSet::rowChanged, this, [this](int row) {
        // Rows outside the visible range are ignored; a valid row is repainted across every bound
        // column.
        if (row < 0 || row >= rowCount()) return;
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    // No view can be attached yet, so the first binding needs no reset.
    rebind();
}

void DataSetModel::addColumn(ColumnSpec spec) {
    beginResetModel();
    m_specs.push_back(std::move(spec));
    rebind();
    endResetModel();
}

void DataSetModel::clearColumns() {
    beginResetModel();
    m_specs.clear();
    rebind();
    endResetModel();
}

void DataSetModel::rebind() {
    m_bound.clear();
    if (!m_set) return;
    // Default columns come from a plain ColumnSpec, so they are bound by position, titled by field
    // name and read-only.
    if (m_specs.empty()) {
        for (size_t i = 0; i < m_set->columns().size(); ++i) {
            ColumnSpec spec;
            spec.field = m_set->columns()[i].name;
            spec.title = spec.field;
            m_bound.push_back({spec, static_cast<int>(i)});
        }
        return;
    }
    // A spec naming a field the set lacks binds to -1: its cells are blank, not editable and not
    // sortable.
    for (const ColumnSpec& spec : m_specs) m_bound.push_back({spec, m_set->fieldIndex(spec.field)});
}

const DataSetModel::Bound* DataSetModel::bound(int column) const {
    if (column < 0 || column >= static_cast<int>(m_bound.size())) return nullptr;
    return &m_bound[column];
}

int DataSetModel::columnOf(const QString& field) const {
    for (size_t i = 0; i < m_bound.size(); ++i)
        if (m_bound[i].spec.field.compare(field, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
    // m_set is a QPointer, so a deleted set reads as null and the table shows no rows.
    if (parent.isValid() || !m_set) return 0;
    return m_set->recordCount();
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return static_cast<int>(m_bound.size());
}

QString DataSetModel::displayText(int row, int column) const {
    const Bound* b = bound(column);
    if (!b || b->setColumn < 0 || !m_set) return {};
    const QVariant v = m_set->valueAt(row, b->setColumn);
    // Null cells stay blank, so neither format nor mask can invent text for them.
    if (v.isNull() || !v.isValid()) return {};
    const FieldType type = m_set->columns()[b->setColumn].type;
    QString text;
    // Timestamps use formatDateTime's letters (for example "yyyy-mm-dd") instead of textOf.
    if (type == FieldType::Timestamp) {
        text = formatDateTime(v.toDateTime(), b->spec.displayFormat);
    } else {
        text = DataSet::textOf(v, type);
        // Text columns are number-formatted only when they parse as decimals. For example,
        // "1234.5" with "#,##0.00" becomes "1,234.50".
        if (!b->spec.displayFormat.isEmpty() &&
            (type == FieldType::Integer || type == FieldType::Numeric ||
             (type == FieldType::Text && isDecimalText(text))))
            text = formatNumber(text, b->spec.displayFormat);
    }
    // The mask runs last, over the already formatted text.
    if (!b->spec.displayMask.isEmpty()) text = applyDisplayMask(text, b->spec.displayMask);
    return text;
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !m_set) return {};
    const Bound* b = bound(index.column());
    if (!b) return {};
    switch (role) {
        case Qt::DisplayRole:
            return displayText(index.row(), index.column());
        case Qt::EditRole:
        case RawValueRole:
            // EditRole and RawValueRole both give the unformatted value; an unbound column gives
            // null.
            return b->setColumn < 0 ? QVariant() : m_set->valueAt(index.row(), b->setColumn);
        case Qt::TextAlignmentRole:
            // As an int: views and exporters read the role with toInt().
            return static_cast<int>(b->spec.alignment);
        case Qt::FontRole:
            if (b->spec.bold) {
                QFont bold;
                bold.setBold(true);
                return bold;
            }
            return {};
        default:
            return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    const Bound* b = bound(section);
    if (!b) return {};
    switch (role) {
        case Qt::DisplayRole:
            return b->spec.title;
        case Qt::SizeHintRole:
            // A header view takes this size as it is: a zero height hides the titles.
            return QSize(b->spec.width, kHeaderHeight);
        case Qt::TextAlignmentRole:
            return static_cast<int>(Qt::AlignCenter);
        default:
            return {};
    }
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const Bound* b = bound(index.column());
    // ColumnSpec::readOnly defaults to true, so a column is editable only when its spec clears it
    // and its field exists.
    if (b && !b->spec.readOnly && b->setColumn >= 0) f |= Qt::ItemIsEditable;
    return f;
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || !m_set) return false;
    const Bound* b = bound(index.column());
    if (!b || b->spec.readOnly || b->setColumn < 0) return false;
    // edit() copies the current row, so the set's current row is first moved to the edited one. A
    // row that cannot be reached rejects the edit.
    if (!m_set->setRecNo(index.row())) return false;
    const QString field = b->spec.field;
    try {
        // post() re-places the row by order and filter, so after an edit it can move or drop out
        // of view.
        m_set->edit();
        m_set->setValue(field, value);
        m_set->post();
    } catch (const std::exception&) {
        // A value that does not fit the column leaves the row as it was.
        m_set->cancel();
        return false;
    }
    return true;
}

void DataSetModel::sort(int column, Qt::SortOrder order) {
    const Bound* b = bound(column);
    if (!b || b->setColumn < 0 || !m_set) return;
    // Only one column orders at a time, replacing any earlier field list. Views reload through the
    // set's dataReset.
    m_set->setIndexFieldNames(b->spec.field, order == Qt::DescendingOrder);
}

}  // namespace pomini::remote

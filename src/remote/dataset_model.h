#pragma once
// A Qt table model over a DataSet, with per-column title, width, alignment,
// display format and display mask.
#include <QAbstractTableModel>
#include <QPointer>
#include <vector>

#include "remote/dataset.h"

namespace pomini::remote {

struct ColumnSpec {
    QString field{};
    QString title{};
    int width = 64;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QString displayFormat{};  // numbers: "###,###,###,##0"; timestamps: "yyyy-mm-dd"
    QString displayMask{};    // "999999-9******", "9999-99-99"
    bool readOnly = true;
    bool bold = false;  // the column that names the row (an ID, a name)
};

class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The raw value of a cell (EditRole gives the same).
    static constexpr int RawValueRole = Qt::UserRole + 1;
    // Height of the grid title row.
    static constexpr int kHeaderHeight = 24;

    explicit DataSetModel(DataSet* set, QObject* parent = nullptr);

    DataSet* dataSet() const { return m_set; }
    // Without columns the model shows every field of the set by its name.
    void addColumn(ColumnSpec spec);
    void clearColumns();
    const std::vector<ColumnSpec>& columnSpecs() const { return m_specs; }
    int columnOf(const QString& field) const;

    // The text a cell shows.
    QString displayText(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Edits go through the set's edit buffer and are posted locally.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Orders the set by the column's field.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    struct Bound {
        ColumnSpec spec;
        int setColumn = -1;
    };
    void rebind();
    const Bound* bound(int column) const;

    QPointer<DataSet> m_set;
    std::vector<ColumnSpec> m_specs;
    std::vector<Bound> m_bound;
};

}  // namespace pomini::remote

#pragma once
// The grid of the monthly attendance sheet: one row per worker, and per day a
// cell of two lines, the arrival over the departure, on the day's tint.  A
// time corrected by hand is coloured (arrival blue, departure red).  The day
// header is painted by the grid itself, so its tints and colours hold under
// any application style.
#include <QHeaderView>
#include <QStyledItemDelegate>

#include "monthly/month_sheet_rules.h"
#include "remote/dataset_model.h"

namespace pomini::monthly {

// Columns before the first day.
inline constexpr int kSheetDayColumn0 = 4;

class MonthSheetModel : public remote::DataSetModel {
    Q_OBJECT
public:
    enum Role {
        ArrivalRole = Qt::UserRole + 10,
        DepartureRole,
        ArrivalColorRole,
        DepartureColorRole
    };

    explicit MonthSheetModel(remote::DataSet* set, QObject* parent = nullptr);

    void setDayHeads(const DayHeads& heads);
    const DayHeads& dayHeads() const { return m_heads; }
    // Day 1…31 of a column, 0 for the worker's columns.
    static int dayOf(int column);

    // The day's two lines of the row; empty past the month's end.
    QString arrival(int row, int day) const;
    QString departure(int row, int day) const;
    QColor arrivalColor(int row, int day) const;
    QColor departureColor(int row, int day) const;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QString text(int row, const QString& field) const;

    DayHeads m_heads;
};

// Paints a day cell: its tint, then the arrival and the departure line.
class MonthSheetDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

// The title row: each day's caption centred on one line in its colours.
class MonthSheetHeader : public QHeaderView {
public:
    explicit MonthSheetHeader(QWidget* parent = nullptr);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

}  // namespace pomini::monthly

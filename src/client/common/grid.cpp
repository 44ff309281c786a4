/*
 * Builds grid columns on the DataSetModel shown by a QTableView. Both public adders go through
 * addColumn, which appends a ColumnSpec, reapplies every column width, installs a colour delegate
 * for the new column and restyles the header. pAddColumnToGridAdv also sets the cell alignment
 * and, for a fixed column, a default colour and a locked width. A grid without a DataSetModel gets
 * no column.
 */
#include "common/grid.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>

#include "remote/dataset_model.h"

namespace pomini::ui {
namespace {

// Paints one column's background colour under the normal cell drawing.
class ColumnColorDelegate : public QStyledItemDelegate {
public:
    ColumnColorDelegate(QColor color, QObject* parent)
        : QStyledItemDelegate(parent), m_color(std::move(color)) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Selected cells skip the fill so the selection highlight stays visible.
        if (!(option.state & QStyle::State_Selected)) painter->fillRect(option.rect, m_color);
        QStyledItemDelegate::paint(painter, option, index);
    }

private:
    QColor m_color;
};

void applyTitleStyle(QTableView* grid, const GridTitleStyle& style) {
    QHeaderView* header = grid->horizontalHeader();
    // Header height is the font height plus 10 pixels.
    header->setMinimumHeight(grid->fontMetrics().height() + 10);
    header->setDefaultAlignment(style.alignment);
    QFont font = header->font();
    font.setWeight(style.weight);
    header->setFont(font);
    // QColor::name gives "#rrggbb"; with no valid colour only the text colour is set and the
    // platform keeps its header look.
    QString css = QStringLiteral("QHeaderView::section { color: %1;").arg(style.fontColor.name());
    if (style.color.isValid()) {
        css += QStringLiteral(" background-color: %1; border: 1px solid #a0a0a0; padding: 2px;")
                   .arg(style.color.name());
    }
    css += QStringLiteral(" }");
    header->setStyleSheet(css);
}

int addColumn(QTableView* grid, const QString& field, int width, Qt::Alignment alignment,
              bool clearFirst, const GridTitleStyle& titleStyle, const QString& title,
              const QColor& columnColor) {
    remote::DataSetModel* model = gridModel(grid);
    // −1 tells pAddColumnToGridAdv to skip the fixed-column step.
    if (!model) return -1;
    if (clearFirst) {
        // Delegates are tied to column indexes, so without this the colours of old columns would
        // stay on the new columns at the same index.
        for (int c = 0; c < model->columnCount(); ++c) grid->setItemDelegateForColumn(c, nullptr);
        model->clearColumns();
    }
    remote::ColumnSpec spec;
    spec.field = field;
    spec.title = title;
    spec.width = width;
    spec.alignment = alignment;
    model->addColumn(spec);
    // The new column is the last one: the third column added gets index 2.
    const int column = static_cast<int>(model->columnSpecs().size()) - 1;
    // Adding a column resets the model, and with it the header's section sizes.
    for (int c = 0; c <= column; ++c) grid->setColumnWidth(c, model->columnSpecs()[c].width);
    if (columnColor.isValid()) {
        grid->setItemDelegateForColumn(column, new ColumnColorDelegate(columnColor, grid));
    }
    applyTitleStyle(grid, titleStyle);
    return column;
}

}  // namespace

void pInitGrid(QTableView* grid) {
    if (!grid) return;
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows are the font height plus 8 pixels.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 8);
    grid->horizontalHeader()->setMinimumHeight(grid->fontMetrics().height() + 10);
}

remote::DataSetModel* gridModel(QTableView* grid) {
    return grid ? qobject_cast<remote::DataSetModel*>(grid->model()) : nullptr;
}

void pAddColumnToGrid(QTableView* grid, const QString& field, int width, bool clearFirst,
                      const GridTitleStyle& titleStyle, const QString& title,
                      const QColor& columnColor) {
    addColumn(grid, field, width, Qt::AlignLeft | Qt::AlignVCenter, clearFirst, titleStyle, title,
              columnColor);
}

void pAddColumnToGridAdv(QTableView* grid, const QString& field, int width,
                         Qt::Alignment cellAlignment, bool fixed, bool clearFirst,
                         const GridTitleStyle& titleStyle, const QString& title,
                         const QColor& columnColor) {
    const QColor color =
        fixed && !columnColor.isValid() ? grid->palette().color(QPalette::Button) : columnColor;
    const int column =
        addColumn(grid, field, width, cellAlignment, clearFirst, titleStyle, title, color);
    if (column >= 0 && fixed) {
        // Only the new column's width is locked; the others stay resizable.
        grid->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Fixed);
    }
}

}  // namespace pomini::ui

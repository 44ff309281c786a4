#pragma once
// Grid columns over the remote table model, and the shared grid look.
#include <QColor>
#include <QFont>
#include <QString>

class QTableView;

namespace pomini::remote {
class DataSetModel;
}

namespace pomini::ui {

struct GridTitleStyle {
    QColor fontColor = Qt::black;
    QColor color;  // invalid: the platform's header colour
    QFont::Weight weight = QFont::Normal;
    Qt::Alignment alignment = Qt::AlignCenter;
};

// The common grid look: whole-row selection, row height, and a title row
// tall enough for its text (the table model's size hint gives no height).
void pInitGrid(QTableView* grid);

// The data grid's model (a DataSetModel), or null.
remote::DataSetModel* gridModel(QTableView* grid);

// Appends a column for `field` to the grid (clearing the columns first when
// asked): its title, width, title style and background colour (an invalid
// colour keeps the grid's own).
void pAddColumnToGrid(QTableView* grid, const QString& field, int width, bool clearFirst,
                      const GridTitleStyle& titleStyle, const QString& title,
                      const QColor& columnColor = QColor());

// The same for the advanced grid: also the cell alignment and whether the
// column is fixed (cannot be moved or resized, painted like a title).
void pAddColumnToGridAdv(QTableView* grid, const QString& field, int width,
                         Qt::Alignment cellAlignment, bool fixed, bool clearFirst,
                         const GridTitleStyle& titleStyle, const QString& title,
                         const QColor& columnColor = QColor());

}  // namespace pomini::ui

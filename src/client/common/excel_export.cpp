/*
 * Exports a table view to an .xlsx workbook through XlsxWorkbook and XlsxSheet. fbExportGrid
 * collects the visible columns in on-screen order, writes a bold centred title row with widths
 * converted from pixels, then one sheet row per model row, choosing per cell between a number and
 * the shown text. IniAdvGridExcelIo fills a GridExcelIo before an export. fsSaveGridExcel chains
 * the path (fsExcelPath), the question and folder creation (fbAskExcelSave), the export and the
 * closing message. Cells become numbers only in dataset-backed columns of integer or numeric type
 * without a display mask.
 */
#include "common/excel_export.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableView>

#include "common/file_names.h"
#include "common/msgbox.h"
#include "common/xlsx_sheet.h"
#include "remote/dataset.h"
#include "remote/dataset_model.h"

namespace pomini::ui {
namespace {

// Follows the view column through the model's column specs to the dataset field. A missing model,
// dataset, spec or field means text (false); for example, column 5 with only 4 specs gives false.
bool isNumberType(const remote::DataSetModel* model, int column) {
    if (!model || !model->dataSet()) return false;
    const auto& specs = model->columnSpecs();
    if (column >= static_cast<int>(specs.size())) return false;
    const int setColumn = model->dataSet()->fieldIndex(specs[column].field);
    if (setColumn < 0) return false;
    const auto type = model->dataSet()->columns()[setColumn].type;
    // A column with a display mask (resident numbers, dates) is text as shown.
    return specs[column].displayMask.isEmpty() &&
           (type == remote::FieldType::Integer || type == remote::FieldType::Numeric);
}

// Reduces any alignment to one horizontal choice plus vertical centring, and right wins over
// centre. AlignRight|AlignHCenter gives right, and an alignment with no horizontal flag gives
// left.
XlsxStyle alignedStyle(Qt::Alignment a, bool bold) {
    XlsxStyle style;
    const Qt::Alignment horizontal = (a & Qt::AlignRight)     ? Qt::AlignRight
                                     : (a & Qt::AlignHCenter) ? Qt::AlignHCenter
                                                              : Qt::AlignLeft;
    style.align = horizontal | Qt::AlignVCenter;
    style.bold = bold;
    return style;
}

}  // namespace

// The data grid is used only when no string grid is given. overwriteQuestion and writeAsText are
// left as they were, so a reused io keeps them.
void IniAdvGridExcelIo(GridExcelIo& io, QTableView* stringGrid, QTableView* dataGrid) {
    io.grid = stringGrid ? stringGrid : dataGrid;
    io.startColumn = 0;
    io.overwrite = true;
    io.rawRichText = false;
    io.importCellProperties = true;
}

bool fbExportGrid(const GridExcelIo& io, const QString& path, QString* error) {
    auto fail = [error](const QString& text) {
        if (error) *error = text;
        return false;
    };
    if (!io.grid || !io.grid->model()) return fail(QStringLiteral("no grid"));
    // The question is asked only when the file exists and overwrite is off. "%s" becomes the
    // file's bare name, and any answer but Yes ends with the error "cancelled" before anything is
    // written.
    if (QFileInfo::exists(path) && !io.overwrite) {
        QString question = io.overwriteQuestion;
        question.replace(QStringLiteral("%s"), QFileInfo(path).fileName());
        if (fnMsgBox(question, QString(), QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
            return fail(QStringLiteral("cancelled"));
        }
    }
    const QAbstractItemModel* model = io.grid->model();
    const auto* dsModel = qobject_cast<const remote::DataSetModel*>(model);
    const QHeaderView* header = io.grid->horizontalHeader();

    XlsxWorkbook book(path);
    XlsxSheet& sheet = book.addSheet();

    // Visible columns in the order the grid shows them.
    std::vector<int> columns;
    // Walking visual positions and mapping each to its logical index keeps the user's column
    // reordering. If logical column 2 was dragged to the front, `columns` starts with 2.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        // Columns of width 0 are as good as hidden.
        if (!io.grid->isColumnHidden(logical) && io.grid->columnWidth(logical) > 0) {
            columns.push_back(logical);
        }
    }
    const XlsxStyle title = alignedStyle(Qt::AlignHCenter, true);
    // `out` counts sheet columns from startColumn, so a sheet column differs from the model column
    // whenever columns are hidden or moved.
    int out = io.startColumn;
    for (int column : columns) {
        sheet.writeText(
            0, out, model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(), title);
        // Pixels to character widths of the default font.
        sheet.setColumnWidth(out, out, io.grid->columnWidth(column) / 7.0);
        ++out;
    }
    // A column's data style uses row 0's alignment when that cell gives one, else the header's. It
    // is computed once, so every row is written with row 0's alignment, and an empty model falls
    // back to the header.
    std::vector<XlsxStyle> styles;
    for (int column : columns) {
        const auto a =
            Qt::Alignment(model->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).toInt());
        const QVariant cellAlign = model->rowCount() > 0
                                       ? model->index(0, column).data(Qt::TextAlignmentRole)
                                       : QVariant();
        styles.push_back(
            alignedStyle(cellAlign.isValid() ? Qt::Alignment(cellAlign.toInt()) : a, false));
    }
    for (int row = 0; row < model->rowCount(); ++row) {
        out = io.startColumn;
        for (size_t i = 0; i < columns.size(); ++i, ++out) {
            const QModelIndex index = model->index(row, columns[i]);
            const QString shown = index.data(Qt::DisplayRole).toString();
            bool isNumber = false;
            double number = 0;
            // writeAsText receives the output index i (0 = first written column), not the model
            // column.
            const bool asText = io.writeAsText && io.writeAsText(static_cast<int>(i));
            if (!asText && isNumberType(dsModel, columns[i])) {
                const QVariant raw = index.data(remote::DataSetModel::RawValueRole);
                // A raw value that does not parse, such as "12a", falls back to the shown text,
                // and a null value is never written as a number.
                number = raw.toString().toDouble(&isNumber);
                if (raw.isNull()) isNumber = false;
            }
            if (isNumber) {
                sheet.writeNumber(row + 1, out, number, styles[i]);
            } else if (!shown.isEmpty()) {
                sheet.writeText(row + 1, out, shown, styles[i]);
            }
        }
    }
    // Nothing reaches the disk before this save; its result and error become the function's.
    return book.save(error);
}

QString fsExcelPath(const QString& fileBase) {
    return fsWorkFilePath(fileBase, QStringLiteral(".xlsx"));
}

// Declining returns false with nothing more shown. A folder that cannot be made is reported and
// also returns false; an existing folder passes.
bool fbAskExcelSave(const QString& questionHead, const QString& path) {
    const QString text = questionHead + QStringLiteral("\r\r") + QDir::toNativeSeparators(path) +
                         QStringLiteral(" 로 저장됩니다.");
    if (fnMsgBox(text, QStringLiteral("EXCEL 저장"), QMessageBox::Yes | QMessageBox::No,
                 QMessageBox::Question) != QMessageBox::Yes) {
        return false;
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        fnMsgBox(QStringLiteral("Cannot create ") + QDir::toNativeSeparators(folder));
        return false;
    }
    return true;
}

QString fsSaveGridExcel(QTableView* grid, const QString& questionHead, const QString& fileBase,
                        const QString& doneMessage, bool allText) {
    const QString path = fsExcelPath(fileBase);
    if (!fbAskExcelSave(questionHead, path)) return {};
    GridExcelIo io;
    // The grid is passed as the data grid, and with no string grid it is the one exported.
    IniAdvGridExcelIo(io, nullptr, grid);
    if (allText) io.writeAsText = [](int) { return true; };
    QString error;
    // Both a cancelled overwrite and a failed save show the error text and return an empty path.
    if (!fbExportGrid(io, path, &error)) {
        fnMsgBox(error, QStringLiteral("EXCEL 저장"), QMessageBox::Ok, QMessageBox::Warning);
        return {};
    }
    fnMsgBox(doneMessage, QStringLiteral("EXCEL 저장"));
    return path;
}

}  // namespace pomini::ui

#include "common/excel_export.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableView>
#include <memory>

#include "common/globals.h"
#include "common/msgbox.h"
#include "remote/dataset.h"
#include "remote/dataset_model.h"

namespace pomini::ui {
namespace {

struct WorkbookCloser {
    void operator()(lxw_workbook* wb) const {
        if (wb) workbook_close(wb);
    }
};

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

lxw_format* alignedFormat(lxw_workbook* wb, Qt::Alignment a, bool bold) {
    lxw_format* f = workbook_add_format(wb);
    if (a & Qt::AlignRight) {
        format_set_align(f, LXW_ALIGN_RIGHT);
    } else if (a & Qt::AlignHCenter) {
        format_set_align(f, LXW_ALIGN_CENTER);
    } else {
        format_set_align(f, LXW_ALIGN_LEFT);
    }
    format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    if (bold) format_set_bold(f);
    return f;
}

}  // namespace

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

    const QByteArray file = path.toUtf8();
    std::unique_ptr<lxw_workbook, WorkbookCloser> wb(workbook_new(file.constData()));
    if (!wb) return fail(QStringLiteral("cannot create ") + path);
    lxw_worksheet* ws = workbook_add_worksheet(wb.get(), nullptr);

    // Visible columns in the order the grid shows them.
    std::vector<int> columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        // Columns of width 0 are as good as hidden.
        if (!io.grid->isColumnHidden(logical) && io.grid->columnWidth(logical) > 0) {
            columns.push_back(logical);
        }
    }
    lxw_format* title = alignedFormat(wb.get(), Qt::AlignHCenter, true);
    lxw_col_t out = static_cast<lxw_col_t>(io.startColumn);
    for (int column : columns) {
        const QByteArray text =
            model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().toUtf8();
        worksheet_write_string(ws, 0, out, text.constData(), title);
        // Pixels to character widths of the default font.
        worksheet_set_column(ws, out, out, io.grid->columnWidth(column) / 7.0, nullptr);
        ++out;
    }
    std::vector<lxw_format*> formats;
    for (int column : columns) {
        const auto a =
            Qt::Alignment(model->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).toInt());
        const QVariant cellAlign = model->rowCount() > 0
                                       ? model->index(0, column).data(Qt::TextAlignmentRole)
                                       : QVariant();
        formats.push_back(alignedFormat(
            wb.get(), cellAlign.isValid() ? Qt::Alignment(cellAlign.toInt()) : a, false));
    }
    for (int row = 0; row < model->rowCount(); ++row) {
        out = static_cast<lxw_col_t>(io.startColumn);
        for (size_t i = 0; i < columns.size(); ++i, ++out) {
            const QModelIndex index = model->index(row, columns[i]);
            const QString shown = index.data(Qt::DisplayRole).toString();
            lxw_row_t r = static_cast<lxw_row_t>(row + 1);
            bool isNumber = false;
            double number = 0;
            const bool asText = io.writeAsText && io.writeAsText(static_cast<int>(i));
            if (!asText && isNumberType(dsModel, columns[i])) {
                const QVariant raw = index.data(remote::DataSetModel::RawValueRole);
                number = raw.toString().toDouble(&isNumber);
                if (raw.isNull()) isNumber = false;
            }
            if (isNumber) {
                worksheet_write_number(ws, r, out, number, formats[i]);
            } else if (!shown.isEmpty()) {
                const QByteArray text = shown.toUtf8();
                worksheet_write_string(ws, r, out, text.constData(), formats[i]);
            }
        }
    }
    lxw_error rc = workbook_close(wb.release());
    if (rc != LXW_NO_ERROR) return fail(QString::fromUtf8(lxw_strerror(rc)));
    return true;
}

QString fsExcelPath(const QString& fileBase) {
    const QString folder = globals().gsPath.isEmpty() ? fsWorkPath() : globals().gsPath;
    return QDir(folder).filePath(fileBase + QStringLiteral(".xlsx"));
}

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

}  // namespace pomini::ui

#pragma once
// Spreadsheet export of a grid: the visible columns with their titles,
// widths and alignment, into an Excel workbook.
#include <QString>
#include <functional>

class QTableView;

namespace pomini::ui {

// The exporter's set-up, bound to a grid.
struct GridExcelIo {
    QTableView* grid = nullptr;
    int startColumn = 0;
    bool overwrite = true;  // an existing file is replaced without asking
    QString overwriteQuestion = QStringLiteral("이미 화일 %s 존재합니다. 겹쳐쓰시겠습니까? ");
    bool rawRichText = false;
    bool importCellProperties = true;
    // Output columns (0 = the first written) that are written as text even
    // when they hold numbers; empty: numbers stay numbers.
    std::function<bool(int column)> writeAsText;
};

// Binds the exporter to the string grid, or else the data grid (either may be
// null), start column 0, always overwrite.
void IniAdvGridExcelIo(GridExcelIo& io, QTableView* stringGrid, QTableView* dataGrid);

// Writes the bound grid to `path` (.xlsx): one title row (bold, centred),
// then the rows as the grid shows them; numbers stay numbers, text stays
// text.  False with `error` set when nothing was written (also when an
// existing file may not be overwritten and the user says No).
bool fbExportGrid(const GridExcelIo& io, const QString& path, QString* error = nullptr);

// The workbook path of a file name in the working folder:
// <gsPath>/<fileBase>.xlsx, the name made safe (fsWorkFilePath).
QString fsExcelPath(const QString& fileBase);

// Asks questionHead, two line breaks, the path and " 로 저장됩니다." (caption
// "EXCEL 저장", Yes/No) and creates the folder when it is missing.  True to go on.
bool fbAskExcelSave(const QString& questionHead, const QString& path);

// The screens' "엑셀저장" of a grid: the question (fbAskExcelSave) for the
// workbook `fileBase` in the working folder, the export (every column as
// text when asked, so numbers stay exactly as shown), then `doneMessage` or
// the failure (caption "EXCEL 저장").  The path written, empty when none.
QString fsSaveGridExcel(QTableView* grid, const QString& questionHead, const QString& fileBase,
                        const QString& doneMessage, bool allText = false);

}  // namespace pomini::ui

#pragma once
// Excel workbooks built cell by cell: text and numbers written as the caller
// says (a text "000123" stays text), merges, column widths, row heights,
// fonts, fills, borders, alignment, number formats and frozen panes.
//
// A failure never throws: the call returns false and the workbook keeps the
// first failure as a Korean message; save() then writes nothing and returns
// false with that message.  A workbook is written whole or not at all.
#include <QColor>
#include <QString>
#include <Qt>
#include <memory>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace pomini::ui {

enum class XlsxBorder { None, Thin, Medium };

// The look of a cell.  A default member keeps Excel's default for it.
struct XlsxStyle {
    QString fontName{};   // empty: the workbook's font
    double fontSize = 0;  // points; 0: the workbook's size
    bool bold = false;
    QColor fontColor{};                    // invalid: automatic
    QColor fill{};                         // invalid: no fill
    XlsxBorder border = XlsxBorder::None;  // the same on all four sides
    Qt::Alignment align{};                 // horizontal and vertical parts; none: general
    bool wrap = false;
    QString numberFormat{};  // Excel's format code: "#,##0", "0.00", "yyyy-mm-dd", "@"

    bool operator==(const XlsxStyle&) const = default;
};

class XlsxWorkbook;

// One sheet; rows and columns count from 0.  Every call returns false when it
// failed (bad position, text too long, overlapping merge, ...).
class XlsxSheet {
public:
    XlsxSheet(const XlsxSheet&) = delete;  // hold the reference addSheet returns
    XlsxSheet& operator=(const XlsxSheet&) = delete;

    bool writeText(int row, int column, const QString& text, const XlsxStyle& style = {});
    bool writeNumber(int row, int column, double value, const XlsxStyle& style = {});
    // A styled cell without a value (borders and fills of empty cells).
    bool writeBlank(int row, int column, const XlsxStyle& style);
    // The range as one cell showing `text`, the whole range in `style`.  For a
    // number, merge with an empty text and writeNumber into the first cell.
    // A one-cell range is written as a plain cell.
    bool merge(int firstRow, int firstColumn, int lastRow, int lastColumn, const QString& text,
               const XlsxStyle& style = {});
    // Width in characters of the default font, for columns first..last.
    bool setColumnWidth(int firstColumn, int lastColumn, double width);
    bool setRowHeight(int row, double points);
    // The rows above `row` and the columns left of `column` stay in view.
    bool freezePanes(int row, int column);

private:
    friend class XlsxWorkbook;
    struct Range {
        int firstRow, firstColumn, lastRow, lastColumn;
    };
    XlsxSheet(XlsxWorkbook* book, lxw_worksheet* sheet) : m_book(book), m_sheet(sheet) {}
    bool checkCell(int row, int column);
    bool check(int code, int row, int column);

    XlsxWorkbook* m_book;
    lxw_worksheet* m_sheet;  // null when the sheet could not be added
    std::vector<Range> m_merges;
};

class XlsxWorkbook {
public:
    explicit XlsxWorkbook(const QString& path);
    ~XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook&) = delete;
    XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

    // A new sheet named `name` (empty: Sheet1, Sheet2, ...).  A bad name is a
    // failure; the sheet returned then ignores every write.
    XlsxSheet& addSheet(const QString& name = QString());
    // Writes the file; false with `error` set when it was not written.
    bool save(QString* error = nullptr);
    // The first failure so far, empty when none.
    QString error() const { return m_error; }

private:
    friend class XlsxSheet;
    bool fail(const QString& message);
    lxw_format* format(const XlsxStyle& style);

    QString m_path;
    lxw_workbook* m_book;
    bool m_saved = false;
    QString m_error;
    std::vector<std::unique_ptr<XlsxSheet>> m_sheets;
    std::vector<std::pair<XlsxStyle, lxw_format*>> m_formats;
};

}  // namespace pomini::ui

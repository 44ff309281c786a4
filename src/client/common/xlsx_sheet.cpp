/*
 * Wraps libxlsxwriter so callers write cells with Qt types and get a bool back in place of an
 * error code. XlsxWorkbook owns the lxw_workbook, its sheets and a cache of formats. Every failure
 * goes through fail(), which keeps only the first message, so save() reports the first failure.
 * XlsxSheet checks each position against the library's limits before calling it, and records its
 * merged ranges to refuse overlaps. save() closes the workbook and nulls the handle, so a second
 * save fails; a workbook destroyed without saving is freed and no file is written.
 */
#include "common/xlsx_sheet.h"

#include <xlsxwriter.h>

#include <QDir>
#include <cmath>
#include <utility>

namespace pomini::ui {
namespace {

// Maps a library error to a Korean message for the user; codes not listed fall back to the
// library's own text from lxw_strerror.
QString koreanError(lxw_error code) {
    switch (code) {
        case LXW_ERROR_MEMORY_MALLOC_FAILED:
            return QStringLiteral("메모리가 부족하여 엑셀 화일을 만들 수 없습니다.");
        case LXW_ERROR_CREATING_XLSX_FILE:
            return QStringLiteral(
                "엑셀 화일을 만들 수 없습니다. 폴더가 있는지, 다른 프로그램에서 화일을 열고 "
                "있지 않은지 확인하십시오.");
        case LXW_ERROR_CREATING_TMPFILE:
        case LXW_ERROR_READING_TMPFILE:
            return QStringLiteral("엑셀 화일을 만드는 데 필요한 임시 화일을 쓸 수 없습니다.");
        case LXW_ERROR_ZIP_FILE_OPERATION:
        case LXW_ERROR_ZIP_PARAMETER_ERROR:
        case LXW_ERROR_ZIP_BAD_ZIP_FILE:
        case LXW_ERROR_ZIP_INTERNAL_ERROR:
        case LXW_ERROR_ZIP_FILE_ADD:
        case LXW_ERROR_ZIP_CLOSE:
            return QStringLiteral(
                "엑셀 화일을 쓰는 중 오류가 발생했습니다. 디스크 공간을 "
                "확인하십시오.");
        case LXW_ERROR_SHEETNAME_LENGTH_EXCEEDED:
            return QStringLiteral("시트 이름은 31자를 넘을 수 없습니다.");
        case LXW_ERROR_INVALID_SHEETNAME_CHARACTER:
            return QStringLiteral("시트 이름에 쓸 수 없는 문자가 있습니다: [ ] : * ? / \\");
        case LXW_ERROR_SHEETNAME_START_END_APOSTROPHE:
            return QStringLiteral("시트 이름은 작은따옴표로 시작하거나 끝날 수 없습니다.");
        case LXW_ERROR_SHEETNAME_ALREADY_USED:
            return QStringLiteral("같은 이름의 시트가 이미 있습니다.");
        case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
            return QStringLiteral("셀 하나에는 32767자까지만 쓸 수 있습니다.");
        case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
            return QStringLiteral("셀 위치가 시트의 범위를 벗어났습니다.");
        default:
            return QStringLiteral("엑셀 화일 작성 오류: ") + QString::fromUtf8(lxw_strerror(code));
    }
}

// Shown 1-based: row 0, column 2 gives " (행 1, 열 3)".
QString cellName(int row, int column) {
    return QStringLiteral(" (행 %1, 열 %2)").arg(row + 1).arg(column + 1);
}

// Drops the alpha byte and keeps 0xRRGGBB, the colour form the library takes.
uint32_t rgb(const QColor& c) { return c.rgb() & 0xFFFFFFu; }

// Flags are tried in a fixed order, so the first one set wins: left before right, center and
// justify, and top before vcenter and bottom. With no flag in a group, the library default stays.
void applyAlignment(lxw_format* f, Qt::Alignment a) {
    if (a & Qt::AlignLeft) {
        format_set_align(f, LXW_ALIGN_LEFT);
    } else if (a & Qt::AlignRight) {
        format_set_align(f, LXW_ALIGN_RIGHT);
    } else if (a & Qt::AlignHCenter) {
        format_set_align(f, LXW_ALIGN_CENTER);
    } else if (a & Qt::AlignJustify) {
        format_set_align(f, LXW_ALIGN_JUSTIFY);
    }
    if (a & Qt::AlignTop) {
        format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
    } else if (a & Qt::AlignVCenter) {
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    } else if (a & Qt::AlignBottom) {
        format_set_align(f, LXW_ALIGN_VERTICAL_BOTTOM);
    }
}

}  // namespace

// On failure the message carries the cell position, and the result is fail()'s false.
bool XlsxSheet::check(int code, int row, int column) {
    if (code == LXW_NO_ERROR) return true;
    return m_book->fail(koreanError(static_cast<lxw_error>(code)) + cellName(row, column));
}

bool XlsxSheet::checkCell(int row, int column) {
    if (!m_sheet) return false;  // the failure to add it is already kept
    // Negative positions and positions at or past the library's row and column limits are refused
    // here, before any library call.
    if (row < 0 || row >= static_cast<int>(LXW_ROW_MAX) || column < 0 ||
        column >= static_cast<int>(LXW_COL_MAX)) {
        return check(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE, row, column);
    }
    return true;
}

bool XlsxSheet::writeText(int row, int column, const QString& text, const XlsxStyle& style) {
    if (!checkCell(row, column)) return false;
    // The UTF-8 copy stays alive until the call returns, since the library gets only its pointer.
    const QByteArray utf8 = text.toUtf8();
    return check(
        worksheet_write_string(m_sheet, row, column, utf8.constData(), m_book->format(style)), row,
        column);
}

bool XlsxSheet::writeNumber(int row, int column, double value, const XlsxStyle& style) {
    if (!checkCell(row, column)) return false;
    // NaN and infinities are refused before the library sees them.
    if (!std::isfinite(value)) {
        return m_book->fail(QStringLiteral("숫자가 아닌 값은 숫자 셀에 쓸 수 없습니다.") +
                            cellName(row, column));
    }
    return check(worksheet_write_number(m_sheet, row, column, value, m_book->format(style)), row,
                 column);
}

bool XlsxSheet::writeBlank(int row, int column, const XlsxStyle& style) {
    if (!checkCell(row, column)) return false;
    return check(worksheet_write_blank(m_sheet, row, column, m_book->format(style)), row, column);
}

bool XlsxSheet::merge(int firstRow, int firstColumn, int lastRow, int lastColumn,
                      const QString& text, const XlsxStyle& style) {
    // Corners may come in either order; after the swaps firstRow <= lastRow and firstColumn <=
    // lastColumn.
    if (firstRow > lastRow) std::swap(firstRow, lastRow);
    if (firstColumn > lastColumn) std::swap(firstColumn, lastColumn);
    if (!checkCell(firstRow, firstColumn) || !checkCell(lastRow, lastColumn)) return false;
    // A one-cell range is written as plain text and is not recorded in m_merges.
    if (firstRow == lastRow && firstColumn == lastColumn) {
        return writeText(firstRow, firstColumn, text, style);
    }
    // Excel refuses a workbook whose merged ranges overlap, so catch it here.
    for (const Range& r : m_merges) {
        // Two rectangles overlap when both their row spans and their column spans overlap: rows
        // 0-1 by columns 0-2 and rows 1-3 by columns 2-4 share cell (1,2).
        if (firstRow <= r.lastRow && r.firstRow <= lastRow && firstColumn <= r.lastColumn &&
            r.firstColumn <= lastColumn) {
            return m_book->fail(QStringLiteral("병합할 셀이 이미 병합된 셀과 겹칩니다.") +
                                cellName(firstRow, firstColumn));
        }
    }
    const QByteArray utf8 = text.toUtf8();
    if (!check(worksheet_merge_range(m_sheet, firstRow, firstColumn, lastRow, lastColumn,
                                     utf8.constData(), m_book->format(style)),
               firstRow, firstColumn)) {
        return false;
    }
    // Recorded only after the library accepted the range, so a failed merge never blocks a later
    // one.
    m_merges.push_back({firstRow, firstColumn, lastRow, lastColumn});
    return true;
}

bool XlsxSheet::setColumnWidth(int firstColumn, int lastColumn, double width) {
    // Columns are range-checked with row 0; no format is applied.
    if (!checkCell(0, firstColumn) || !checkCell(0, lastColumn)) return false;
    if (!std::isfinite(width) || width < 0) {
        return m_book->fail(QStringLiteral("열 너비가 올바르지 않습니다.") +
                            cellName(0, firstColumn));
    }
    return check(worksheet_set_column(m_sheet, firstColumn, lastColumn, width, nullptr), 0,
                 firstColumn);
}

bool XlsxSheet::setRowHeight(int row, double points) {
    if (!checkCell(row, 0)) return false;
    // Heights outside 0 to 409 points are refused here with their own message.
    if (!std::isfinite(points) || points < 0 || points > 409) {
        return m_book->fail(QStringLiteral("행 높이는 0에서 409 사이여야 합니다.") +
                            cellName(row, 0));
    }
    return check(worksheet_set_row(m_sheet, row, points, nullptr), row, 0);
}

// The library call returns no code, so true follows the range check alone.
bool XlsxSheet::freezePanes(int row, int column) {
    if (!checkCell(row, column)) return false;
    worksheet_freeze_panes(m_sheet, row, column);
    return true;
}

XlsxWorkbook::XlsxWorkbook(const QString& path)
    : m_path(path), m_book(workbook_new(path.toUtf8().constData())) {
    // When workbook_new returns null, the failure is kept as an out-of-memory message; from then
    // on every sheet gets a null handle and save() fails.
    if (!m_book) fail(koreanError(LXW_ERROR_MEMORY_MALLOC_FAILED));
}

XlsxWorkbook::~XlsxWorkbook() {
    // Not saved: free everything without touching the file.
    if (m_book) lxw_workbook_free(m_book);
}

// Keeps only the first message and always returns false, so callers can return its result
// directly.
bool XlsxWorkbook::fail(const QString& message) {
    if (m_error.isEmpty()) m_error = message;
    return false;
}

// An empty name skips validation and passes nullptr, letting the library choose the name. A sheet
// object is appended even on failure, with a null handle, so the returned reference is always
// usable and its writes return false in checkCell.
XlsxSheet& XlsxWorkbook::addSheet(const QString& name) {
    lxw_worksheet* sheet = nullptr;
    if (m_book) {
        const QByteArray utf8 = name.toUtf8();
        const lxw_error valid =
            name.isEmpty() ? LXW_NO_ERROR : workbook_validate_sheet_name(m_book, utf8.constData());
        if (valid != LXW_NO_ERROR) {
            fail(koreanError(valid) + QStringLiteral(" (") + name + QLatin1Char(')'));
        } else {
            sheet = workbook_add_worksheet(m_book, name.isEmpty() ? nullptr : utf8.constData());
            if (!sheet) fail(koreanError(LXW_ERROR_MEMORY_MALLOC_FAILED));
        }
    }
    m_sheets.push_back(std::unique_ptr<XlsxSheet>(new XlsxSheet(this, sheet)));
    return *m_sheets.back();
}

// The default style maps to nullptr, the library's default format. Equal styles share one
// lxw_format found by a linear search. A null from workbook_add_format returns nullptr without
// recording an error, so that cell gets the default look.
lxw_format* XlsxWorkbook::format(const XlsxStyle& style) {
    if (style == XlsxStyle{}) return nullptr;
    for (const auto& [known, f] : m_formats) {
        if (known == style) return f;
    }
    lxw_format* f = workbook_add_format(m_book);
    if (!f) return nullptr;
    if (!style.fontName.isEmpty()) format_set_font_name(f, style.fontName.toUtf8().constData());
    if (style.fontSize > 0) format_set_font_size(f, style.fontSize);
    if (style.bold) format_set_bold(f);
    if (style.fontColor.isValid()) format_set_font_color(f, rgb(style.fontColor));
    if (style.fill.isValid()) {
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_bg_color(f, rgb(style.fill));
    }
    if (style.border != XlsxBorder::None) {
        format_set_border(f,
                          style.border == XlsxBorder::Thin ? LXW_BORDER_THIN : LXW_BORDER_MEDIUM);
    }
    applyAlignment(f, style.align);
    if (style.wrap) format_set_text_wrap(f);
    if (!style.numberFormat.isEmpty()) {
        format_set_num_format(f, style.numberFormat.toUtf8().constData());
    }
    m_formats.emplace_back(style, f);
    return f;
}

// Order matters: a second save is refused first; a kept failure is returned without closing the
// file; an empty workbook gets one default sheet. m_saved is set and m_book nulled before the
// result is checked, so neither a retry nor the destructor touches the closed handle. On failure
// *error receives the kept message, which names the native path for a close error.
bool XlsxWorkbook::save(QString* error) {
    auto failed = [&] {
        if (error) *error = m_error;
        return false;
    };
    if (m_saved) {
        fail(QStringLiteral("이미 저장한 엑셀 화일입니다."));
        return failed();
    }
    if (!m_book || !m_error.isEmpty()) return failed();
    if (m_sheets.empty()) addSheet();
    m_saved = true;
    const lxw_error rc = workbook_close(m_book);
    m_book = nullptr;
    if (rc != LXW_NO_ERROR) {
        fail(koreanError(rc) + QStringLiteral(" (") + QDir::toNativeSeparators(m_path) +
             QLatin1Char(')'));
        return failed();
    }
    return true;
}

}  // namespace pomini::ui

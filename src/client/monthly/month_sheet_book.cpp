/*
 * Writes one site's monthly sheet to an Excel workbook through the XlsxWorkbook/XlsxSheet wrapper.
 * A bold title row carries the worker headings and the 31 day captions in the DayHeads' colours.
 * Below it, each DataSet record takes two rows, with its running number merged over both. Every
 * worker gets all 31 day columns, and days past the month's end are written empty. Fields are
 * looked up by name, so a column the set lacks gives empty cells rather than an error.
 */
#include "monthly/month_sheet_book.h"

#include "common/xlsx_sheet.h"
#include "common/year_month.h"

namespace pomini::monthly {
namespace {

// Reads record `row`'s field as text by column name. A name the set does not have gives an empty
// string, not a failure.
QString field(const remote::DataSet& set, int row, const QString& name) {
    const int c = set.fieldIndex(name);
    if (c < 0) return {};
    return remote::DataSet::textOf(set.valueAt(row, c), set.columns()[c].type);
}

// The one cell style of the workbook: thin borders and centred text. Callers pass only the colours
// they need to set.
ui::XlsxStyle cellStyle(const QColor& font = QColor(), const QColor& fill = QColor()) {
    ui::XlsxStyle s;
    s.border = ui::XlsxBorder::Thin;
    s.align = Qt::AlignHCenter | Qt::AlignVCenter;
    s.fontColor = font;
    s.fill = fill;
    return s;
}

}  // namespace

bool fbWriteMonthSheetBook(const QString& path, const remote::DataSet& sheet, const DayHeads& heads,
                           const std::function<void(int done, int total)>& progress,
                           QString* error) {
    ui::XlsxWorkbook book(path);
    ui::XlsxSheet& s = book.addSheet();
    // The screen's pixel widths (30, 110, 100, 42) in characters of the default font.
    s.setColumnWidth(0, 0, 4.3);
    s.setColumnWidth(1, 1, 15.7);
    s.setColumnWidth(2, 2, 14.3);
    // Columns 3 to 33 are the day columns: day d is written to column 2 + d.
    s.setColumnWidth(3, 33, 6);
    ui::XlsxStyle title = cellStyle();
    title.bold = true;
    s.writeText(0, 0, QStringLiteral("NO"), title);
    s.writeText(0, 1, QStringLiteral("이름/주민등록번호"), title);
    s.writeText(0, 2, QStringLiteral("외주/직종"), title);
    for (int d = 1; d <= 31; ++d) {
        const DayHead& h = heads[d - 1];
        ui::XlsxStyle day = title;
        day.fontColor = h.font;
        // Only days inside the month take the header's fill. Past the month's end the title's own
        // style stays.
        if (h.kind != DayKind::None) day.fill = h.fill;
        s.writeText(0, 2 + d, fsExcelDayCaption(h.caption), day);
    }
    // Keeps the title row and the three worker columns in view while the sheet scrolls.
    s.freezePanes(1, 3);

    const ui::XlsxStyle plain = cellStyle();
    const ui::XlsxStyle arrival = cellStyle(QColor(Qt::blue));
    const ui::XlsxStyle departure = cellStyle(QColor(Qt::red));
    // A closed set writes the title row alone.
    const int total = sheet.active() ? sheet.recordCount() : 0;
    for (int i = 0; i < total; ++i) {
        // Worker i takes rows 1 + 2i and 2 + 2i. The first worker is on rows 1–2 and the third on
        // rows 5–6.
        const int r = 1 + 2 * i;
        s.merge(r, 0, r + 1, 0, QString(), plain);
        s.writeNumber(r, 0, i + 1, plain);
        s.writeText(r, 1, field(sheet, i, QStringLiteral("lname")), plain);
        s.writeText(r + 1, 1, ui::fsJunoShown(field(sheet, i, QStringLiteral("pliwdjuno"))), plain);
        s.writeText(r, 2, field(sheet, i, QStringLiteral("cname")), plain);
        s.writeText(r + 1, 2, field(sheet, i, QStringLiteral("oname")), plain);
        for (int d = 1; d <= 31; ++d) {
            // Checks the day against the month because the query covers yyyymm01 to yyyymm31. Day
            // 31 of a 30-day month is therefore written blank even if the set holds a value for
            // it.
            const bool inMonth = heads[d - 1].kind != DayKind::None;
            const QString in = inMonth ? field(sheet, i, QStringLiteral("in%1").arg(d)) : QString();
            const QString out =
                inMonth ? field(sheet, i, QStringLiteral("out%1").arg(d)) : QString();
            s.writeText(r, 2 + d, in, arrival);
            s.writeText(r + 1, 2 + d, out, departure);
        }
        if (progress) progress(i + 1, total);
    }
    // The result is the workbook's save. On failure `error` carries its reason.
    return book.save(error);
}

}  // namespace pomini::monthly

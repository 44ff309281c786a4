/*
 * Lays out a MemoBook on one xlsx sheet in either a vertical or a horizontal shape. Small helpers
 * give the shared look: thin-bordered wrapped cells, a bold filled header, a large bold title and
 * a right-aligned "#,##0" number. The writers ignore the return value of each sheet call. They
 * rely on the workbook keeping the first failure, which save then reports, so a bad call anywhere
 * means no file.
 */
#include "daily/bw_memo_book.h"

#include <QDate>
#include <algorithm>

#include "common/xlsx_sheet.h"

namespace pomini::daily {
namespace {

constexpr int kNamesShown = 20;

// Pixel widths of the report in characters of the default font.
double chars(int pixels) { return pixels / 7.0; }

ui::XlsxStyle cell(Qt::Alignment align = Qt::AlignHCenter | Qt::AlignVCenter) {
    ui::XlsxStyle s;
    s.border = ui::XlsxBorder::Thin;
    s.align = align;
    s.wrap = true;
    return s;
}

ui::XlsxStyle head() {
    ui::XlsxStyle s = cell();
    s.bold = true;
    s.fill = QColor(0xdd, 0xe6, 0xf0);
    return s;
}

ui::XlsxStyle titleStyle() {
    ui::XlsxStyle s;
    s.bold = true;
    s.fontSize = 14;
    s.align = Qt::AlignHCenter | Qt::AlignVCenter;
    return s;
}

// A date that does not parse gives an invalid QDate, whose parts are 0, so the title shows zeros
// instead of failing.
QString title(const QString& date) {
    const QDate d = QDate::fromString(date, QStringLiteral("yyyyMMdd"));
    return QStringLiteral("일일 작업일보 ( %1년 %2월 %3일 )")
        .arg(d.year())
        .arg(d.month())
        .arg(d.day());
}

ui::XlsxStyle number() {
    ui::XlsxStyle s = cell(Qt::AlignRight | Qt::AlignVCenter);
    s.numberFormat = QStringLiteral("#,##0");
    return s;
}

}  // namespace

// For 23 names, the first 20 are joined by "/" and " 외 3명" follows. Twenty or fewer give only the
// join, and an empty list gives an empty string.
QString fsMemoNames(const QStringList& names) {
    QString out = names.mid(0, kNamesShown).join(QLatin1Char('/'));
    if (names.size() > kNamesShown) {
        out += QStringLiteral(" 외 ") + QString::number(names.size() - kNamesShown) +
               QStringLiteral("명");
    }
    return out;
}

bool fbWriteMemoVertical(const QString& path, const MemoBook& book,
                         const std::function<void()>& step, QString* error) {
    ui::XlsxWorkbook wb(path);
    ui::XlsxSheet& s = wb.addSheet();
    const int widths[] = {30, 80, 80, 200, 200, 60, 60, 60};
    // Pixel widths divided by 7 give character widths, so 200 pixels become about 28.6 characters.
    for (int c = 0; c < 8; ++c) s.setColumnWidth(c, c, chars(widths[c]));
    s.merge(0, 0, 0, 7, title(book.date), titleStyle());
    s.setRowHeight(0, 28);
    ui::XlsxStyle site;
    site.bold = true;
    s.merge(1, 0, 1, 7, QStringLiteral("현장 : ") + book.siteName, site);
    const QString heads[] = {QStringLiteral("No"),       QStringLiteral("외주"),
                             QStringLiteral("직종"),     QStringLiteral("명단"),
                             QStringLiteral("작업내용"), QStringLiteral("금일"),
                             QStringLiteral("전일누계"), QStringLiteral("총누계")};
    for (int c = 0; c < 8; ++c) s.writeText(2, c, heads[c], head());
    const ui::XlsxStyle text = cell(Qt::AlignLeft | Qt::AlignVCenter);
    int row = 3;
    // The trades start at row 3, below the title, site and header rows. row advances with i, so
    // after the loop it is the first free row, where the remark goes.
    for (std::size_t i = 0; i < book.trades.size(); ++i, ++row) {
        const MemoBookTrade& t = book.trades[i];
        // The running number starts at 1 for i = 0.
        s.writeNumber(row, 0, double(i + 1), cell());
        s.writeText(row, 1, t.cname, cell());
        s.writeText(row, 2, t.oname, cell());
        s.writeText(row, 3, fsMemoNames(t.names), text);
        s.writeText(row, 4, t.memo, text);
        s.writeNumber(row, 5, double(t.dinwon), number());
        s.writeNumber(row, 6, double(t.jinwon), number());
        s.writeNumber(row, 7, double(t.totinwon), number());
        if (step) step();
    }
    s.writeText(row, 0, QStringLiteral("비고"), head());
    s.merge(row, 1, row, 7, book.remark, text);
    s.setRowHeight(row, 60);
    // The title rows and the column titles stay in view.
    s.freezePanes(3, 0);
    return wb.save(error);
}

bool fbWriteMemoHorizontal(const QString& path, const MemoBook& book,
                           const std::function<void()>& step, QString* error) {
    ui::XlsxWorkbook wb(path);
    ui::XlsxSheet& s = wb.addSheet();
    // At least one worker row is drawn, even when maxinwon is 0 or negative.
    const int n = int(std::max<qint64>(1, book.maxinwon));
    const int trades = int(book.trades.size());
    // Each trade takes two columns from column 1. With 3 trades they are 1..6 and the total is
    // column 7; with no trades the total is column 1.
    const int lastCol = 2 * trades + 1;  // "계"
    // Rows: 0 title, 1 site, 2 외주, 3 직종, 4 구분, 5.. the workers, then the
    // three counts and five rows of work content.
    const int rowCounts = 5 + n;
    // With n = 4 the workers fill rows 5..8, the counts rows 9..11 and the work content rows
    // 12..16.
    const int rowMemo = rowCounts + 3;
    s.setColumnWidth(0, 0, chars(80));
    // With no trades the range 1..0 would be empty, so it is skipped.
    if (trades > 0) s.setColumnWidth(1, 2 * trades, chars(80));
    s.setColumnWidth(lastCol, lastCol, chars(100));
    s.merge(0, 0, 0, lastCol, title(book.date), titleStyle());
    s.setRowHeight(0, 28);
    ui::XlsxStyle site;
    site.bold = true;
    s.merge(1, 0, 1, lastCol, QStringLiteral("현장 : ") + book.siteName, site);
    const QString labels[] = {QStringLiteral("외주"), QStringLiteral("직종"),
                              QStringLiteral("구분")};
    for (int i = 0; i < 3; ++i) s.writeText(2 + i, 0, labels[i], head());
    for (int i = 0; i < n; ++i) s.writeNumber(5 + i, 0, i + 1, head());
    s.writeText(rowCounts, 0, QStringLiteral("당일인원"), head());
    s.writeText(rowCounts + 1, 0, QStringLiteral("전일누계"), head());
    s.writeText(rowCounts + 2, 0, QStringLiteral("총누계"), head());
    s.merge(rowMemo, 0, rowMemo + 4, 0, QStringLiteral("작업내용"), head());

    const ui::XlsxStyle plain = cell();
    const ui::XlsxStyle text = cell(Qt::AlignLeft | Qt::AlignTop);
    for (int t = 0; t < trades; ++t) {
        const MemoBookTrade& tr = book.trades[t];
        const int c = 1 + 2 * t;
        s.merge(2, c, 2, c + 1, tr.cname, head());
        s.merge(3, c, 3, c + 1, tr.oname, head());
        s.writeText(4, c, QStringLiteral("이름"), head());
        s.writeText(4, c + 1, QStringLiteral("생년월일"), head());
        for (int i = 0; i < n; ++i) {
            // value(i) gives an empty text past a list's end, so a trade with fewer than n workers
            // gets blank bordered cells.
            s.writeText(5 + i, c, tr.names.value(i), plain);
            s.writeText(5 + i, c + 1, tr.births.value(i), plain);
        }
        const qint64 counts[] = {tr.dinwon, tr.jinwon, tr.totinwon};
        for (int k = 0; k < 3; ++k) {
            // The pair is merged empty and then given the number in its first column, so the cell
            // keeps a numeric value.
            s.merge(rowCounts + k, c, rowCounts + k, c + 1, QString(), number());
            s.writeNumber(rowCounts + k, c, double(counts[k]), number());
        }
        s.merge(rowMemo, c, rowMemo + 4, c + 1, tr.memo, text);
        if (step) step();
    }
    s.merge(2, lastCol, 4, lastCol, QStringLiteral("계"), head());
    // The total column lists no workers, and these blanks keep its borders down the worker rows.
    for (int i = 0; i < n; ++i) s.writeBlank(5 + i, lastCol, plain);
    const qint64 totals[] = {book.tdinwon, book.tjinwon, book.tinwon};
    for (int k = 0; k < 3; ++k) s.writeNumber(rowCounts + k, lastCol, double(totals[k]), number());
    s.merge(rowMemo, lastCol, rowMemo + 4, lastCol, book.remark, text);
    // The labels' column and the five title rows stay in view.
    s.freezePanes(5, 1);
    return wb.save(error);
}

}  // namespace pomini::daily

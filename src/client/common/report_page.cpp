/*
 * Lays out and paints a tabular report on A4 pages for a print preview or a PDF file.
 * ReportPainter's constructor turns the document's rows into body, subtotal and grand-total lines
 * and builds the header cells. print then lays the report out for the device at hand (scale,
 * columns, title block, page breaks) and paints page by page. All geometry is in millimetres
 * inside the margins, turned into device pixels by Impl::px. previewReport and writeReportPdf wrap
 * this in a QPrinter preview dialog or a QPdfWriter. The free-report functions skip the table and
 * hand each page to the caller's paint function.
 */
#include "common/report_page.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRawFont>
#include <QScreen>
#include <QTextLayout>
#include <algorithm>
#include <optional>
#include <vector>

#include "core/numbers.h"
#include "remote/display_format.h"

namespace pomini::ui {
namespace {

constexpr double kGapMm = 3;        // between the title block and the table
constexpr double kFooterMm = 7;     // the page number line
constexpr double kPadMm = 1.2;      // text inside a cell, left and right
constexpr double kFieldGapMm = 10;  // between header fields on one line
constexpr double kThinPenMm = 0.15;
constexpr double kFramePenMm = 0.4;
constexpr double kPhotoDpi = 300;  // photos go into the file at most this sharp
const QColor kHeaderFill(0xE6, 0xE6, 0xE6);
const QColor kSubtotalFill(0xF2, 0xF2, 0xF2);
const QColor kTotalFill(0xDA, 0xDA, 0xDA);

// Body lines are the document's rows. Subtotal and GrandTotal lines are made by buildLines and
// painted bold on a grey band.
enum class LineKind { Body, Subtotal, GrandTotal };

struct Line {
    LineKind kind;
    QVariantList cells;
    double heightMm;
};

// One printed page of the table: where the table starts, below the title block or photos, and
// which lines it holds; filled in by layOut.
struct Page {
    double tableTopMm;  // from the top inside the margins
    int first;          // lines [first, end)
    int end;
};

// A header cell already clipped to the table's columns, with its row and spans counted in header
// rows.
struct HeaderBox {
    QString text;
    int row, column, rowSpan, columnSpan;
    QColor color = Qt::black;
};

// Where one header field, label and value, sits in the title block, and the width of its bold
// label part.
struct FieldSpot {
    QRectF rectMm;
    double labelWidthMm;
    int index;
};

// Only native numeric types count; a QString of digits is handled separately by numericValue.
bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
            return true;
        default:
            return false;
    }
}

// What a sum adds: numbers and decimal texts (numeric fields arrive as text).
std::optional<double> numericValue(const QVariant& v) {
    if (isNumber(v)) return v.toDouble();
    if (v.typeId() == QMetaType::QString) {
        const QString text = v.toString().trimmed();
        // Example: " 12.5 " is trimmed and adds 12.5. A text that isDecimalText rejects adds
        // nothing.
        if (remote::isDecimalText(text)) return text.toDouble();
    }
    return std::nullopt;
}

QString cellText(const QVariant& v, const ReportColumn& column) {
    // Invalid and null values print as empty cells, which keeps non-sum cells of total lines
    // blank.
    if (!v.isValid() || v.isNull()) return {};
    QString text;
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        // Doubles go through fsFloattostr before any number format. Text is trimmed only for the
        // decimal check and for formatting, and is otherwise printed as given.
        text = QString::fromStdString(core::fsFloattostr(v.toDouble()));
    } else {
        text = v.toString();
    }
    if (!column.numberFormat.isEmpty() && remote::isDecimalText(text.trimmed())) {
        return remote::formatNumber(text.trimmed(), column.numberFormat);
    }
    return text;
}

bool holdsPhoto(const ReportRow& row) {
    return std::any_of(row.cells.begin(), row.cells.end(),
                       [](const QVariant& v) { return v.typeId() == QMetaType::QImage; });
}

// Walks the rows in order. With a group column in range, each change of its text closes the
// previous group with a subtotal line, so rows of one group must be adjacent, or the group gets
// several subtotals. Each total line carries its sums through core::round15, the group key
// (subtotals only) and a label, then zeroes its sums. Example: keys A, A, B with values 1, 2, 4
// give A, A, subtotal 3, B, subtotal 4, and then a grand total of 7 when grandTotal is set.
std::vector<Line> buildLines(const ReportDocument& doc) {
    const ReportTotals& t = doc.totals;
    const int n = static_cast<int>(doc.columns.size());
    auto inRange = [n](int c) { return c >= 0 && c < n; };
    std::vector<Line> lines;
    std::vector<double> groupSums(n), grandSums(n);
    auto totalLine = [&](LineKind kind, std::vector<double>& sums, const QVariant& key) {
        QVariantList cells(n);
        for (int c : t.sumColumns) {
            if (inRange(c)) cells[c] = core::round15(sums[c]);
        }
        if (kind == LineKind::Subtotal && inRange(t.groupColumn)) cells[t.groupColumn] = key;
        if (inRange(t.labelColumn)) {
            cells[t.labelColumn] = kind == LineKind::Subtotal ? t.subtotalLabel : t.grandTotalLabel;
        }
        lines.push_back({kind, cells, doc.rowHeightMm});
        std::fill(sums.begin(), sums.end(), 0.0);
    };
    const bool grouped = inRange(t.groupColumn);
    QVariant key;
    for (int i = 0; i < doc.rows.size(); ++i) {
        const ReportRow& row = doc.rows[i];
        const QVariant rowKey = grouped ? row.cells.value(t.groupColumn) : QVariant();
        // Keys compare as text, so 1 and "1" belong to one group.
        if (grouped && i > 0 && rowKey.toString() != key.toString()) {
            totalLine(LineKind::Subtotal, groupSums, key);
        }
        key = rowKey;
        // A row's own height wins; otherwise a row holding a picture cell takes photoRowHeightMm.
        const double height = row.heightMm > 0  ? row.heightMm
                              : holdsPhoto(row) ? doc.photoRowHeightMm
                                                : doc.rowHeightMm;
        lines.push_back({LineKind::Body, row.cells, height});
        for (int c : t.sumColumns) {
            if (!inRange(c)) continue;
            if (const auto v = numericValue(row.cells.value(c))) {
                groupSums[c] += *v;
                grandSums[c] += *v;
            }
        }
    }
    // The last group has no following key change, so its subtotal is added here; with no rows
    // there is none.
    if (grouped && !doc.rows.isEmpty()) totalLine(LineKind::Subtotal, groupSums, key);
    if (t.grandTotal) totalLine(LineKind::GrandTotal, grandSums, QVariant());
    return lines;
}

// The cells of the column header; each column's title fills the rows below
// the last spanning cell over it.
std::vector<HeaderBox> buildHeader(const ReportDocument& doc, int* rows) {
    const int n = static_cast<int>(doc.columns.size());
    *rows = std::max(1, doc.headerRows);
    for (const ReportHeaderCell& cell : doc.headerCells) {
        *rows = std::max(*rows, cell.row + std::max(1, cell.rowSpan));
    }
    // lowest[c] is the last header row covered by a spanning cell over column c. Example: in a
    // two-row header, a cell at row 0 over columns 2–3 sets lowest to 0 there, so those columns'
    // titles take row 1, while the other columns' titles span rows 0–1.
    std::vector<int> lowest(n, -1);
    std::vector<HeaderBox> boxes;
    for (const ReportHeaderCell& cell : doc.headerCells) {
        const int first = std::max(0, cell.column);
        const int last = std::min(n - 1, cell.column + std::max(1, cell.columnSpan) - 1);
        // Cells are clipped to the table's columns; a cell with no column left, or with a negative
        // row, is dropped.
        if (cell.row < 0 || first > last) continue;
        const int rowSpan = std::max(1, cell.rowSpan);
        boxes.push_back({cell.text, cell.row, first, rowSpan, last - first + 1});
        for (int c = first; c <= last; ++c) lowest[c] = std::max(lowest[c], cell.row + rowSpan - 1);
    }
    for (int c = 0; c < n; ++c) {
        // A column fully covered by spanning cells gets no title box of its own.
        if (lowest[c] < *rows - 1) {
            const QColor color = doc.columns[c].titleColor;
            boxes.push_back({doc.columns[c].title, lowest[c] + 1, c, *rows - 1 - lowest[c], 1,
                             color.isValid() ? color : QColor(Qt::black)});
        }
    }
    return boxes;
}

// Qt's PDF writer names a font's characters by the first code point that
// maps to each glyph, and the Nanum fonts map control characters to the blank
// glyph, so every drawn blank would come out of the PDF as U+0001.  Blanks are
// therefore left as gaps: the text is laid out as usual and every glyph but
// the blank ones is drawn where the layout put it; readers of the PDF see the
// gaps as word breaks.
void drawText(QPainter& p, const QRectF& rect, int flags, const QString& text) {
    QTextOption option(Qt::Alignment(flags) & Qt::AlignHorizontal_Mask);
    option.setWrapMode((flags & Qt::TextWordWrap) ? QTextOption::WordWrap : QTextOption::NoWrap);
    std::vector<std::unique_ptr<QTextLayout>> paragraphs;
    double height = 0;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        auto layout = std::make_unique<QTextLayout>(paragraph, p.font(), p.device());
        layout->setTextOption(option);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(rect.width());
            line.setPosition(QPointF(0, height));
            height += line.height();
        }
        layout->endLayout();
        paragraphs.push_back(std::move(layout));
    }
    // The paragraphs are laid out one under another from height 0, then shifted together for
    // vertical centring or bottom alignment.
    double top = rect.top();
    if (flags & Qt::AlignVCenter) {
        top += (rect.height() - height) / 2;
    } else if (flags & Qt::AlignBottom) {
        top += rect.height() - height;
    }
    for (const auto& layout : paragraphs) {
        for (QGlyphRun run : layout->glyphRuns()) {
            // The glyph index this run's font uses for a blank. Glyphs equal to it are dropped
            // along with their positions; the others keep theirs.
            const quint32 blank = run.rawFont().glyphIndexesForString(QStringLiteral(" ")).value(0);
            QList<quint32> glyphs;
            QList<QPointF> positions;
            const QList<quint32> allGlyphs = run.glyphIndexes();
            const QList<QPointF> allPositions = run.positions();
            for (int i = 0; i < allGlyphs.size(); ++i) {
                if (allGlyphs[i] == blank) continue;
                glyphs.push_back(allGlyphs[i]);
                positions.push_back(allPositions[i]);
            }
            if (glyphs.isEmpty()) continue;
            run.setGlyphIndexes(glyphs);
            run.setPositions(positions);
            // Glyph positions are relative to the layout, so each run is drawn from the rect's
            // left edge and the computed top.
            p.drawGlyphRun(QPointF(rect.left(), top), run);
        }
    }
}

// Text in a box: shrunk a little when it is too wide, else wrapped, else cut
// with "…", so nothing runs over the cell lines.
void drawFitted(QPainter& p, const QRectF& rect, const QString& text, QFont font, int flags) {
    if (text.isEmpty() || rect.width() <= 0 || rect.height() <= 0) return;
    const double size = font.pointSizeF();
    p.setFont(font);
    const QRectF need = p.boundingRect(rect, flags, text);
    // Example: text 10 % too wide gives a ratio of about 0.91 and is drawn in one line at 0.89 of
    // its size. At a ratio of 0.6 it is tried wrapped at 85 %, and failing that each line is cut
    // with an ellipsis at 75 %.
    const double ratio = std::min(rect.width() / need.width(), rect.height() / need.height());
    if (ratio >= 1) {
        drawText(p, rect, flags, text);
        return;
    }
    if (ratio >= 0.75) {
        font.setPointSizeF(size * ratio * 0.98);
        p.setFont(font);
        drawText(p, rect, flags, text);
        return;
    }
    font.setPointSizeF(size * 0.85);
    p.setFont(font);
    const QRectF wrapped = p.boundingRect(rect, flags | Qt::TextWordWrap, text);
    // Half a device pixel of slack on the width absorbs rounding in boundingRect.
    if (wrapped.height() <= rect.height() && wrapped.width() <= rect.width() + 0.5) {
        drawText(p, rect, flags | Qt::TextWordWrap, text);
        return;
    }
    font.setPointSizeF(size * 0.75);
    p.setFont(font);
    const QFontMetricsF fm(font, p.device());
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) line = fm.elidedText(line, Qt::ElideRight, rect.width());
    drawText(p, rect, flags, lines.join(QLatin1Char('\n')));
}

// Zero device margins: layOut applies the document's own margins in millimetres.
QPageLayout a4Layout(const ReportDocument& doc) {
    return QPageLayout(QPageSize(QPageSize::A4),
                       doc.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

}  // namespace

struct ReportPainter::Impl {
    ReportDocument doc;
    std::vector<Line> lines;
    std::vector<HeaderBox> header;
    int headerRows = 1;

    // Set by layOut for the device at hand; lengths in mm inside the margins.
    double pxPerMmX = 1, pxPerMmY = 1;
    QPointF offsetMm;  // from the device origin to the top-left inside the margins
    QSizeF areaMm;
    std::vector<double> columnX, columnW;
    QRectF titleMm;
    std::vector<QRectF> subtitleMm;
    std::vector<FieldSpot> fields;
    double blockMm = 0;
    std::vector<Page> pages;

    // Every size derives from fontSizePt: scale 1.9 bold for the title, 1.05 for subtitles, 0.9
    // for the page number.
    QFont font(double scale = 1, bool bold = false) const {
        QFont f(doc.fontFamily);
        f.setPointSizeF(doc.fontSizePt * scale);
        f.setBold(bold);
        // The same glyph widths in the preview and in the PDF.
        f.setHintingPreference(QFont::PreferNoHinting);
        return f;
    }

    // Converts millimetres inside the margins into device pixels; offsetMm moves the origin from
    // the margin corner to where the painter's origin lies.
    QRectF px(const QRectF& mm) const {
        return QRectF((mm.x() + offsetMm.x()) * pxPerMmX, (mm.y() + offsetMm.y()) * pxPerMmY,
                      mm.width() * pxPerMmX, mm.height() * pxPerMmY);
    }

    // Pen widths use the horizontal scale on both axes.
    QPen pen(double mm) const { return QPen(Qt::black, mm * pxPerMmX); }

    double headerHeightMm() const { return headerRows * doc.rowHeightMm; }

    void layOut(QPagedPaintDevice& device);
    void layOutColumns();
    void layOutTitleBlock(QPaintDevice& device);
    double tableTopMm(int page) const;
    void paintPage(QPainter& p, int index) const;
    void paintTitleBlock(QPainter& p) const;
    void paintPhoto(QPainter& p, const QRectF& boxMm, const QImage& image,
                    bool stretch = false) const;
    void paintBoxes(QPainter& p, int page, bool fills) const;
    void paintLine(QPainter& p, const Line& line, double y) const;
};

// Geometry depends on the device's DPI and paint rect, so this must run before any paintPage;
// print calls it right after QPainter::begin.
void ReportPainter::Impl::layOut(QPagedPaintDevice& device) {
    const QPageLayout layout = device.pageLayout();
    const QRectF full = layout.fullRect(QPageLayout::Millimeter);
    // A device that paints from inside its own margins has its origin at the paint rect, while a
    // full-page printer paints from the sheet corner. Example: document margins of 10 mm and a
    // paint rect starting at 5 mm give an offset of 5 mm; with full page it is 10 mm.
    QPointF origin = layout.paintRect(QPageLayout::Millimeter).topLeft();
    if (const auto* printer = dynamic_cast<const QPrinter*>(&device);
        printer && printer->fullPage()) {
        origin = QPointF(0, 0);
    }
    pxPerMmX = device.logicalDpiX() / 25.4;
    pxPerMmY = device.logicalDpiY() / 25.4;
    const QMarginsF& m = doc.marginsMm;
    offsetMm = QPointF(m.left(), m.top()) - origin;
    areaMm = QSizeF(full.width() - m.left() - m.right(), full.height() - m.top() - m.bottom());
    layOutColumns();
    layOutTitleBlock(device);

    pages.clear();
    // Keeps the page-number strip free below the table.
    const double bottom = areaMm.height() - (doc.pageNumbers ? kFooterMm : 0);
    int i = 0;
    const int count = static_cast<int>(lines.size());
    // The do/while yields at least one page even with no lines, so the title and header still
    // print.
    do {
        // tableTopMm takes a 1-based page number, the same numbering as ReportPhoto::page.
        Page page{tableTopMm(static_cast<int>(pages.size()) + 1), i, i};
        double y = page.tableTopMm + headerHeightMm();
        // A line taller than a whole page still gets a page of its own.
        while (i < count && (y + lines[i].heightMm <= bottom + 1e-6 || i == page.first)) {
            y += lines[i].heightMm;
            ++i;
        }
        page.end = i;
        pages.push_back(page);
    } while (i < count);
}

// Example: in a 190 mm area with fixed columns of 40 and 30 mm and two stretch columns with shares
// 1 and 3, the rest of 120 mm splits into 30 and 90. With 200 mm fixed and one stretch column, the
// rest is 15 mm, the total is 215 mm, and every width is scaled by 190/215. When no stretch column
// has a positive share, the rest is split evenly.
void ReportPainter::Impl::layOutColumns() {
    const int n = static_cast<int>(doc.columns.size());
    columnW.assign(n, 0);
    double fixed = 0, shares = 0;
    for (const ReportColumn& c : doc.columns) {
        if (c.widthMm > 0) {
            fixed += c.widthMm;
        } else {
            shares += std::max(0.0, c.stretch);
        }
    }
    const double width = areaMm.width();
    const int stretching =
        static_cast<int>(std::count_if(doc.columns.begin(), doc.columns.end(),
                                       [](const ReportColumn& c) { return c.widthMm <= 0; }));
    // Columns that share the rest get at least 15 mm; all shrink alike when
    // the fixed widths alone overflow the page.
    const double rest = std::max(width - fixed, 15.0 * stretching);
    for (int c = 0; c < n; ++c) {
        const ReportColumn& col = doc.columns[c];
        if (col.widthMm > 0) {
            columnW[c] = col.widthMm;
        } else {
            columnW[c] =
                shares > 0 ? rest * std::max(0.0, col.stretch) / shares : rest / stretching;
        }
    }
    double total = 0;
    for (double w : columnW) total += w;
    if (total > width && total > 0) {
        for (double& w : columnW) w *= width / total;
        total = width;
    }
    columnX.assign(n + 1, (width - total) / 2);  // a narrow table sits in the middle
    for (int c = 0; c < n; ++c) columnX[c + 1] = columnX[c] + columnW[c];
}

// Stacks the title, subtitles and header fields from the top of the area and stores the block's
// height in blockMm. Heights come from font metrics on this device, converted to millimetres.
void ReportPainter::Impl::layOutTitleBlock(QPaintDevice& device) {
    const double width = areaMm.width();
    double y = 0;
    titleMm = QRectF();
    if (!doc.title.isEmpty()) {
        const double h = QFontMetricsF(font(1.9, true), &device).height() / pxPerMmY;
        titleMm = QRectF(0, y, width, h * 1.3);
        y += titleMm.height() + 1;
    }
    subtitleMm.clear();
    const double subtitleH = QFontMetricsF(font(1.05), &device).lineSpacing() / pxPerMmY;
    for (int i = 0; i < doc.subtitles.size(); ++i) {
        subtitleMm.push_back(QRectF(0, y, width, subtitleH * 1.2));
        y += subtitleH * 1.2;
    }
    fields.clear();
    if (!doc.fields.isEmpty()) {
        if (y > 0) y += 2;
        const QFontMetricsF bold(font(1, true), &device);
        const QFontMetricsF plain(font(), &device);
        const double lineH = plain.lineSpacing() / pxPerMmY * 1.4;
        double x = 0;
        for (int i = 0; i < doc.fields.size(); ++i) {
            const ReportField& f = doc.fields[i];
            const double labelW =
                bold.horizontalAdvance(f.label + QStringLiteral(" : ")) / pxPerMmX;
            const double w = std::min(width, labelW + plain.horizontalAdvance(f.value) / pxPerMmX);
            // Fields flow left to right and wrap to a new line when the next one would pass the
            // right edge. A field wider than the page is capped at the page width and takes a line
            // of its own.
            if (x > 0 && x + w > width) {
                x = 0;
                y += lineH;
            }
            fields.push_back({QRectF(x, y, w, lineH), labelW, i});
            x += w + kFieldGapMm;
        }
        y += lineH;
    }
    // No title, subtitles or fields gives a blockMm of 0 and no gap above the table.
    blockMm = y > 0 ? y + kGapMm : 0;
}

// Page 1 starts below the title block. A photo on this page, or on every page (page 0), whose top
// reaches into where the header would be pushes the table below it. Example: blockMm 20 and a 14
// mm header put the header's bottom at 34; a photo from 5 to 40 mm starts above that, so the table
// starts at 43 mm.
double ReportPainter::Impl::tableTopMm(int page) const {
    double top = page == 1 ? blockMm : 0;
    for (const ReportPhoto& photo : doc.photos) {
        if ((photo.page == page || photo.page == 0) && photo.boxMm.top() < top + headerHeightMm()) {
            top = std::max(top, photo.boxMm.bottom() + kGapMm);
        }
    }
    return top;
}

void ReportPainter::Impl::paintTitleBlock(QPainter& p) const {
    p.setPen(Qt::black);
    if (!titleMm.isNull()) drawFitted(p, px(titleMm), doc.title, font(1.9, true), Qt::AlignCenter);
    for (size_t i = 0; i < subtitleMm.size(); ++i) {
        drawFitted(p, px(subtitleMm[i]), doc.subtitles[static_cast<int>(i)], font(1.05),
                   Qt::AlignCenter);
    }
    for (const FieldSpot& spot : fields) {
        const ReportField& f = doc.fields[spot.index];
        const QRectF label(spot.rectMm.x(), spot.rectMm.y(), spot.labelWidthMm,
                           spot.rectMm.height());
        const QRectF value(label.right(), spot.rectMm.y(), spot.rectMm.width() - spot.labelWidthMm,
                           spot.rectMm.height());
        drawFitted(p, px(label), f.label + QStringLiteral(" : "), font(1, true),
                   Qt::AlignLeft | Qt::AlignVCenter);
        drawFitted(p, px(value), f.value, font(), Qt::AlignLeft | Qt::AlignVCenter);
    }
}

void ReportPainter::Impl::paintPhoto(QPainter& p, const QRectF& boxMm, const QImage& image,
                                     bool stretch) const {
    if (image.isNull() || boxMm.isEmpty()) return;
    const QRectF box = px(boxMm);
    // Without stretch, the image is fitted inside the box keeping its proportions and centred.
    QSizeF size = stretch ? box.size()
                          : QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatio);
    const QRectF target(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2,
                        size.width(), size.height());
    const double dpi = pxPerMmX * 25.4;
    // Example: at 1200 dpi a 30 mm target is about 1417 pixels wide. The 300 dpi cap allows a
    // quarter of that, about 354, so a wider image is scaled down before drawing. On devices at or
    // below 300 dpi the cap is the target size itself.
    const QSize sharpest = (target.size() * std::min(1.0, kPhotoDpi / dpi)).toSize();
    if (image.width() > sharpest.width() && sharpest.width() > 0 && sharpest.height() > 0) {
        p.drawImage(target, image.scaled(sharpest,
                                          stretch ? Qt::IgnoreAspectRatio : Qt::KeepAspectRatio,
                                          Qt::SmoothTransformation));
    } else {
        p.drawImage(target, image);
    }
}

// Called twice per page: fills first, under the photos, then frames and text after the photos but
// before the table.
void ReportPainter::Impl::paintBoxes(QPainter& p, int page, bool fills) const {
    for (const ReportBox& box : doc.boxes) {
        // Page 0 means every page.
        if (box.page != page && box.page != 0) continue;
        const QRectF rect = px(box.boxMm);
        if (fills) {
            if (box.fill.isValid()) p.fillRect(rect, box.fill);
            continue;
        }
        if (box.frame) {
            p.setPen(pen(kThinPenMm));
            p.setBrush(Qt::NoBrush);
            p.drawRect(rect);
        }
        if (!box.text.isEmpty()) {
            p.setPen(box.color);
            drawFitted(p, px(box.boxMm.adjusted(0.6, 0.2, -0.6, -0.2)), box.text,
                       font(box.fontScale, box.bold), int(box.align));
        }
    }
}

// Total lines get a grey band across the whole table and bold text. Each cell is painted as a
// picture or as formatted text, then gets its thin frame.
void ReportPainter::Impl::paintLine(QPainter& p, const Line& line, double y) const {
    const int n = static_cast<int>(doc.columns.size());
    const bool total = line.kind != LineKind::Body;
    const QRectF rowMm(columnX[0], y, columnX[n] - columnX[0], line.heightMm);
    if (total) {
        p.fillRect(px(rowMm), line.kind == LineKind::Subtotal ? kSubtotalFill : kTotalFill);
    }
    const QFont cellFont = font(1, total);
    for (int c = 0; c < n; ++c) {
        const QRectF cell(columnX[c], y, columnW[c], line.heightMm);
        // Lines with fewer cells than columns leave the remaining cells blank.
        const QVariant& value = c < line.cells.size() ? line.cells[c] : QVariant();
        if (value.typeId() == QMetaType::QImage) {
            paintPhoto(p, cell.adjusted(0.6, 0.6, -0.6, -0.6), value.value<QImage>());
        } else {
            p.setPen(Qt::black);
            const ReportColumn& column = doc.columns[c];
            // Only the column's horizontal alignment is used; every cell is centred vertically.
            const Qt::Alignment align =
                (column.align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
            drawFitted(p, px(cell.adjusted(kPadMm, 0.3, -kPadMm, -0.3)), cellText(value, column),
                       cellFont, int(align));
        }
        p.setPen(pen(kThinPenMm));
        p.setBrush(Qt::NoBrush);
        p.drawRect(px(cell));
    }
}

// The painting order decides what covers what: title block, box fills, photos, box frames and
// text, header cells, lines, the heavy outer frame and header rule, then the page number.
void ReportPainter::Impl::paintPage(QPainter& p, int index) const {
    const Page& page = pages[index];
    if (index == 0) paintTitleBlock(p);
    paintBoxes(p, index + 1, true);
    for (const ReportPhoto& photo : doc.photos) {
        if (photo.page == index + 1 || photo.page == 0) {
            paintPhoto(p, photo.boxMm, photo.image, photo.stretch);
        }
    }
    paintBoxes(p, index + 1, false);
    const int n = static_cast<int>(doc.columns.size());
    if (n > 0) {
        const double rowH = doc.rowHeightMm;
        for (const HeaderBox& box : header) {
            // Header rows and spans are measured in rowHeightMm from the page's table top.
            const QRectF cell(columnX[box.column], page.tableTopMm + box.row * rowH,
                              columnX[box.column + box.columnSpan] - columnX[box.column],
                              box.rowSpan * rowH);
            p.fillRect(px(cell), kHeaderFill);
            p.setPen(box.color);
            drawFitted(p, px(cell.adjusted(0.6, 0.3, -0.6, -0.3)), box.text, font(1, true),
                       Qt::AlignCenter);
            p.setPen(pen(kThinPenMm));
            p.setBrush(Qt::NoBrush);
            p.drawRect(px(cell));
        }
        double y = page.tableTopMm + headerHeightMm();
        for (int i = page.first; i < page.end; ++i) {
            paintLine(p, lines[i], y);
            y += lines[i].heightMm;
        }
        p.setPen(pen(kFramePenMm));
        p.setBrush(Qt::NoBrush);
        const double left = columnX[0], right = columnX[n];
        const double headerBottom = page.tableTopMm + headerHeightMm();
        // The heavy frame ends at the bottom of the last line on this page.
        p.drawRect(px(QRectF(left, page.tableTopMm, right - left, y - page.tableTopMm)));
        p.drawLine(px(QRectF(left, headerBottom, 0, 0)).topLeft(),
                   px(QRectF(right, headerBottom, 0, 0)).topLeft());
    }
    if (!doc.pageNumbers) return;
    p.setPen(Qt::black);
    const QRectF footer(0, areaMm.height() - kFooterMm, areaMm.width(), kFooterMm);
    // Double blanks: text readers take single-blank gaps between one-character
    // words for letter spacing and would read "1/2".
    drawFitted(p, px(footer),
               QStringLiteral("%1  /  %2").arg(index + 1).arg(static_cast<int>(pages.size())),
               font(0.9), Qt::AlignHCenter | Qt::AlignBottom);
}

// Lines and header depend only on the document, so they are built once; geometry waits for a
// device in print.
ReportPainter::ReportPainter(const ReportDocument& doc) : d(std::make_unique<Impl>()) {
    d->doc = doc;
    d->lines = buildLines(doc);
    d->header = buildHeader(doc, &d->headerRows);
}

ReportPainter::~ReportPainter() = default;

// Each call lays the report out anew for its device, so one painter serves every preview repaint
// and a PDF alike. pageCount is 0 until the first print.
bool ReportPainter::print(QPagedPaintDevice& device, QString* error) {
    QPainter p;
    if (!p.begin(&device)) {
        if (error) *error = QStringLiteral("인쇄를 시작할 수 없습니다.");
        return false;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    d->layOut(device);
    for (int i = 0; i < static_cast<int>(d->pages.size()); ++i) {
        // The first page exists once begin succeeds, so newPage is called only between pages.
        if (i > 0) device.newPage();
        d->paintPage(p, i);
    }
    return p.end();
}

int ReportPainter::pageCount() const { return static_cast<int>(d->pages.size()); }

void previewReport(const ReportDocument& doc, QWidget* parent, bool maximisedFitted) {
    // Full page, so the layout origin is the sheet corner and only the document's margins decide
    // placement.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(a4Layout(doc));
    printer.setFullPage(true);
    printer.setDocName(doc.title);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(doc.title.isEmpty() ? QStringLiteral("미리보기")
                                              : doc.title + QStringLiteral(" - 미리보기"));
    if (const QScreen* screen = dialog.screen()) dialog.resize(screen->availableSize() * 0.8);
    if (doc.previewMaximized) {
        dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
        if (auto* view = dialog.findChild<QPrintPreviewWidget*>()) view->fitInView();
    }
    ReportPainter painter(doc);
    // The preview asks for pages again on every repaint. The painter is local, but exec is modal,
    // so it outlives every request.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested,
                     [&painter](QPrinter* target) { painter.print(*target); });
    if (maximisedFitted) {
        if (auto* view = dialog.findChild<QPrintPreviewWidget*>()) view->fitInView();
        dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    }
    dialog.exec();
}

bool writeReportPdf(const ReportDocument& doc, const QString& path, QString* error) {
    QPdfWriter writer(path);
    writer.setPageLayout(a4Layout(doc));
    writer.setTitle(doc.title);
    writer.setCreator(QStringLiteral("Pelmora"));
    ReportPainter painter(doc);
    // A file of size zero counts as failure even when painting reported success.
    if (!painter.print(writer) || QFileInfo(path).size() == 0) {
        if (error) {
            *error = QStringLiteral(
                         "PDF 화일을 만들 수 없습니다. 폴더가 있는지, 다른 프로그램에서 화일을 "
                         "열고 있지 않은지 확인하십시오.") +
                     QStringLiteral(" (") + QDir::toNativeSeparators(path) + QLatin1Char(')');
        }
        return false;
    }
    return true;
}

QPen ReportCanvas::pen(double widthMm) const { return QPen(Qt::black, widthMm * m_x); }

// No hinting, as in Impl::font, so the preview and the PDF use the same glyph widths.
QFont ReportCanvas::font(const QString& family, double pointSize, bool bold) const {
    QFont f(family);
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

namespace {

QPageLayout freeLayout(const FreeReport& report) {
    return QPageLayout(QPageSize(QPageSize::A4),
                       report.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

}  // namespace

bool printFreeReport(const FreeReport& report, QPagedPaintDevice& device, QString* error) {
    QPainter p;
    if (!p.begin(&device)) {
        if (error) *error = QStringLiteral("인쇄를 시작할 수 없습니다.");
        return false;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The whole sheet is the canvas: the caller keeps its own margins.
    const QSizeF mm = device.pageLayout().fullRect(QPageLayout::Millimeter).size();
    // Pixels per millimetre on each axis, from the device's size over the sheet's. Example: 2480
    // pixels across 210 mm gives about 11.8.
    const ReportCanvas canvas(device.width() / mm.width(), device.height() / mm.height());
    for (int i = 0; i < report.pageCount; ++i) {
        if (i > 0) device.newPage();
        // Without a paint function the pages are left blank.
        if (report.paint) report.paint(p, canvas, i);
    }
    return p.end();
}

void previewFreeReport(const FreeReport& report, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(freeLayout(report));
    printer.setFullPage(true);
    printer.setDocName(report.title);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(report.title);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested,
                     [&report](QPrinter* target) { printFreeReport(report, *target); });
    // The preview opens fitted to the window and maximised.
    if (auto* view = dialog.findChild<QPrintPreviewWidget*>()) {
        view->setZoomMode(QPrintPreviewWidget::FitInView);
    }
    dialog.setWindowState(Qt::WindowMaximized);
    dialog.exec();
}

bool writeFreeReportPdf(const FreeReport& report, const QString& path, QString* error) {
    QPdfWriter writer(path);
    writer.setPageLayout(freeLayout(report));
    writer.setTitle(report.title);
    writer.setCreator(QStringLiteral("Pelmora"));
    // As in writeReportPdf, an empty file counts as failure.
    if (!printFreeReport(report, writer) || QFileInfo(path).size() == 0) {
        if (error) {
            *error = QStringLiteral("PDF 화일을 만들 수 없습니다. (") +
                     QDir::toNativeSeparators(path) + QLatin1Char(')');
        }
        return false;
    }
    return true;
}

}  // namespace pomini::ui

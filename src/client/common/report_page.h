#pragma once
// Printed reports: a screen describes its report as plain data
// (ReportDocument) and one painter draws it page by page, for the print
// preview and for PDF files alike.  Pages are A4; the title block and header
// fields go on the first page, the column header repeats on every page and
// every page ends with "n / m".  Text stays text in the PDF.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPainter;
class QWidget;

namespace pomini::ui {

struct ReportColumn {
    QString title{};
    double widthMm = 0;  // fixed width; 0: a share of the width the fixed columns leave
    double stretch = 1;  // that share, relative to the other such columns
    Qt::Alignment align = Qt::AlignLeft;  // rows are always centred vertically
    // Numbers and decimal texts of the column, e.g. "#,##0" or "#,##0.##"
    // (the picture formats of the grids); empty: shown as given.
    QString numberFormat{};
    QColor titleColor{};  // the title's colour in the column header; invalid: black
};

// A cell of the column header spanning columns and/or header rows.  Each
// column's own title fills the header rows below the last such cell over it,
// so a column without one has its title over all header rows.
struct ReportHeaderCell {
    QString text{};  // "\n" breaks the line
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
};

struct ReportRow {
    // A QString, a number, a QImage (a photo filling the cell, its shape
    // kept) or nothing, one per column.
    QVariantList cells{};
    double heightMm = 0;  // 0: rowHeightMm, or photoRowHeightMm when a cell holds a photo
};

// Subtotals of groups and a grand total.  A group is a run of consecutive
// rows with the same value in groupColumn (the rows come ordered by it).
struct ReportTotals {
    int groupColumn = -1;  // -1: no groups
    QList<int> sumColumns{};
    int labelColumn = 0;  // where "소계" / "합계" is written; the group's value also
                          // shows in groupColumn when that is another column
    QString subtotalLabel = QStringLiteral("소계");
    QString grandTotalLabel = QStringLiteral("합계");
    bool grandTotal = false;
};

// A photo in a fixed box, in mm from the top-left corner inside the margins.
// A box that starts above the column header pushes the table below it.
struct ReportPhoto {
    QImage image{};
    QRectF boxMm{};
    int page = 1;  // 1-based; 0: every page
    bool stretch = false;  // fills the box whatever its shape (calendar cells)
};

// A free box, in mm from the top-left corner inside the margins: a frame, a
// fill and a text, for pages laid out by hand (header boxes, calendars).
// Fills go under the photos, frames and texts over them.
struct ReportBox {
    QRectF boxMm{};
    QString text{};
    double fontScale = 1;
    bool bold = false;
    QColor color = Qt::black;
    QColor fill{};  // invalid: none
    bool frame = false;
    Qt::Alignment align = Qt::AlignCenter;
    int page = 1;  // 1-based; 0: every page
};

struct ReportField {
    QString label{};  // "현장명"
    QString value{};
};

struct ReportDocument {
    QString title;
    QStringList subtitles;      // centred lines under the title
    QList<ReportField> fields;  // "label: value" pairs, left to right, wrapping
    QList<ReportColumn> columns;
    int headerRows = 1;
    QList<ReportHeaderCell> headerCells;
    QList<ReportRow> rows;
    ReportTotals totals;
    QList<ReportPhoto> photos;
    QList<ReportBox> boxes;
    bool pageNumbers = true;  // "n / m" at the foot of every page

    bool landscape = false;
    QMarginsF marginsMm{10, 12, 10, 12};  // left, top, right, bottom
    QString fontFamily = QStringLiteral("NanumGothic");
    double fontSizePt = 9;
    double rowHeightMm = 7;
    double photoRowHeightMm = 30;
    // The preview opens maximised with the whole page in view.
    bool previewMaximized = false;
};

// Draws a document on a paged device (a QPrinter or QPdfWriter).  The page
// size comes from the device, so a preview whose orientation the user turns
// is laid out again for it.
class ReportPainter {
public:
    explicit ReportPainter(const ReportDocument& doc);
    ~ReportPainter();

    // Every page; false with `error` set when the device cannot be painted on.
    bool print(QPagedPaintDevice& device, QString* error = nullptr);
    // The pages of the last print.
    int pageCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The print preview of the document (modal); `maximisedFitted` opens it
// maximised with the whole page in view.
void previewReport(const ReportDocument& doc, QWidget* parent, bool maximisedFitted = false);

// The document as a PDF file at `path`; false with a Korean `error` when it
// could not be written.
bool writeReportPdf(const ReportDocument& doc, const QString& path, QString* error = nullptr);

// Pages whose elements the caller places itself (ID cards, labels): the
// canvas turns mm from the page's top-left corner into device pixels.
class ReportCanvas {
public:
    ReportCanvas(double pxPerMmX, double pxPerMmY) : m_x(pxPerMmX), m_y(pxPerMmY) {}
    QRectF px(const QRectF& mm) const {
        return QRectF(mm.x() * m_x, mm.y() * m_y, mm.width() * m_x, mm.height() * m_y);
    }
    double pxPerMm() const { return m_x; }
    // A pen `widthMm` wide.
    QPen pen(double widthMm) const;
    // A font of `pointSize` for this device (the same glyph widths on every device).
    QFont font(const QString& family, double pointSize, bool bold = false) const;

private:
    double m_x, m_y;
};

struct FreeReport {
    QString title;
    bool landscape = false;
    int pageCount = 0;
    // Draws page `page` (0-based).
    std::function<void(QPainter&, const ReportCanvas&, int page)> paint;
};

// Every page on the device; false with `error` set when it cannot be painted on.
bool printFreeReport(const FreeReport& report, QPagedPaintDevice& device, QString* error = nullptr);
// The print preview (modal), maximised and zoomed to fit the page.
void previewFreeReport(const FreeReport& report, QWidget* parent);
// The pages as a PDF file at `path`; false with a Korean `error` when not written.
bool writeFreeReportPdf(const FreeReport& report, const QString& path, QString* error = nullptr);

}  // namespace pomini::ui

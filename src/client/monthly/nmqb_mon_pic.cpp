/*
 * Lays out the personal monthly photo page as boxes and photos placed in millimetres inside the
 * margins. The head block holds the registered photo, year and month, name, juno, site and print
 * stamp. Below it come a weekday header row and up to six week rows of day cells, each with the
 * day number, the arrival and departure photos and both times. Everything is built in the
 * constructor, and preview and writePdf render the same document.
 */
#include "monthly/nmqb_mon_pic.h"

#include "core/month_weeks.h"

namespace pomini::monthly {
namespace {

const char* const kWeekdays[] = {"일(日)", "월(月)", "화(火)", "수(水)", "목(木)", "금(金)", "토(土)"};
const QColor kHeadFill(255, 255, 128);
const QColor kMaroon(128, 0, 0);

// The page inside its margins is 190 × 273 mm.
constexpr double kWidthMm = 190;
constexpr double kHeadBoxMm = 40;
constexpr double kCalTopMm = 44;
constexpr double kCalHeadMm = 7;
// The calendar fills the height exactly: 44 + 7 + 6 × 37 = 273 mm.
constexpr double kRowMm = 37;
// 190 / 7 ≈ 27.14 mm per weekday column.
constexpr double kColMm = kWidthMm / 7;

ui::ReportBox box(QRectF rect, QString text, double scale = 1, bool bold = false,
                  QColor colour = Qt::black, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    ui::ReportBox b;
    b.boxMm = rect;
    b.text = std::move(text);
    b.fontScale = scale;
    b.bold = bold;
    b.color = colour;
    b.align = align;
    return b;
}

}  // namespace

TfrmNMQBMonPic::TfrmNMQBMonPic(MonPicReportInput in) {
    // The page is laid out by hand: no title block, no page number.
    m_doc.pageNumbers = false;
    // On an A4 portrait page these margins leave 210 − 20 by 297 − 24, the 190 × 273 mm the
    // constants assume.
    m_doc.marginsMm = QMarginsF(10, 12, 10, 12);
    ui::ReportDocument& d = m_doc;

    ui::ReportBox frame;
    frame.boxMm = QRectF(0, 0, kWidthMm, kHeadBoxMm);
    frame.frame = true;
    d.boxes << frame;
    // The registered photo sits in the head frame's left 28 × 36 mm; the text boxes start at x =
    // 34 to clear it.
    if (!in.photo.isNull()) d.photos << ui::ReportPhoto{in.photo, QRectF(2, 2, 28, 36), 1, true};
    d.boxes << box(QRectF(0, 3, kWidthMm, 10),
                   in.yearText + QStringLiteral("년 ") + in.monthText + QStringLiteral("월 "), 1.7,
                   true, Qt::black, Qt::AlignCenter);
    d.boxes << box(QRectF(34, 15, 70, 7), in.name, 1.3, true);
    d.boxes << box(QRectF(34, 23, 70, 7), in.juno, 1.1, true);
    d.boxes << box(QRectF(34, 31, 70, 7), in.site, 1.1);
    d.boxes << box(QRectF(104, 31, 84, 7), QStringLiteral("출력일자 : ") + in.printedAt, 1, false,
                   Qt::black, Qt::AlignRight | Qt::AlignVCenter);

    for (int c = 0; c < 7; ++c) {
        // Here c counts from 0 (Sunday) to 6 (Saturday): Sunday's heading is maroon and Saturday's
        // blue.
        QColor colour = c == 0 ? kMaroon : c == 6 ? QColor(Qt::blue) : QColor(Qt::black);
        ui::ReportBox head = box(QRectF(c * kColMm, kCalTopMm, kColMm, kCalHeadMm),
                                 QString::fromUtf8(kWeekdays[c]), 1.1, true, colour, Qt::AlignCenter);
        head.fill = kHeadFill;
        head.frame = true;
        d.boxes << head;
    }

    const core::MonthGrid grid = core::monthGrid(in.year, in.month);
    for (int r = 1; r <= 6; ++r) {
        for (int c = 1; c <= 7; ++c) {
            // Row and column count from 1 here, so column 1 is Sunday and its day number is red.
            const int day = grid.dayAt(r, c);
            if (day == 0) continue;  // a disabled cell prints nothing
            const double x = (c - 1) * kColMm;
            const double y = kCalTopMm + kCalHeadMm + (r - 1) * kRowMm;
            ui::ReportBox shp;
            shp.boxMm = QRectF(x, y, kColMm, kRowMm);
            shp.frame = true;
            d.boxes << shp;
            const QColor dayColour = c == 1 ? QColor(Qt::red) : c == 7 ? QColor(Qt::blue)
                                                                      : QColor(Qt::black);
            d.boxes << box(QRectF(x + 0.8, y + 0.5, 10, 5), QString::number(day), 1, true,
                           dayColour);
            // A day with no record keeps only its frame and number.
            const auto found = in.days.constFind(day);
            if (found == in.days.constEnd()) continue;
            const MonPicDay& rec = *found;
            // A photo that cannot be drawn (none, or not a picture) is left out.
            if (!rec.in.isNull()) {
                // Inside a 37 mm cell the number takes the top 5 mm, arrival photo y+6 to y+18.5,
                // departure photo y+19 to y+31.5, then the two time lines.
                d.photos << ui::ReportPhoto{rec.in, QRectF(x + 1, y + 6, kColMm - 2, 12.5), 1, true};
            }
            if (!rec.out.isNull()) {
                d.photos << ui::ReportPhoto{rec.out, QRectF(x + 1, y + 19, kColMm - 2, 12.5), 1,
                                            true};
            }
            d.boxes << box(QRectF(x + 0.3, y + 31.6, kColMm - 0.6, 2.8), rec.inTime, 0.75, false,
                           Qt::blue, Qt::AlignCenter);
            d.boxes << box(QRectF(x + 0.3, y + 34.2, kColMm - 0.6, 2.8), rec.outTime, 0.75, false,
                           Qt::red, Qt::AlignCenter);
        }
    }
}

void TfrmNMQBMonPic::preview(QWidget* parent) const { ui::previewReport(m_doc, parent, true); }

bool TfrmNMQBMonPic::writePdf(const QString& path, QString* error) const {
    return ui::writeReportPdf(m_doc, path, error);
}

}  // namespace pomini::monthly

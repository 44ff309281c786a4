// Report pages: a grouped report with photos and a two-row header drawn to an
// A4 PDF and read back with poppler's tools, and the same pages in the preview.
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "common/report_page.h"

using namespace pomini;

namespace {

// Waits up to 60 s. On a timeout or non-zero exit it logs stderr and returns an empty string, so
// the caller's later regex or contains checks fail instead of hanging.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning() << program << args << p.readAllStandardError();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Left half in `left`, right half in `right`. For width 640, x 0..319 is `left`, which lets a
// check tell whether the drawn photo was flipped.
QImage halves(QSize size, QColor left, QColor right) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(right);
    // The temporary QPainter is destroyed at the semicolon, ending painting before the image is
    // returned.
    QPainter(&image).fillRect(0, 0, size.width() / 2, size.height(), left);
    return image;
}

// In millimetres from the print area's top left. labourReport and the pixel check shift it by the
// same areaWidth minus its width.
const QRectF kBoxMm(0, 0, 32, 24);  // the fixed photo, moved to the right edge below

// A monthly labour report: two sites as groups, a photo per site, the
// 출역 header cell over the day and work-unit columns.
ui::ReportDocument labourReport(bool landscape) {
    ui::ReportDocument doc;
    doc.landscape = landscape;
    doc.title = QStringLiteral("월별 노무비 명세서");
    doc.subtitles = {QStringLiteral("2024년 3월분")};
    doc.fields = {{QStringLiteral("현장명"), QStringLiteral("전체 현장")},
                  {QStringLiteral("기간"), QStringLiteral("2024-03-01 ~ 2024-03-31")}};
    // The column formats are what make the totals read "495,000" and "62.75" in the PDF text.
    doc.columns = {{QStringLiteral("현장"), 0, 1.4},
                   {QStringLiteral("성명"), 24},
                   {QStringLiteral("사진"), 22, 1, Qt::AlignCenter},
                   {QStringLiteral("일수"), 16, 1, Qt::AlignRight, QStringLiteral("#,##0")},
                   {QStringLiteral("공수"), 16, 1, Qt::AlignRight, QStringLiteral("#,##0.0#")},
                   {QStringLiteral("노무비"), 30, 1, Qt::AlignRight, QStringLiteral("#,##0")},
                   {QStringLiteral("비고"), 0, 1}};
    doc.headerRows = 2;
    // Together with headerRows = 2, this is the header cell that the word-box checks below find
    // above 일수 and 공수 (columns 3 and 4).
    doc.headerCells = {{QStringLiteral("출역"), 0, 3, 1, 2}};
    // Bright green exists only in this cell photo. The whole-page scan counts it to prove the
    // first row's photo was drawn.
    const QImage face = halves({300, 400}, Qt::green, Qt::darkGreen);
    // Money is given as int, double and string, and work units as strings. The 강남 subtotal is
    // still 150000+180000+165000 = 495,000, and the units 20+21.5+21.25 = 62.75.
    doc.rows = {
        {{QStringLiteral("강남 1공구"), QStringLiteral("김철수"), face, 20, QStringLiteral("20"),
          150000}},
        {{QStringLiteral("강남 1공구"), QStringLiteral("이영희"), QVariant(), 22,
          QStringLiteral("21.5"), 180000.0, QStringLiteral("야간 작업 포함, 주말 출역 2일")}},
        {{QStringLiteral("강남 1공구"), QStringLiteral("O'Neil"), QVariant(), 21,
          QStringLiteral("21.25"), QStringLiteral("165000")}},
    };
    // Thirty more rows push the report past one page. 30 × 160000 gives the 4,800,000 subtotal and
    // a grand total of 5,295,000.
    for (int i = 0; i < 30; ++i) {
        doc.rows.push_back({{QStringLiteral("판교 2공구"), QStringLiteral("근로자%1").arg(i + 1),
                             QVariant(), 10, QStringLiteral("10"), 160000}});
    }
    // Groups on the site column, labels totals in the name column, and sums days, units and money.
    // Two groups plus grandTotal give two 소계 and one 합계.
    doc.totals.groupColumn = 0;
    doc.totals.labelColumn = 1;
    doc.totals.sumColumns = {3, 4, 5};
    doc.totals.grandTotal = true;
    // Page width in mm minus 20: 190 portrait, 277 landscape. The photo's left edge is then at 190
    // − 32 = 158 mm, so its right edge meets the area's edge.
    const double areaWidth = (landscape ? 297 : 210) - 20;
    doc.photos = {
        {halves({640, 480}, Qt::red, Qt::blue), kBoxMm.translated(areaWidth - kBoxMm.width(), 0)}};
    return doc;
}

struct Word {
    QString text;
    QRectF box;
};

// The words of one page with their boxes (pdftotext -bbox).
QList<Word> words(const QString& pdf, int page) {
    // With -bbox, pdftotext writes HTML in which every word is a <word> element with its box in
    // points, origin at the top left.
    const QString html =
        run(QStringLiteral("pdftotext"),
            {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
             QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    // Captures xMin, yMin, xMax, yMax, then the text. It depends on pdftotext's attribute order.
    static const QRegularExpression re(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<Word> out;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out.push_back(
            {m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                   QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return out;
}

// Returns the first word with this exact text, or a null QRectF, which the isNull checks catch.
QRectF wordBox(const QList<Word>& list, const QString& text) {
    for (const Word& w : list) {
        if (w.text == text) return w.box;
    }
    return {};
}

}  // namespace

class ReportPageTest : public QObject {
    Q_OBJECT

private slots:
    // Creates the screenshot folder up front, so the PDF copy and PNG saves below have somewhere
    // to go.
    void initTestCase() { QDir().mkpath(QStringLiteral(POMINI_SCREENSHOT_DIR)); }

    void groupedReportToA4Pdf_data() {
        QTest::addColumn<bool>("landscape");
        QTest::newRow("portrait") << false;
        QTest::newRow("landscape") << true;
    }

    void groupedReportToA4Pdf() {
        QFETCH(bool, landscape);
        QTemporaryDir dir;
        // A Korean file name with a space exercises path handling in writeReportPdf.
        const QString pdf = dir.filePath(QStringLiteral("노무비 명세서.pdf"));
        QString error;
        QVERIFY2(ui::writeReportPdf(labourReport(landscape), pdf, &error), qPrintable(error));
        const QString shot =
            QStringLiteral(POMINI_SCREENSHOT_DIR "/report_%1")
                .arg(landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
        // QFile::copy does not overwrite, so the previous run's file is removed first.
        QFile::remove(shot + QStringLiteral(".pdf"));
        QFile::copy(pdf, shot + QStringLiteral(".pdf"));

        const QString info = run(QStringLiteral("pdfinfo"), {pdf});
        static const QRegularExpression sizeRe(
            QStringLiteral(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)"));
        const auto size = sizeRe.match(info);
        QVERIFY2(size.hasMatch(), qPrintable(info));
        // A4 in points (210 × 297 mm at 72/25.4). The 1.5 pt tolerance absorbs rounding in
        // pdfinfo's output.
        const QSizeF a4 = landscape ? QSizeF(842, 595) : QSizeF(595, 842);
        QVERIFY2(qAbs(size.captured(1).toDouble() - a4.width()) < 1.5 &&
                     qAbs(size.captured(2).toDouble() - a4.height()) < 1.5,
                 qPrintable(size.captured(0)));
        static const QRegularExpression pagesRe(QStringLiteral(R"(Pages:\s+(\d+))"));
        // An empty or unmatched pdfinfo output gives 0 here, which fails the check that follows.
        const int pages = pagesRe.match(info).captured(1).toInt();
        QVERIFY2(pages >= 2, qPrintable(info));
        // The font must be embedded in the PDF.
        QVERIFY(run(QStringLiteral("pdffonts"), {pdf}).contains(QStringLiteral("NanumGothic")));

        // Real text: the title block, the merged header, totals as the columns format them.
        const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        for (const char* expected :
             {"월별 노무비 명세서", "2024년 3월분", "현장명", "2024-03-01 ~ 2024-03-31", "출역",
              "일수", "공수", "노무비", "소계", "합계", "495,000", "62.75", "4,800,000",
              "5,295,000", "O'Neil"}) {
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        }
        // Exactly two 소계, one per site group.
        QCOMPARE(text.count(QStringLiteral("소계")), 2);

        // The column header and "n / m" on every page, the title block only on the first.
        const QString last =
            run(QStringLiteral("pdftotext"),
                {QStringLiteral("-f"), QString::number(pages), QStringLiteral("-l"),
                 QString::number(pages), pdf, QStringLiteral("-")});
        QVERIFY(last.contains(QStringLiteral("성명")));
        QVERIFY(last.contains(QStringLiteral("출역")));
        // With pages = 3, this looks for "3 / 3".
        QVERIFY(last.contains(QStringLiteral("%1 / %1").arg(pages)));
        QVERIFY(last.contains(QStringLiteral("합계")));
        QVERIFY(!last.contains(QStringLiteral("월별 노무비 명세서")));

        // 출역 spans the day and work-unit columns, one header row above their titles.
        const QList<Word> first = words(pdf, 1);
        const QRectF over = wordBox(first, QStringLiteral("출역"));
        const QRectF days = wordBox(first, QStringLiteral("일수"));
        const QRectF units = wordBox(first, QStringLiteral("공수"));
        QVERIFY(!over.isNull() && !days.isNull() && !units.isNull());
        // y grows downward in the bbox, so a smaller bottom than the titles' top means the cell
        // sits on the row above.
        QVERIFY(over.bottom() < days.top() && over.bottom() < units.top());
        // The centre of 출역 lies between 일수's right edge and 공수's left edge, so it spans both.
        QVERIFY(days.right() < over.center().x() && over.center().x() < units.left());
        // 성명 stands over both header rows: centred between them.
        const QRectF name = wordBox(first, QStringLiteral("성명"));
        QVERIFY(name.top() > over.top() && name.bottom() < days.bottom());

        // Page 1 as a picture: the fixed photo where it was placed, the cell photo drawn.
        const QString png = dir.filePath(QStringLiteral("page1"));
        // 100 dpi. -singlefile writes `png` plus ".png" with no page-number suffix.
        run(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"),
             QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
             QStringLiteral("-singlefile"), pdf, png});
        const QImage page(png + QStringLiteral(".png"));
        QVERIFY(!page.isNull());
        QVERIFY(page.save(shot + QStringLiteral("_page1.png")));
        // About 3.94 pixels per mm at 100 dpi.
        const double pxPerMm = 100 / 25.4;
        const double areaWidth = (landscape ? 297 : 210) - 20;
        // Page coordinates: a 10 mm left margin and 12 mm down. In portrait the box spans x
        // 168..200 and y 12..36 mm.
        const QRectF box = kBoxMm.translated(10 + areaWidth - kBoxMm.width(), 12);
        auto at = [&](double xMm, double yMm) {
            return QColor(page.pixel(int(xMm * pxPerMm), int(yMm * pxPerMm)));
        };
        int coloured = 0, samples = 0;
        // Samples every millimetre, inset 1 mm to skip anti-aliased edges. In portrait that is 30
        // × 22 = 660 samples.
        for (double y = box.top() + 1; y < box.bottom() - 1; y += 1) {
            for (double x = box.left() + 1; x < box.right() - 1; x += 1) {
                const QColor c = at(x, y);
                // Counts only strongly red or strongly blue pixels, the two halves of the fixed
                // photo.
                coloured += (c.red() > 200 && c.green() < 60 && c.blue() < 60) ||
                            (c.blue() > 200 && c.red() < 60 && c.green() < 60);
                ++samples;
            }
        }
        QVERIFY2(coloured > samples * 0.95, qPrintable(QString::number(coloured)));
        // Taken 4 mm inside each side on the centre line, where each half's colour is solid.
        const QColor left = at(box.left() + 4, box.center().y());
        const QColor right = at(box.right() - 4, box.center().y());
        QVERIFY(left.red() > 230 && left.blue() < 40);  // not mirrored or turned
        QVERIFY(right.blue() > 230 && right.red() < 40);
        // Scans the whole page for strong green. Only the bright half of the cell photo passes:
        // dark green has green 128.
        int green = 0;
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                const QColor c(page.pixel(x, y));
                green += c.green() > 200 && c.red() < 60 && c.blue() < 60;
            }
        }
        QVERIFY2(green > 100, "the photo in the first row is missing");
    }

    // A folder that does not exist is not created. writeReportPdf returns false with a Korean
    // message.
    void pdfIntoMissingFolderFails() {
        QTemporaryDir dir;
        QString error;
        QVERIFY(!ui::writeReportPdf(labourReport(false),
                                    dir.filePath(QStringLiteral("없는 폴더/a.pdf")), &error));
        QVERIFY2(error.contains(QStringLiteral("PDF 화일을 만들 수 없습니다")), qPrintable(error));
    }

    // The preview draws the same pages through the same painter.
    void previewShowsThePages() {
        // Stays −1 if the preview never shows pages, which fails the final comparison.
        int shown = -1;
        QTimer poll;
        poll.setInterval(50);
        int tries = 0;
        // Every 50 ms while previewReport's modal dialog runs its loop: once pages exist, it
        // records the count and a screenshot, then closes the dialog. After 100 empty tries (about
        // 5 s) it closes the dialog anyway so the test cannot hang.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            auto* preview = dialog->findChild<QPrintPreviewWidget*>();
            if (preview && preview->pageCount() > 0) {
                shown = preview->pageCount();
                dialog->grab().save(QStringLiteral(POMINI_SCREENSHOT_DIR "/report_preview.png"));
            } else if (++tries < 100) {
                return;
            }
            dialog->reject();
        });
        poll.start();
        // Blocks until the timer rejects the dialog.
        ui::previewReport(labourReport(true), nullptr);
        poll.stop();

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("a.pdf"));
        QVERIFY(ui::writeReportPdf(labourReport(true), pdf));
        static const QRegularExpression pagesRe(QStringLiteral(R"(Pages:\s+(\d+))"));
        // The preview and the PDF must give the same page count for the same landscape report.
        QCOMPARE(shown, pagesRe.match(run(QStringLiteral("pdfinfo"), {pdf})).captured(1).toInt());
    }
};

QTEST_MAIN(ReportPageTest)
#include "test_report_page.moc"

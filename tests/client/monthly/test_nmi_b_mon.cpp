// "월별 출/퇴근 관리" against the real servers: the day header from the
// holiday calendar, the sheet with its corrected times and headcount, the
// resident number as the user may see it on screen, in the workbook and on
// the printed page, the workbook read back, the print preview and its PDF,
// and the site-bound user's screen.
#include <QDir>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "common/excel_export.h"
#include "common/file_names.h"
#include "common/globals.h"
#include "month_sheet_member.h"
#include "monthly/nmi_b_mon.h"
#include "monthly/nmq_b_mon.h"

using namespace pomini;
using monthly::TfrmNMIBMon;

namespace {

// Runs an external tool and waits up to 60 seconds. On a timeout or a nonzero exit it logs stderr
// and returns an empty string, so the callers' contains checks fail instead of the run aborting.
// Otherwise it returns stdout decoded as UTF-8.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning() << program << args << p.readAllStandardError();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// An .xlsx file is a zip archive; unzip -p writes one part of it to stdout, so the XML of that
// part can be searched as text.
QString unzipEntry(const QString& file, const QString& entry) {
    return run(QStringLiteral("unzip"), {QStringLiteral("-p"), file, entry});
}

// Screenshots go to POMINI_SCREENSHOT_DIR, or to "screenshots" under the working directory,
// created when missing.
QString shotDir() {
    const QString dir =
        qEnvironmentVariable("POMINI_SCREENSHOT_DIR", QStringLiteral("screenshots"));
    QDir().mkpath(dir);
    return dir;
}

}  // namespace

// Runs the monthly attendance screen against the real servers; every slot shares one logged-in
// main window, m_main, and the March data seeded once in initTestCase.
class NmiBMonTest : public clienttest::MonthSheetMemberTest {
    Q_OBJECT

    std::unique_ptr<app::TfrmMain> m_main;

    // The screen on March 2026 with the fixture site chosen.
    TfrmNMIBMon* openMarch(const char* scode = kSite) {
        // Returns null when the screen does not open or the site code is not in the picker's list,
        // so each caller QVERIFYs the result.
        auto* screen = clienttest::openScreen<TfrmNMIBMon>(*m_main, QStringLiteral("TfrmNMIBMon"));
        if (!screen) return nullptr;
        screen->yearMonth()->setYyyymm(QStringLiteral("202602"));
        screen->yearMonth()->month()->setValue(3);
        if (!screen->picker()->sites().locate(QStringLiteral("scode"),
                                              {QString::fromLatin1(scode)})) {
            return nullptr;
        }
        return screen;
    }

    void closeScreen(TfrmNMIBMon* screen) {
        screen->closeScreen();
        // Polls until no form of that name is left, since the form may not be gone the moment
        // closeScreen returns.
        QTRY_VERIFY(!ui::foFormByName(QStringLiteral("frmNMIBMon")));
    }

    // The grid row of a worker by name, -1 when not listed.
    static int rowOf(TfrmNMIBMon* screen, const QString& name) {
        // Compares column 0's display text and returns the first matching row.
        const QAbstractItemModel* m = screen->sheetModel();
        for (int r = 0; r < m->rowCount(); ++r) {
            if (m->index(r, 0).data().toString() == name) return r;
        }
        return -1;
    }

    static QModelIndex dayCell(TfrmNMIBMon* screen, int row, int day) {
        // Day d sits d - 1 columns after kSheetDayColumn0, e.g. the 1st at kSheetDayColumn0 and
        // the 31st thirty columns later.
        return screen->sheetModel()->index(row, monthly::kSheetDayColumn0 + day - 1);
    }

private slots:
    void initTestCase() {
        startMonthTests();
        seedMarch();
        m_main = login();
        QVERIFY(m_main);
    }
    void cleanupTestCase() {
        m_main.reset();
        stopMonthTests();
    }
    void init() {
        // Slots change gbJunoView, so each starts with it off and the recorded messages cleared.
        ui::globals().gbJunoView = false;
        m_msg.clear();
    }

    void dayHeaderFromTheHolidayCalendar() {
        struct Case {
            const char* name;
            bool calendarRow;
            QList<int> red, blue, plain;
        };
        // In March 2026 the Sundays are 1, 8, 15, 22 and 29 and the Saturdays 7 to 28. With a row
        // flagging only the 1st, the other Sundays turn plain.
        const Case cases[] = {
            // Without March's row the Sundays are the holidays.
            {"no row", false, {1, 8, 15, 22, 29}, {7, 14, 21, 28}, {2, 3, 31}},
            // With a row only its flagged days are; Saturdays stay blue.
            {"row flags the 1st", true, {1}, {7, 14, 21, 28}, {8, 15, 22, 29, 3}},
        };
        for (const Case& c : cases) {
            // March's row is deleted before each case, so the no-row case never sees a row left by
            // another case; setMarchHolidays rebuilds it for the second.
            sql("delete from plday where member_mid = $1 and bdyyyymm = '202603'", {kMonMid});
            if (c.calendarRow) setMarchHolidays({1});
            TfrmNMIBMon* screen = openMarch();
            QVERIFY2(screen, c.name);
            for (int d : c.red) {
                QCOMPARE(screen->dayHead(d).font, QColor(Qt::red));
                QCOMPARE(screen->dayHead(d).fill, QColor(252, 245, 245));
            }
            for (int d : c.blue) {
                QCOMPARE(screen->dayHead(d).font, QColor(Qt::blue));
                QCOMPARE(screen->dayHead(d).fill, QColor(244, 247, 251));
            }
            for (int d : c.plain) {
                QCOMPARE(screen->dayHead(d).font, QColor(Qt::black));
                QCOMPARE(screen->dayHead(d).fill, QColor(Qt::white));
            }
            QCOMPARE(screen->dayHead(3).caption, QStringLiteral("3 화"));
            // The grid's title row shows the same captions and tints.
            const QAbstractItemModel* m = screen->sheetModel();
            // Index 7 past the first day column is the 8th, a Sunday. The title row's background
            // must equal dayHead(8).fill: the holiday tint without a row, white when only the 1st
            // is flagged.
            const int col8 = monthly::kSheetDayColumn0 + 7;
            QCOMPARE(m->headerData(col8, Qt::Horizontal).toString(), QStringLiteral("8 일"));
            QCOMPARE(m->headerData(col8, Qt::Horizontal, Qt::BackgroundRole).value<QColor>(),
                     screen->dayHead(8).fill);
            if (!c.calendarRow) shot(screen, QStringLiteral("nmi_b_mon_header"));

            // February 2026: no caption past the 28th, and the change closed the sheet.
            QTest::mouseClick(screen->btnQuery(), Qt::LeftButton);
            QVERIFY(screen->sheet().active());
            screen->yearMonth()->month()->setValue(2);
            QVERIFY(!screen->sheet().active());
            QVERIFY(screen->statusText()->text().isEmpty());
            QCOMPARE(screen->dayHead(28).caption, QStringLiteral("28 토"));
            for (int d : {29, 30, 31}) QVERIFY(screen->dayHead(d).caption.isEmpty());
            closeScreen(screen);
        }
        // March is left without a holiday row, as seedMarch made it, for the slots that follow.
        sql("delete from plday where member_mid = $1 and bdyyyymm = '202603'", {kMonMid});
    }

    void sheetShowsCorrectedTimesOrderAndHeadcount() {
        TfrmNMIBMon* screen = openMarch();
        QVERIFY(screen);
        QTest::mouseClick(screen->btnQuery(), Qt::LeftButton);
        // The headcount is 3 because the fourth seeded worker only appears at the other site.
        QCOMPARE(screen->statusText()->text(), QStringLiteral(" 현장 출근인원 :    3명"));
        QCOMPARE(rowOf(screen, QStringLiteral("최타현")), -1);  // another site's worker

        struct Expect {
            const char* name;
            int day;
            const char* in;
            QColor inColor;
            const char* out;
            QColor outColor;
        };
        // A corrected arrival shows the terminal's time in blue, and a corrected departure shows
        // the terminal's time in red. A missing departure, or a day with no rows, is empty.
        const Expect expects[] = {
            // The terminal's time in blue, not the corrected 08:10.
            {"김철수", 2, "07:55", Qt::blue, "18:00", Qt::black},
            {"김철수", 3, "07:50", Qt::black, "17:30", Qt::black},
            {"이영희", 3, "08:00", Qt::black, "17:00", Qt::red},
            {"박민수", 3, "08:05", Qt::black, "", Qt::black},
            {"박민수", 31, "07:40", Qt::black, "16:00", Qt::black},
            {"박민수", 2, "", Qt::black, "", Qt::black},
        };
        for (const Expect& e : expects) {
            const int row = rowOf(screen, QString::fromUtf8(e.name));
            QVERIFY2(row >= 0, e.name);
            const QModelIndex cell = dayCell(screen, row, e.day);
            QCOMPARE(cell.data(monthly::MonthSheetModel::ArrivalRole).toString(),
                     QString::fromUtf8(e.in));
            QCOMPARE(cell.data(monthly::MonthSheetModel::DepartureRole).toString(),
                     QString::fromUtf8(e.out));
            // Colours are checked only where the expected text is not empty.
            if (*e.in) {
                QCOMPARE(cell.data(monthly::MonthSheetModel::ArrivalColorRole).value<QColor>(),
                         e.inColor);
            }
            if (*e.out) {
                QCOMPARE(cell.data(monthly::MonthSheetModel::DepartureColorRole).value<QColor>(),
                         e.outColor);
            }
        }

        // The order box re-sorts in memory; the wheel moves one worker a notch.
        const QAbstractItemModel* m = screen->sheetModel();
        auto names = [m] {
            QStringList n;
            for (int r = 0; r < m->rowCount(); ++r) n << m->index(r, 0).data().toString();
            return n;
        };
        QCOMPARE(names(), (QStringList{QStringLiteral("김철수"), QStringLiteral("박민수"),
                                       QStringLiteral("이영희")}));
        // The second order matches the seeded resident numbers in ascending order, and it comes
        // without a new query; index 0 gives the names in alphabetical order.
        screen->cbSearch()->setCurrentIndex(1);
        QCOMPARE(names(), (QStringList{QStringLiteral("이영희"), QStringLiteral("김철수"),
                                       QStringLiteral("박민수")}));
        screen->sheet().first();
        // Sends a synthetic wheel event to the grid's viewport at (50, 50); a delta of -120 is one
        // notch down.
        auto wheel = [screen](int delta) {
            QWidget* vp = screen->grid()->viewport();
            QWheelEvent e(QPointF(50, 50), vp->mapToGlobal(QPointF(50, 50)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(vp, &e);
        };
        // One notch down from the first record moves exactly one record: the dataset's record
        // number and the grid's current row both read 1. A notch down and back up then returns to
        // it.
        wheel(-120);
        QCOMPARE(screen->sheet().recNo(), 1);
        QCOMPARE(screen->grid()->currentIndex().row(), 1);
        wheel(-120);
        wheel(120);
        QCOMPARE(screen->sheet().recNo(), 1);
        // The default order is restored before the screenshot and before later slots.
        screen->cbSearch()->setCurrentIndex(0);
        shot(screen, QStringLiteral("nmi_b_mon"));
        closeScreen(screen);
    }

    // 801231-1234567 as each place shows it, with and without the right to see it.
    void residentNumberAsTheUserMaySeeIt_data() {
        QTest::addColumn<bool>("junoView");
        QTest::addColumn<QString>("shown");
        // The masked form keeps the first digit after the dash and stars the remaining six digits.
        QTest::newRow("masked") << false << QStringLiteral("801231-1******");
        QTest::newRow("whole") << true << QStringLiteral("801231-1234567");
    }
    void residentNumberAsTheUserMaySeeIt() {
        QFETCH(bool, junoView);
        QFETCH(QString, shown);
        ui::globals().gbJunoView = junoView;
        TfrmNMIBMon* screen = openMarch();
        QVERIFY(screen);
        QTest::mouseClick(screen->btnQuery(), Qt::LeftButton);
        const int row = rowOf(screen, QStringLiteral("김철수"));
        // Column 1 holds the resident number as this user may see it.
        QCOMPARE(screen->sheetModel()->index(row, 1).data().toString(), shown);

        screen->exportExcel();
        // The shared-strings part holds the text of every cell, so one search covers the whole
        // workbook; the unmasked tail may appear only with the right.
        const QString strings =
            unzipEntry(screen->excelPath(), QStringLiteral("xl/sharedStrings.xml"));
        QVERIFY2(strings.contains(shown), qPrintable(strings));
        QCOMPARE(strings.contains(QStringLiteral("1234567")), junoView);

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
        QVERIFY(screen->report().writePdf(pdf));
        // pdftotext with "-" writes the text to stdout; the printed page must mask the number just
        // as the screen does.
        const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY2(text.contains(shown), qPrintable(text));
        QCOMPARE(text.contains(QStringLiteral("1234567")), junoView);
        closeScreen(screen);
    }

    void workbookReadBack() {
        TfrmNMIBMon* screen = openMarch();
        QVERIFY(screen);
        // Nothing to save before a query.
        screen->exportExcel();
        QCOMPARE(m_msg.texts, QStringList{ui::kMsgQueryFirst});
        m_msg.clear();

        QTest::mouseClick(screen->btnQuery(), Qt::LeftButton);
        const QString path = screen->excelPath();
        // The path is known once a query has run; its name is built from the month and the site
        // name.
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("월별출퇴근관리_202603_강남현장.xlsx"));
        // Removing the file first makes this click write a fresh workbook.
        QFile::remove(path);
        QTest::mouseClick(screen->btnExcel(), Qt::LeftButton);
        // The question gives the native path after two carriage returns, under the caption "EXCEL
        // 저장"; the last message confirms the save.
        QCOMPARE(m_msg.texts.value(0), monthly::kAskMonthSheetExcel + QStringLiteral("\r\r") +
                                           QDir::toNativeSeparators(path) +
                                           QStringLiteral(" 로 저장됩니다."));
        QCOMPARE(m_msg.captions.value(0), QStringLiteral("EXCEL 저장"));
        QCOMPARE(m_msg.last(), monthly::kMsgSaved);
        // The main window's bar followed the three workers and went back to 0.
        auto* bar = m_main->prsbWork();
        // The bar's maximum is one step per worker, 3 here, and it is back at 0 after the export.
        QCOMPARE(bar->maximum(), 3);
        QCOMPARE(bar->value(), 0);

        const QString strings = unzipEntry(path, QStringLiteral("xl/sharedStrings.xml"));
        for (const char* s : {"<t>NO</t>", "<t>이름/주민등록번호</t>", "<t>외주/직종</t>",
                              "<t>1(일)</t>", "<t>3(화)</t>", "<t>31(화)</t>", "<t>김철수</t>",
                              "<t>대한외주</t>", "<t>철근공</t>", "<t>07:55</t>", "<t>18:00</t>"}) {
            QVERIFY2(strings.contains(QString::fromUtf8(s)), s);
        }
        const QString sheet = unzipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml"));
        // Two rows a worker, the number merged over both.
        for (const char* merge : {"A2:A3", "A4:A5", "A6:A7"}) {
            QVERIFY2(
                sheet.contains(QStringLiteral("<mergeCell ref=\"%1\"/>").arg(QLatin1String(merge))),
                merge);
        }
        QVERIFY(sheet.contains(QStringLiteral("<row r=\"7\"")));
        QVERIFY(!sheet.contains(QStringLiteral("<row r=\"8\"")));
        // Arrivals blue, departures red, Sunday captions red, Saturdays blue.
        const QString styles = unzipEntry(path, QStringLiteral("xl/styles.xml"));
        // These are ARGB colours: the blue of the arrivals, the red of the departures, and the
        // holiday fill checked on screen as (252, 245, 245).
        QVERIFY(styles.contains(QStringLiteral("FF0000FF")) &&
                styles.contains(QStringLiteral("FFFF0000")) &&
                styles.contains(QStringLiteral("FFFCF5F5")));

        // A site named A/B현장 exports into the working folder itself.
        m_msg.clear();
        // The other site's name holds a slash. Its workbook goes straight into the working folder,
        // with the slash turned into an underscore rather than read as a subfolder.
        QVERIFY(screen->picker()->sites().locate(QStringLiteral("scode"),
                                                 {QString::fromLatin1(kOtherSite)}));
        QTest::mouseClick(screen->btnQuery(), Qt::LeftButton);
        const QString slashed = screen->excelPath();
        QCOMPARE(QFileInfo(slashed).absolutePath(),
                 QFileInfo(ui::fsWorkFolder()).absoluteFilePath());
        QCOMPARE(QFileInfo(slashed).fileName(),
                 QStringLiteral("월별출퇴근관리_202603_A_B현장.xlsx"));
        screen->exportExcel();
        QCOMPARE(m_msg.last(), monthly::kMsgSaved);
        QVERIFY(QFileInfo::exists(slashed));
        closeScreen(screen);
    }

    void printPreviewAndPdf() {
        TfrmNMIBMon* screen = openMarch();
        QVERIFY(screen);
        screen->print();
        QCOMPARE(m_msg.texts, QStringList{monthly::kMsgNothingToDo});
        m_msg.clear();
        QTest::mouseClick(screen->btnQuery(), Qt::LeftButton);

        // No: nothing opens.  Yes: the preview, maximised with the page fitted.
        m_msg.answers = {QMessageBox::No};
        screen->print();
        QCOMPARE(m_msg.texts, QStringList{monthly::kAskPrint});
        QCOMPARE(m_msg.captions, QStringList{monthly::kCaptionPrint});
        bool seen = false;
        // The handler is set before the click, so it runs while the preview is modal; seen shows
        // that it ran at all.
        clienttest::onModal<QPrintPreviewDialog>([&seen](QPrintPreviewDialog* d) {
            seen = true;
            QVERIFY(d->isMaximized());
            auto* view = d->findChild<QPrintPreviewWidget*>();
            QVERIFY(view);
            QCOMPARE(view->zoomMode(), QPrintPreviewWidget::FitInView);
            QCOMPARE(view->orientation(), QPageLayout::Landscape);
            d->reject();
        });
        QTest::mouseClick(screen->btnPrint(), Qt::LeftButton);
        QVERIFY(seen);

        // The same drawing as a PDF: A4 landscape, the page header, times as HH:NN.
        const QString pdf = QDir(shotDir()).filePath(QStringLiteral("nmq_b_mon.pdf"));
        QFile::remove(pdf);
        QString error;
        QVERIFY2(screen->report().writePdf(pdf, &error), qPrintable(error));
        const QString info = run(QStringLiteral("pdfinfo"), {pdf});
        static const QRegularExpression sizeRe(
            QStringLiteral(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)"));
        const auto size = sizeRe.match(info);
        QVERIFY2(size.hasMatch(), qPrintable(info));
        // 842 × 595 points is A4 landscape at 72 points to the inch, within 1.5 points.
        QVERIFY(qAbs(size.captured(1).toDouble() - 842) < 1.5 &&
                qAbs(size.captured(2).toDouble() - 595) < 1.5);
        // pdffonts lists the fonts in the file; a Nanum font must be among them for the Hangul
        // text.
        QVERIFY(run(QStringLiteral("pdffonts"), {pdf}).contains(QStringLiteral("Nanum")));
        const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        for (const char* s :
             {"월별 출/퇴근", "현장 :", "강남현장", "2026년 03월", "NO", "이름/주민등록번호",
              "구분", "출근", "퇴근", "07:55", "17:00", "16:00", "31"}) {
            QVERIFY2(text.contains(QString::fromUtf8(s)), s);
        }
        // The terminal's times, as on screen, not the corrections.
        QVERIFY(!text.contains(QStringLiteral("17:20")) && !text.contains(QStringLiteral("08:10")));
        // Renders the page as a PNG at 110 dpi beside the PDF; the output is not checked.
        run(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("110"),
             QStringLiteral("-singlefile"), pdf,
             QDir(shotDir()).filePath(QStringLiteral("nmq_b_mon_page1"))});
        closeScreen(screen);
    }

    void siteBoundUserSeesOnlyTheSheet() {
        // With gHyunchk set and gsScode set to the fixture site, the screen acts for a site-bound
        // user: the left panel is hidden, the width is 1142, and the picker lists one site.
        ui::globals().gHyunchk = true;
        ui::globals().gsScode = QString::fromLatin1(kSite);
        auto* screen = clienttest::openScreen<TfrmNMIBMon>(*m_main, QStringLiteral("TfrmNMIBMon"));
        QVERIFY(screen);
        QVERIFY(!screen->pnlLeft()->isVisible());
        QCOMPARE(screen->width(), 1142);
        QCOMPARE(screen->picker()->sites().recordCount(), 1);
        screen->yearMonth()->setYyyymm(QStringLiteral("202602"));
        screen->yearMonth()->month()->setValue(3);
        QTest::mouseClick(screen->btnQuery(), Qt::LeftButton);
        // The sheet still lists the site's three workers.
        QCOMPARE(screen->sheet().recordCount(), 3);
        shot(screen, QStringLiteral("nmi_b_mon_site_bound"));
        ui::globals().gHyunchk = false;
        ui::globals().gsScode.clear();
        closeScreen(screen);
    }

    // With the server gone every read of the screen says what failed and why,
    // and the screen keeps what it showed: the sheet stays open for the
    // export, and a month whose calendar could not be read shows no holiday.
    void readsThroughAnOutage() {
        TfrmNMIBMon* screen = openMarch();
        QVERIFY(screen);
        QTest::mouseClick(screen->btnQuery(), Qt::LeftButton);
        QCOMPARE(screen->sheet().recordCount(), 3);
        const QString status = screen->statusText()->text();
        // Each failure message during the outage ends with this suffix: unreachable, and what is
        // shown is kept.
        const QString kept = QStringLiteral("\n") + ui::kMsgOutageUnreachable + "\n" +
                             ui::kMsgOutageKept;

        m_msg.clear();
        // With the app server stopped, the query fails with one message under the screen's title,
        // and the sheet, its three rows and its old status line stay.
        m_stack->stopApp();
        QTest::mouseClick(screen->btnQuery(), Qt::LeftButton);
        QCOMPARE(m_msg.texts, QStringList{monthly::kMsgSheetFailed + kept});
        QCOMPARE(m_msg.captions, QStringList{screen->windowTitle()});
        QVERIFY(screen->sheet().active());
        QCOMPARE(screen->sheet().recordCount(), 3);
        QCOMPARE(screen->statusText()->text(), status);
        QVERIFY(rowOf(screen, QStringLiteral("김철수")) >= 0);
        // The export still has the sheet: it asks, it does not send the user to "조회".
        m_msg.clear();
        // The queued No stops the export at its question. Getting that question instead of
        // kMsgQueryFirst shows that the kept sheet still counts as queried.
        m_msg.answers.push_back(QMessageBox::No);
        QTest::mouseClick(screen->btnExcel(), Qt::LeftButton);
        QCOMPARE(m_msg.texts.size(), 1);
        QVERIFY2(m_msg.texts[0].startsWith(monthly::kAskMonthSheetExcel), qPrintable(m_msg.texts[0]));

        // The site list's "조회" says so too; the list and the sheet stay.
        const int sites = screen->picker()->sites().recordCount();
        m_msg.clear();
        QTest::mouseClick(screen->picker()->btnView(), Qt::LeftButton);
        QCOMPARE(m_msg.texts, QStringList{ui::kMsgSiteListFailed + kept});
        QCOMPARE(screen->picker()->sites().recordCount(), sites);
        QCOMPARE(screen->picker()->scode(), QString::fromLatin1(kSite));
        QCOMPARE(screen->sheet().recordCount(), 3);

        // April's calendar cannot be read: said once, and its Sundays are not
        // claimed as holidays (Saturdays stay Saturdays).
        m_msg.clear();
        // The 1st of April 2026 is a Wednesday, so its Sundays are 5, 12, 19 and 26 and the 4th is
        // a Saturday. With the calendar unread the Sundays stay plain while the Saturday stays
        // blue, and the failure is said only once.
        screen->yearMonth()->month()->setValue(4);
        QCOMPARE(m_msg.texts, QStringList{monthly::kMsgCalendarFailed + kept});
        QCOMPARE(screen->dayHead(5).caption, QStringLiteral("5 일"));
        for (int sunday : {5, 12, 19, 26}) {
            QCOMPARE(screen->dayHead(sunday).font, QColor(Qt::black));
            QCOMPARE(screen->dayHead(sunday).fill, QColor(Qt::white));
        }
        QCOMPARE(screen->dayHead(4).font, QColor(Qt::blue));
        // The server is back before the month changes again.
        m_stack->startApp();

        // Back again, the same month reads as before.
        m_msg.clear();
        // March reads its calendar without a message; it still has no row, so the 1st, a Sunday,
        // is red again, and a new query returns the three rows.
        screen->yearMonth()->month()->setValue(3);
        QCOMPARE(m_msg.texts, QStringList{});
        QCOMPARE(screen->dayHead(1).font, QColor(Qt::red));
        QTest::mouseClick(screen->btnQuery(), Qt::LeftButton);
        QCOMPARE(screen->sheet().recordCount(), 3);
        closeScreen(screen);
    }
};

QTEST_MAIN(NmiBMonTest)
#include "test_nmi_b_mon.moc"

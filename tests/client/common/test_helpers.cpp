// Screen helpers that need no server: report photos, the session file, the
// spreadsheet export, the message text, the date box and the main window's
// run progress.
#include <QBuffer>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include "common/base_screen.h"
#include "common/edits.h"
#include "common/excel_export.h"
#include "common/input_mode.h"
#include "common/msgbox.h"
#include "common/photo.h"
#include "common/progress.h"
#include "remote/dataset.h"
#include "remote/dataset_model.h"
#include "session/auth_file.h"

using namespace pomini;

namespace {

// A terminal-like photo: the face region red, the rest blue.
QImage facePhoto(QSize size) {
    QImage image(size, QImage::Format_RGB888);
    image.fill(Qt::blue);
    QPainter p(&image);
    // The scale factors map the 640x480 layout onto any size. At 800x600 the red rectangle spans x
    // 262.5 to 537.5 and y 162.5 to 475.
    const double sx = size.width() / 640.0;
    const double sy = size.height() / 480.0;
    p.fillRect(QRectF(210 * sx, 130 * sy, 220 * sx, 250 * sy), Qt::red);
    return image;
}

// Saves into an in-memory buffer to get the bytes an upload would carry, passing 95 as the
// writer's quality; if the save fails, the array stays empty.
QByteArray encode(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 95);
    return bytes;
}

// Noise compresses badly, which gives a blob above the small-photo limit.
QByteArray largePng() {
    QImage image = facePhoto(QSize(800, 600));
    quint32 seed = 7;
    // Noise goes only on every second row and skips red pixels, so the face region stays solid red
    // for the cut-out check. The fixed seed and step give the same noise on every run, and the
    // 0xff000000 mask makes each pixel opaque.
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); ++x) {
            seed = seed * 1103515245u + 12345u;
            if (QColor(image.pixel(x, y)) != QColor(Qt::red))
                image.setPixel(x, y, seed | 0xff000000u);
        }
    }
    return encode(image, "PNG");
}

// unzip -p writes the entry to standard output. If unzip is missing, fails or runs past 10
// seconds, the result is empty, which the export test catches with its check on the sheet.
QString unzipEntry(const QString& file, const QString& entry) {
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, entry});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

class ClientHelpersTest : public QObject {
    Q_OBJECT

private slots:
    // From the rows: a 640x480 photo marked "M" without enlarge is cut to 130x115, as JPEG or PNG.
    // With no mark, or with enlarge, it keeps 640x480. A 300x225 picture is left as it is. An
    // upload over 300000 bytes is cut even without a mark. Bytes that are no image, or none, give
    // a 0x0 image.
    void reportPhoto_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<bool>("enlarge");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("faceCut");
        const QByteArray big = largePng();
        // Guards the premise: if the noise failed to push the PNG past 300000 bytes, the "large
        // upload" row would test nothing.
        QVERIFY(big.size() > 300000);
        const QByteArray jpeg = encode(facePhoto({640, 480}), "JPEG");
        const QByteArray png = encode(facePhoto({640, 480}), "PNG");
        QTest::newRow("terminal photo") << jpeg << "M" << false << QSize(130, 115) << true;
        QTest::newRow("png read as png") << png << "M" << false << QSize(130, 115) << true;
        QTest::newRow("small photo of another source")
            << jpeg << "" << false << QSize(640, 480) << false;
        QTest::newRow("enlarged") << jpeg << "M" << true << QSize(640, 480) << false;
        QTest::newRow("narrow picture")
            << encode(facePhoto({300, 225}), "JPEG") << "M" << false << QSize(300, 225) << false;
        QTest::newRow("large upload is brought to the frame")
            << big << "" << false << QSize(130, 115) << true;
        QTest::newRow("not a picture")
            << QByteArray("not a picture") << "M" << false << QSize(0, 0) << false;
        QTest::newRow("empty") << QByteArray() << "M" << false << QSize(0, 0) << false;
    }

    void reportPhoto() {
        QFETCH(QByteArray, data);
        QFETCH(QString, mark);
        QFETCH(bool, enlarge);
        QFETCH(QSize, size);
        QFETCH(bool, faceCut);
        const QImage out = ui::fiReportPhoto(data, mark, enlarge);
        QCOMPARE(out.size(), size);
        if (faceCut) {
            // The cut-out is the face region: red all over.
            for (const QPoint p : {QPoint(5, 5), QPoint(65, 57), QPoint(124, 109)}) {
                const QColor c = out.pixelColor(p);
                QVERIFY2(c.red() > 200 && c.blue() < 60, qPrintable(c.name()));
            }
        }
    }

    // The file writes its sections as "[admin]" and "[User]", and the test reaches them as
    // "ADMIN", "USER" and "user". It removes U1, adds U3, saves, then reads the file afresh: the
    // keys must be U2 then U3, and the admin value must be unchanged.
    void sessionFileSectionsIgnoreCase() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("POMINI_AUTH.INI"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[admin]\nADMIN=123\n[User]\nU1=55\nU2=66\n");
        f.close();
        session::AuthFile file(path);
        QCOMPARE(file.value(QStringLiteral("ADMIN"), QStringLiteral("ADMIN")),
                 QStringLiteral("123"));
        QCOMPARE(file.keys(QStringLiteral("USER")), (QStringList{"U1", "U2"}));
        file.remove(QStringLiteral("user"), QStringLiteral("U1"));
        file.setValue(QStringLiteral("USER"), QStringLiteral("U3"), QStringLiteral("77"));
        QVERIFY(file.save());
        session::AuthFile reread(path);
        QCOMPARE(reread.keys(QStringLiteral("USER")), (QStringList{"U2", "U3"}));
        QCOMPARE(reread.value(QStringLiteral("ADMIN"), QStringLiteral("ADMIN")),
                 QStringLiteral("123"));
    }

    // Builds a two-row, four-column set and shows it through a model with a number format on
    // amount and a mask on ljuno. It hides the fourth column in the view only, then checks what
    // the workbook holds.
    void gridExportKeepsVisibleColumnsAndNumbers() {
        remote::DataSet set;
        set.createDataSet({{QStringLiteral("lname"), remote::FieldType::Text},
                           {QStringLiteral("amount"), remote::FieldType::Numeric},
                           {QStringLiteral("ljuno"), remote::FieldType::Text},
                           {QStringLiteral("secret"), remote::FieldType::Text}});
        const struct {
            const char* name;
            const char* amount;
            const char* juno;
        } rows[] = {{"김철수", "1234.5", "901010-1234567"}, {"O'Neil", "-20", "850505-2345678"}};
        for (const auto& r : rows) {
            set.append();
            set.setValue(QStringLiteral("lname"), QString::fromUtf8(r.name));
            set.setValue(QStringLiteral("amount"), QString::fromLatin1(r.amount));
            set.setValue(QStringLiteral("ljuno"), QString::fromLatin1(r.juno));
            set.setValue(QStringLiteral("secret"), QStringLiteral("hidden"));
            set.post();
        }
        remote::DataSetModel model(&set);
        model.addColumn({QStringLiteral("lname"), QStringLiteral("성명"), 80});
        model.addColumn({QStringLiteral("amount"), QStringLiteral("금액"), 100,
                         Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("###,###,##0.##")});
        model.addColumn({QStringLiteral("ljuno"), QStringLiteral("주민번호"), 120, Qt::AlignCenter,
                         QString(), QStringLiteral("999999-9******")});
        model.addColumn({QStringLiteral("secret"), QStringLiteral("숨김"), 50});
        QTableView grid;
        grid.setModel(&model);
        // The secret column stays in the model and is hidden only in the view, so its absence from
        // the workbook shows the export follows the grid's hidden columns.
        grid.setColumnHidden(3, true);
        ui::GridExcelIo io;
        ui::IniAdvGridExcelIo(io, nullptr, &grid);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("근로자 조회.xlsx"));
        // A file that is no workbook is put at the target first, so the export must replace an
        // existing file.
        QFile::copy(QFINDTESTDATA("test_client_helpers.cpp"), path);  // overwritten
        QString error;
        QVERIFY2(ui::fbExportGrid(io, path, &error), qPrintable(error));
        // An .xlsx file is a zip archive, with shared text in xl/sharedStrings.xml and cell values
        // in the sheet entry. Text and numbers are therefore checked in different entries.
        const QString strings = unzipEntry(path, QStringLiteral("xl/sharedStrings.xml"));
        const QString sheet = unzipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml"));
        QVERIFY2(!sheet.isEmpty(), "unzip could not read the workbook");
        // Titles and text appear as shared strings. The ID number appears masked: with
        // "999999-9******", "901010-1234567" becomes "901010-1******", and the check below
        // confirms its last digits are gone.
        for (const char* text :
             {"성명", "금액", "주민번호", "김철수", "O'Neil", "901010-1******"}) {
            QVERIFY2(strings.contains(QString::fromUtf8(text)), text);
        }
        QVERIFY(!strings.contains(QStringLiteral("숨김")));
        QVERIFY(!strings.contains(QStringLiteral("hidden")));
        QVERIFY(!strings.contains(QStringLiteral("1234567")));
        // Amounts are written as raw numeric values, 1234.5 and -20, not in the grid's display
        // format.
        QVERIFY(sheet.contains(QStringLiteral("<v>1234.5</v>")));
        QVERIFY(sheet.contains(QStringLiteral("<v>-20</v>")));

        // Every column but the first as text: the amount as the grid shows it.
        io.writeAsText = [](int column) { return column > 0; };
        QVERIFY2(ui::fbExportGrid(io, path, &error), qPrintable(error));
        QVERIFY(unzipEntry(path, QStringLiteral("xl/sharedStrings.xml"))
                    .contains(QStringLiteral("1,234.5")));
        QVERIFY(!unzipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml"))
                     .contains(QStringLiteral("<v>1234.5</v>")));
    }

    void excelSaveQuestion() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("새 폴더/근로자조회.xlsx"));
        QStringList asked;
        // The handler stands in for the dialog: it records caption and text and answers Yes, so
        // the test never blocks on a modal box.
        ui::setMsgBoxHandler([&](const ui::MsgBoxRequest& r) {
            asked << r.caption + QLatin1Char('|') + r.text;
            return QMessageBox::Yes;
        });
        QVERIFY(
            ui::fbAskExcelSave(QStringLiteral("근로자조회를 EXCEL 로 저장하시겠습니까?"), path));
        // Clears the handler so it can't answer for later tests.
        ui::setMsgBoxHandler({});
        // The expected text is the question, two carriage returns, the path in native separators,
        // then " 로 저장됩니다.".
        QCOMPARE(asked, QStringList{"EXCEL 저장|근로자조회를 EXCEL 로 저장하시겠습니까?\r\r" +
                                    QDir::toNativeSeparators(path) + " 로 저장됩니다."});
        // The folder "새 폴더" did not exist beforehand; after a Yes it must.
        QVERIFY(QFileInfo(path).absoluteDir().exists());
    }

    void baseScreenButtonStates_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<bool>>("enabled");  // query, add, save, delete
        using M = ui::TfrmBaseScreen::Mode;
        // Expected order is query, add, save, delete. Before a query only query and add are on. In
        // browse all four are on. While inserting only save is on. While editing everything but
        // query is on.
        QTest::newRow("not queried") << int(M::NotQueried) << QList<bool>{true, true, false, false};
        QTest::newRow("browse") << int(M::Browse) << QList<bool>{true, true, true, true};
        QTest::newRow("insert") << int(M::Insert) << QList<bool>{false, false, true, false};
        QTest::newRow("edit") << int(M::Edit) << QList<bool>{false, true, true, true};
    }

    void baseScreenButtonStates() {
        QFETCH(int, mode);
        QFETCH(QList<bool>, enabled);
        ui::TfrmBaseScreen screen;
        QPushButton query, add, save, remove;
        screen.setButtons(&query, &add, &save, &remove);
        screen.setMode(static_cast<ui::TfrmBaseScreen::Mode>(mode));
        QCOMPARE(
            (QList<bool>{query.isEnabled(), add.isEnabled(), save.isEnabled(), remove.isEnabled()}),
            enabled);
    }

    void baseScreenKeys() {
        QStringList said;
        // Messages go into a list instead of a modal box, so the guard's one warning can be
        // checked.
        ui::setMsgBoxHandler([&](const ui::MsgBoxRequest& r) {
            said << r.text;
            return QMessageBox::Ok;
        });
        ui::TfrmBaseScreen screen;
        auto* first = new QLineEdit(&screen);
        auto* second = new QLineEdit(&screen);
        // Placed below the first edit so the two don't overlap on screen.
        second->move(0, 30);
        screen.show();
        // Key clicks and focus changes need an active window, so the test waits for activation
        // before typing.
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        // Before a query the guard speaks; Enter moves to the next control.
        QVERIFY(!screen.fbQueried());
        QCOMPARE(said, QStringList{"조회 작업 후 작업할 수 있습니다."});
        first->setFocus();
        QTest::keyClick(first, Qt::Key_Return);
        // QTRY_VERIFY polls, since the focus move may land after the key click returns.
        QTRY_VERIFY(second->hasFocus());
        // Esc drops a new row.
        screen.setMode(ui::TfrmBaseScreen::Mode::Insert);
        QTest::keyClick(second, Qt::Key_Escape);
        // After Esc in Insert the mode is Browse, and fbQueried now returns true without a
        // message.
        QCOMPARE(screen.mode(), ui::TfrmBaseScreen::Mode::Browse);
        QVERIFY(screen.fbQueried());
        ui::setMsgBoxHandler({});
    }

    // A screen watching its sets takes its mode from their state: a new row is
    // the set's Insert state, and Esc cancels it there.
    void baseScreenModeFollowsTheSets() {
        ui::TfrmBaseScreen screen;
        QPushButton query, add, save, remove;
        screen.setButtons(&query, &add, &save, &remove);
        remote::DataSet list, other;
        // Trace with both sets watched: while neither is open the mode is NotQueried and save is
        // off. Once both are created it is Browse, with save and delete on. An append on either
        // set disables query, add and delete, and cancelNew returns that set to Browse. Edit gives
        // Edit, and closing list gives NotQueried while other is still open.
        screen.watchSets({&list, &other});
        using M = ui::TfrmBaseScreen::Mode;
        QCOMPARE(screen.mode(), M::NotQueried);
        QVERIFY(!save.isEnabled());
        list.createDataSet({{QStringLiteral("name"), remote::FieldType::Text}});
        other.createDataSet({{QStringLiteral("name"), remote::FieldType::Text}});
        QCOMPARE(screen.mode(), M::Browse);
        QVERIFY(save.isEnabled() && remove.isEnabled());
        other.append();
        QVERIFY(screen.newRow());
        QVERIFY(!query.isEnabled() && !add.isEnabled() && !remove.isEnabled());
        screen.cancelNew();
        QCOMPARE(other.state(), remote::DataSet::State::Browse);
        QCOMPARE(screen.mode(), M::Browse);
        QVERIFY(add.isEnabled());
        list.append();
        // Posting first leaves a stored row for edit to act on.
        list.post();
        list.edit();
        QCOMPARE(screen.mode(), M::Edit);
        list.post();
        list.close();
        QCOMPARE(screen.mode(), M::NotQueried);
    }

    void messageLineBreaks() {
        // "\r\r" becomes two line feeds and "\r\n" one, so "a\r\rb\r\nc" becomes "a\n\nb\nc".
        QCOMPARE(ui::msgDisplayText(QStringLiteral("a\r\rb\r\nc")), QStringLiteral("a\n\nb\nc"));
    }

    void inputModeHints() {
        QWidget form;
        auto* edit = new QLineEdit(&form);
        edit->setInputMethodHints(Qt::ImhPreferLatin | Qt::ImhDigitsOnly);
        // pImeNameClear sets the form's edits to no hints at all. As the checks show, pHanEngMode
        // with 0 or 7 then sets ImhPreferLatin, and with 1 removes it.
        ui::pImeNameClear(&form);
        QCOMPARE(edit->inputMethodHints(), Qt::InputMethodHints(Qt::ImhNone));
        ui::pHanEngMode(0, edit);
        QVERIFY(edit->inputMethodHints().testFlag(Qt::ImhPreferLatin));
        ui::pHanEngMode(7, edit);
        QVERIFY(edit->inputMethodHints().testFlag(Qt::ImhPreferLatin));
        ui::pHanEngMode(1, edit);
        QVERIFY(!edit->inputMethodHints().testFlag(Qt::ImhPreferLatin));
    }

    // Typing into a date box: digits overwrite the date from the start of the
    // section at the cursor (all of it when selected); the date is taken with
    // the last digit, or on the key after a shorter run; what is no date puts
    // the old one back; the arrows step the section at the cursor.
    void dateBoxTyping_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("place");  // all, home, year, day
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("after");  // a key after the digits, 0 for none
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("changes");
        const QString day = QStringLiteral("yyyy-MM-dd");
        // Worked case: with everything selected, "20261207" overwrites yyyy, MM and dd in turn,
        // and the eighth digit makes 2026-12-07 the date.
        QTest::newRow("all selected, a whole date")
            << day << "2025-06-03" << "all" << "20261207" << 0 << "2026-12-07" << 1;
        QTest::newRow("cursor at the start, a whole date")
            << day << "2025-06-03" << "home" << "20261207" << 0 << "2026-12-07" << 1;
        // Four digits in the year section fill only that section; Enter then takes 2026, keeping
        // month and day.
        QTest::newRow("year section, four digits and Enter")
            << day << "2025-06-03" << "year" << "2026" << int(Qt::Key_Return) << "2026-06-03"
            << 1;
        QTest::newRow("day section, two digits") << day << "2025-06-03" << "day" << "15" << 0
                                                 << "2025-06-15" << 1;
        // "20261399" reads as month 13, day 99, and "20260230" as 30 February. Neither is a date,
        // so the box keeps 2025-06-03 and emits no change.
        QTest::newRow("no such day puts the date back")
            << day << "2025-06-03" << "all" << "20261399" << 0 << "2025-06-03" << 0;
        QTest::newRow("February 30th puts the date back")
            << day << "2025-06-03" << "all" << "20260230" << 0 << "2025-06-03" << 0;
        // With yyyy-MM the day is not shown; typing "202612" gives the first of that month,
        // 2026-12-01.
        QTest::newRow("a month box") << QStringLiteral("yyyy-MM") << "2025-06-03" << "all"
                                     << "202612" << 0 << "2026-12-01" << 1;
    }

    void dateBoxTyping() {
        QFETCH(QString, format);
        QFETCH(QString, start);
        QFETCH(QString, place);
        QFETCH(QString, typed);
        QFETCH(int, after);
        QFETCH(QString, expected);
        QFETCH(int, changes);
        QWidget window;
        auto* box = new ui::DateBox(QDate::fromString(start, Qt::ISODate), &window);
        box->setDisplayFormat(format);
        window.show();
        box->setFocus();
        // The spy starts after the box is set up, so only changes made by typing are counted.
        QSignalSpy changed(box, &QDateEdit::dateChanged);
        // "all" selects the whole text, "home" moves the cursor to the start with the Home key,
        // and "year" and "day" select that section.
        if (place == QLatin1String("all")) box->selectAll();
        if (place == QLatin1String("home")) QTest::keyClick(box, Qt::Key_Home);
        if (place == QLatin1String("year")) box->setSelectedSection(QDateTimeEdit::YearSection);
        if (place == QLatin1String("day")) box->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(box, typed);
        if (after) QTest::keyClick(box, Qt::Key(after));
        QCOMPARE(box->date().toString(Qt::ISODate), expected);
        // Told when it changed (Enter tells it once more, as every spin box does).
        QCOMPARE(changed.isEmpty(), changes == 0);
        if (changes > 0) {
            QVERIFY(changed.count() >= changes);
            QCOMPARE(changed.last().value(0).toDate().toString(Qt::ISODate), expected);
        }
        QCOMPARE(box->text(), box->date().toString(format));
        // The arrows go on stepping the section at the cursor.
        if (format == QLatin1String("yyyy-MM-dd") && place == QLatin1String("all")) {
            const QDate d = box->date();
            QTest::keyClick(box, Qt::Key_Up);
            QCOMPARE(box->date(), d.addDays(1));
            QTest::keyClick(box, Qt::Key_Down);
            QCOMPARE(box->date(), d);
        }
        // Leaving the box with what reads as no date puts the date back.
        box->selectAll();
        const QDate before = box->date();
        // "20263" gives a year and one lone month digit. A FocusOut event is sent straight to the
        // box, and leaving with that text must restore the previous date and its text.
        QTest::keyClicks(box, QStringLiteral("20263"));
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box, &leave);
        QCOMPARE(box->date(), before);
        QCOMPARE(box->text(), before.toString(format));
    }

    // A long job shows the second bar and its text in a status bar that goes
    // with the job: the window's full height is the screens' again afterwards.
    void runProgressComesAndGoes() {
        QMainWindow main;
        auto* central = new QWidget(&main);
        auto* bar = new QProgressBar(central);
        bar->setObjectName(QStringLiteral("prsbWork"));
        // A screen's own status line inside the window stays as it is.
        auto* screenStatus = new QStatusBar(central);
        screenStatus->move(0, 40);
        main.setCentralWidget(central);
        main.resize(800, 600);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // The central widget's height is recorded before any progress shows; after each job it
        // must come back to it, so a status bar added for the job has to go again.
        const int height = central->height();
        // Two runs check that showing and ending the progress can repeat without leaving anything
        // behind.
        for (int run = 0; run < 2; ++run) {
            {
                // The progress object lives only in this block; the checks after the block rely on
                // it having gone out of scope.
                ui::MainRunProgress progress;
                progress.show(1, 4, QStringLiteral("집계 중"), 1, 2);
                QVERIFY(main.statusBar()->isVisible());
                QVERIFY(ui::fpMainProgress2() && ui::fpMainProgress2()->isVisible());
                QCOMPARE(ui::fsMainStatusText(), QStringLiteral("집계 중"));
            }
            auto* status = main.findChild<QStatusBar*>();
            QVERIFY(!status || !status->isVisible());
            QCOMPARE(ui::fsMainStatusText(), QString());
            // QTRY_COMPARE polls, since the layout settles through later events after the status
            // bar hides.
            QTRY_COMPARE(central->height(), height);
            // The screen's own status bar is separate from the window's and must stay visible.
            QVERIFY(screenStatus->isVisible());
        }
    }
};

QTEST_MAIN(ClientHelpersTest)
#include "test_helpers.moc"

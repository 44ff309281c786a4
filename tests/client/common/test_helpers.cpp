// Screen helpers that need no server: report photos, the session file, the
// spreadsheet export and the message text.
#include <QBuffer>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include "common/base_screen.h"
#include "common/excel_export.h"
#include "common/input_mode.h"
#include "common/msgbox.h"
#include "common/photo.h"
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
    const double sx = size.width() / 640.0;
    const double sy = size.height() / 480.0;
    p.fillRect(QRectF(210 * sx, 130 * sy, 220 * sx, 250 * sy), Qt::red);
    return image;
}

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
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); ++x) {
            seed = seed * 1103515245u + 12345u;
            if (QColor(image.pixel(x, y)) != QColor(Qt::red))
                image.setPixel(x, y, seed | 0xff000000u);
        }
    }
    return encode(image, "PNG");
}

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
    void reportPhoto_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<bool>("enlarge");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("faceCut");
        const QByteArray big = largePng();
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
        grid.setColumnHidden(3, true);
        ui::GridExcelIo io;
        ui::IniAdvGridExcelIo(io, nullptr, &grid);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("근로자 조회.xlsx"));
        QFile::copy(QFINDTESTDATA("test_client_helpers.cpp"), path);  // overwritten
        QString error;
        QVERIFY2(ui::fbExportGrid(io, path, &error), qPrintable(error));
        const QString strings = unzipEntry(path, QStringLiteral("xl/sharedStrings.xml"));
        const QString sheet = unzipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml"));
        QVERIFY2(!sheet.isEmpty(), "unzip could not read the workbook");
        for (const char* text :
             {"성명", "금액", "주민번호", "김철수", "O'Neil", "901010-1******"}) {
            QVERIFY2(strings.contains(QString::fromUtf8(text)), text);
        }
        QVERIFY(!strings.contains(QStringLiteral("숨김")));
        QVERIFY(!strings.contains(QStringLiteral("hidden")));
        QVERIFY(!strings.contains(QStringLiteral("1234567")));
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
        ui::setMsgBoxHandler([&](const ui::MsgBoxRequest& r) {
            asked << r.caption + QLatin1Char('|') + r.text;
            return QMessageBox::Yes;
        });
        QVERIFY(
            ui::fbAskExcelSave(QStringLiteral("근로자조회를 EXCEL 로 저장하시겠습니까?"), path));
        ui::setMsgBoxHandler({});
        QCOMPARE(asked, QStringList{"EXCEL 저장|근로자조회를 EXCEL 로 저장하시겠습니까?\r\r" +
                                    QDir::toNativeSeparators(path) + " 로 저장됩니다."});
        QVERIFY(QFileInfo(path).absoluteDir().exists());
    }

    void baseScreenButtonStates_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<bool>>("enabled");  // query, add, save, delete
        using M = ui::TfrmBaseScreen::Mode;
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
        ui::setMsgBoxHandler([&](const ui::MsgBoxRequest& r) {
            said << r.text;
            return QMessageBox::Ok;
        });
        ui::TfrmBaseScreen screen;
        auto* first = new QLineEdit(&screen);
        auto* second = new QLineEdit(&screen);
        second->move(0, 30);
        screen.show();
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        // Before a query the guard speaks; Enter moves to the next control.
        QVERIFY(!screen.fbQueried());
        QCOMPARE(said, QStringList{"조회 작업 후 작업할 수 있습니다."});
        first->setFocus();
        QTest::keyClick(first, Qt::Key_Return);
        QTRY_VERIFY(second->hasFocus());
        // Esc drops a new row.
        screen.setMode(ui::TfrmBaseScreen::Mode::Insert);
        QTest::keyClick(second, Qt::Key_Escape);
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
        list.post();
        list.edit();
        QCOMPARE(screen.mode(), M::Edit);
        list.post();
        list.close();
        QCOMPARE(screen.mode(), M::NotQueried);
    }

    void messageLineBreaks() {
        QCOMPARE(ui::msgDisplayText(QStringLiteral("a\r\rb\r\nc")), QStringLiteral("a\n\nb\nc"));
    }

    void inputModeHints() {
        QWidget form;
        auto* edit = new QLineEdit(&form);
        edit->setInputMethodHints(Qt::ImhPreferLatin | Qt::ImhDigitsOnly);
        ui::pImeNameClear(&form);
        QCOMPARE(edit->inputMethodHints(), Qt::InputMethodHints(Qt::ImhNone));
        ui::pHanEngMode(0, edit);
        QVERIFY(edit->inputMethodHints().testFlag(Qt::ImhPreferLatin));
        ui::pHanEngMode(7, edit);
        QVERIFY(edit->inputMethodHints().testFlag(Qt::ImhPreferLatin));
        ui::pHanEngMode(1, edit);
        QVERIFY(!edit->inputMethodHints().testFlag(Qt::ImhPreferLatin));
    }
};

QTEST_MAIN(ClientHelpersTest)
#include "test_helpers.moc"

// File names from users and report titles: made safe, and kept inside the
// working folder whatever they hold.
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include "common/excel_export.h"
#include "common/file_names.h"
#include "common/globals.h"

using namespace pomini;

// A data-driven test: each _data slot fills a table of named columns, and its partner slot runs
// once per row, reading those columns with QFETCH.
class FileNamesTest : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a raw name with what fsSafeFileName must return. Each reserved or control
    // character becomes one underscore, and each dot at the start becomes an underscore, so the
    // result can't be hidden or mean the current or parent folder. An empty name becomes a single
    // underscore.
    void safeFileName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("safe");
        QTest::newRow("korean and blanks") << "3월 출역부 (강남)"
                                           << "3월 출역부 (강남)";
        QTest::newRow("inner dots") << "2024.03 노무비.최종"
                                    << "2024.03 노무비.최종";
        QTest::newRow("reserved") << "a/b\\c:d*e?f\"g<h>i|j"
                                  << "a_b_c_d_e_f_g_h_i_j";
        // The line feed, tab, carriage return, DEL (0x7F) and the C1 control character 0x85 each
        // give one underscore, so the name ends in three.
        QTest::newRow("controls") << QString("줄\n바꿈\t탭\r") + QChar(0x7F) + QChar(0x85)
                                  << "줄_바꿈_탭___";
        QTest::newRow("hidden") << ".profile"
                                << "_profile";
        QTest::newRow("dot") << "."
                             << "_";
        QTest::newRow("dot dot") << ".."
                                 << "__";
        // Worked example: in "..\\..\\boot.ini" the two leading dots and both backslashes become
        // underscores. The inner ".." is kept, since with the separators gone it is only part of
        // one name: "___.._boot.ini".
        QTest::newRow("up and out") << "..\\..\\boot.ini"
                                    << "___.._boot.ini";
        QTest::newRow("absolute") << "/etc/passwd"
                                  << "_etc_passwd";
        // The drive colon and the backslash after it each become an underscore, so "C:\\" gives
        // "C__".
        QTest::newRow("drive") << "C:\\Windows\\win.ini"
                               << "C__Windows_win.ini";
        QTest::newRow("empty") << ""
                               << "_";
    }

    void safeFileName() {
        QFETCH(QString, name);
        QFETCH(QString, safe);
        QCOMPARE(ui::fsSafeFileName(name), safe);
    }

    // Only documents and images are opened by the system; a program, script or
    // shortcut never is, whatever its name pretends.
    void opensAsDocument_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("opens");
        // The literals are UTF-8. As the rows show, the result depends on the extension after the
        // last dot, in any letter case. A folder part doesn't matter. A trailing dot or blank, a
        // colon inside the name, a name that is only an extension, and a document-looking folder
        // above a program all fail.
        const struct {
            const char* name;
            bool opens;
        } cases[] = {
            {"근로계약서.pdf", true},
            {"신분증 사본.PDF", true},
            {"사진.jpg", true},
            {"사진.JPEG", true},
            {"도면.png", true},
            {"a.gif", true},
            {"a.bmp", true},
            {"스캔.tif", true},
            {"스캔.TIFF", true},
            {"메모.txt", true},
            {"공문.hwp", true},
            {"a.doc", true},
            {"a.docx", true},
            {"노무비.xls", true},
            {"노무비.xlsx", true},
            {"a.ppt", true},
            {"a.pptx", true},
            {"명단.csv", true},
            {"2024.03 노무비.최종.xlsx", true},
            {"/home/kim/pomini/계약.pdf", true},
            {"C:\\pomini\\계약.pdf", true},
            {"a.pdf.exe", false},
            {"x.EXE", false},
            {"setup.msi", false},
            {"바로가기.lnk", false},
            {".lnk", false},
            {"run.bat", false},
            {"run.cmd", false},
            {"script.js", false},
            {"script.vbs", false},
            {"a.ps1", false},
            {"a.scr", false},
            {"a.com", false},
            {"a.hta", false},
            {"a.jar", false},
            {"page.html", false},
            {"no extension", false},
            {"README", false},
            {".pdf", false},
            {"a.", false},
            {"a.pdf.", false},
            {"a.pdf ", false},
            {"a.exe:x.pdf", false},
            {"C:\\docs.pdf\\setup.exe", false},
            {"/tmp/docs.pdf/run", false},
            {"", false},
        };
        // The empty name gets the row tag "empty" so its row is still named in the test output.
        for (const auto& c : cases) {
            QTest::newRow(c.name[0] ? c.name : "empty") << QString::fromUtf8(c.name) << c.opens;
        }
    }

    void opensAsDocument() {
        QFETCH(QString, name);
        QFETCH(bool, opens);
        QCOMPARE(ui::fsOpensAsDocument(name), opens);
    }

    void pathsStayInTheWorkingFolder() {
        QTemporaryDir home;
        QTemporaryDir work;
        // POMINI_HOME is pointed at a temporary folder before the loop, so both passes run with it
        // set.
        qputenv("POMINI_HOME", home.path().toUtf8());
        // Each case pairs a hostile name with a suffix. The suffix can also try to climb
        // ("/../../x.pdf"), and the empty, "." and ".." names must still give a real file name.
        const struct {
            const char* name;
            const char* suffix;
        } cases[] = {{"..", ".pdf"},
                     {"../../etc/passwd", ""},
                     {"/etc/passwd", ".xlsx"},
                     {"C:\\Windows\\x", ""},
                     {"a/../../b", ".pdf"},
                     {"", ".pdf"},
                     {".", ""},
                     {"report", "/../../x.pdf"},
                     {"노무비 명세서", ".pdf"}};
        // The folder of the session, then the default folder when it is empty.
        for (const QString& gsPath : {work.path(), QString()}) {
            // resetGlobals runs first so nothing from the previous pass carries over; gsPath is
            // then the only global set.
            ui::resetGlobals();
            ui::globals().gsPath = gsPath;
            // Both sides go through canonicalPath, so a folder reached through a symbolic link
            // compares equal to its target.
            const QString folder = QDir(ui::fsWorkFolder()).canonicalPath();
            QCOMPARE(folder, QDir(gsPath.isEmpty() ? ui::fsWorkPath() : gsPath).canonicalPath());
            for (const auto& c : cases) {
                const QString path =
                    ui::fsWorkFilePath(QString::fromUtf8(c.name), QString::fromUtf8(c.suffix));
                // cleanPath folds any "." and ".." still in the path before its folder is checked,
                // so a path that only looks inside the folder but climbs out fails.
                const QFileInfo info(QDir::cleanPath(path));
                QVERIFY2(QDir(info.absolutePath()).canonicalPath() == folder,
                         qPrintable(QString::fromUtf8(c.name) + " -> " + path));
                // A file name of ".." or of nothing would mean the folder's parent or the folder
                // itself, not a file in it.
                QVERIFY2(info.fileName() != QStringLiteral("..") && !info.fileName().isEmpty(),
                         c.name);
            }
            // fsExcelPath applies the same cleaning and appends ".xlsx": in "../근로자 조회" both dots
            // and the slash become underscores, and the file sits directly in the work folder.
            QCOMPARE(QFileInfo(ui::fsExcelPath(QStringLiteral("../근로자 조회"))).fileName(),
                     QStringLiteral("___근로자 조회.xlsx"));
            QCOMPARE(QDir(QFileInfo(ui::fsExcelPath(QStringLiteral("../x"))).absolutePath())
                         .canonicalPath(),
                     folder);
        }
        ui::resetGlobals();
    }
};

QTEST_MAIN(FileNamesTest)
#include "test_file_names.moc"

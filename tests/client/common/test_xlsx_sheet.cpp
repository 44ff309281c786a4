// The workbook builder: what is written comes back from the file's XML as
// written, and every bad call is a Korean message with no file, never a crash.
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <functional>

#include "common/xlsx_sheet.h"

using namespace pomini;

namespace {

// `unzip -p` prints one entry to stdout. A missing file, a missing entry or a 10 s timeout gives
// an empty string.
QString unzipEntry(const QString& file, const QString& entry) {
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, entry});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The <c> element of a cell, e.g. cell(sheet, "A3") is <c r="A3" s="2" t="s"><v>0</v></c>.
QString cell(const QString& sheet, const QString& ref) {
    // The closing quote after ref keeps "A3" from matching "A30". The lazy `.*?` stops at the
    // cell's own </c>.
    const QRegularExpression re(QStringLiteral("<c r=\"%1\"[^>]*(/>|>.*?</c>)").arg(ref));
    return re.match(sheet).captured(0);
}

// The shared string a text cell points to.
QString sharedString(const QString& strings, const QString& cellXml) {
    static const QRegularExpression index(QStringLiteral("<v>(\\d+)</v>"));
    // Matches only plain <si><t> items, not rich-text runs. Their order is the shared-string
    // index.
    static const QRegularExpression item(QStringLiteral("<si><t[^>]*>([^<]*)</t></si>"));
    // 0 if the cell has no <v>.
    const int wanted = index.match(cellXml).captured(1).toInt();
    int i = 0;
    // Counts items in file order and returns the one at the cell's index.
    for (auto it = item.globalMatch(strings); it.hasNext(); ++i) {
        const auto m = it.next();
        if (i == wanted) return m.captured(1);
    }
    return {};
}

// Looks for any character in the Hangul syllable block U+AC00..U+D7A3.
bool isKorean(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3; });
}

}  // namespace

class XlsxSheetTest : public QObject {
    Q_OBJECT

private slots:
    void cellsReadBackAsWritten() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("출역부.xlsx"));
        ui::XlsxWorkbook book(path);
        // addSheet returns a reference into the book, and save writes what was done through it.
        ui::XlsxSheet& sheet = book.addSheet(QStringLiteral("출역부"));
        ui::XlsxStyle title;
        title.fontName = QStringLiteral("맑은 고딕");
        title.fontSize = 16;
        title.bold = true;
        title.fontColor = QColor(0x1F, 0x4E, 0x79);
        title.align = Qt::AlignCenter;
        ui::XlsxStyle head;
        head.fill = QColor(0xDD, 0xEB, 0xF7);
        head.border = ui::XlsxBorder::Thin;
        head.bold = true;
        head.align = Qt::AlignHCenter | Qt::AlignVCenter;
        ui::XlsxStyle amount;
        amount.numberFormat = QStringLiteral("#,##0.0");
        amount.align = Qt::AlignRight;

        // The arguments are first row, first column, last row, last column, zero-based. (0,0,0,3)
        // becomes A1:D1, and (1,2,1,3) becomes C2:D2.
        QVERIFY(sheet.merge(0, 0, 0, 3, QStringLiteral("3월 출역부"), title));
        QVERIFY(sheet.merge(1, 2, 1, 3, QStringLiteral("출역"), head));
        QVERIFY(sheet.writeText(1, 0, QStringLiteral("사번"), head));
        QVERIFY(sheet.writeText(1, 1, QStringLiteral("금액"), head));
        // A string of digits written as text must stay a shared string, keeping its leading zeros.
        QVERIFY(sheet.writeText(2, 0, QStringLiteral("000123")));
        QVERIFY(sheet.writeNumber(2, 1, 1234.5, amount));
        // A blank with a style must still produce a <c> element, checked at C3.
        QVERIFY(sheet.writeBlank(2, 2, head));
        // Columns 0..1 become min 1, max 2. The width written starts with "15.", not the 14.5
        // passed, which is why only that prefix is checked.
        QVERIFY(sheet.setColumnWidth(0, 1, 14.5));
        QVERIFY(sheet.setRowHeight(0, 30));
        // Two rows and one column frozen: ySplit 2, xSplit 1, with scrolling starting at B3.
        QVERIFY(sheet.freezePanes(2, 1));
        // A second sheet, so workbook.xml must list 요약.
        book.addSheet(QStringLiteral("요약")).writeText(0, 0, QStringLiteral("합계"));
        QString error;
        QVERIFY2(book.save(&error), qPrintable(error));

        const QString xml = unzipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml"));
        const QString strings = unzipEntry(path, QStringLiteral("xl/sharedStrings.xml"));
        const QString styles = unzipEntry(path, QStringLiteral("xl/styles.xml"));
        // An empty sheet means unzip could not read the file, and the other checks would fail for
        // the wrong reason.
        QVERIFY2(!xml.isEmpty(), "unzip could not read the workbook");
        QVERIFY(xml.contains(QStringLiteral("<mergeCell ref=\"A1:D1\"/>")));
        QVERIFY(xml.contains(QStringLiteral("<mergeCell ref=\"C2:D2\"/>")));
        const QRegularExpression frozen(QStringLiteral(
            "<pane xSplit=\"1\" ySplit=\"2\" topLeftCell=\"B3\"[^>]*state=\"frozen\""));
        QVERIFY2(frozen.match(xml).hasMatch(), qPrintable(xml));
        // The text of digits stays text; the number is a number (no t="s").
        const QString a3 = cell(xml, QStringLiteral("A3"));
        QVERIFY2(a3.contains(QStringLiteral("t=\"s\"")), qPrintable(a3));
        QCOMPARE(sharedString(strings, a3), QStringLiteral("000123"));
        const QString b3 = cell(xml, QStringLiteral("B3"));
        QVERIFY2(!b3.contains(QStringLiteral("t=")) && b3.contains(QStringLiteral("<v>1234.5</v>")),
                 qPrintable(b3));
        QCOMPARE(sharedString(strings, cell(xml, QStringLiteral("A1"))),
                 QStringLiteral("3월 출역부"));
        QVERIFY(!cell(xml, QStringLiteral("C3")).isEmpty());  // the styled blank
        QVERIFY(xml.contains(QStringLiteral("<col min=\"1\" max=\"2\" width=\"15.")));
        QVERIFY(xml.contains(QStringLiteral("ht=\"30\" customHeight=\"1\"")));
        // Colours are written as ARGB with an FF alpha: QColor(0xDD,0xEB,0xF7) becomes FFDDEBF7.
        for (const char* look : {"<fgColor rgb=\"FFDDEBF7\"/>", "<name val=\"맑은 고딕\"/>",
                                 "<color rgb=\"FF1F4E79\"/>", "<sz val=\"16\"/>",
                                 "formatCode=\"#,##0.0\"", "<left style=\"thin\">"}) {
            QVERIFY2(styles.contains(QString::fromUtf8(look)), look);
        }
        QVERIFY(unzipEntry(path, QStringLiteral("xl/workbook.xml"))
                    .contains(QStringLiteral("<sheet name=\"요약\"")));
    }

    // Each bad call fails at once with a Korean message; save then writes
    // nothing and repeats the first message.
    void badCallsAreMessagesNotCrashes() {
        const struct {
            const char* name;
            std::function<bool(ui::XlsxWorkbook&)> call;
            const char* message;
        } cases[] = {
            {"sheet name with a slash",
             [](ui::XlsxWorkbook& b) {
                 return b.addSheet(QStringLiteral("3/4월")).writeText(0, 0, QStringLiteral("x"));
             },
             "시트 이름에 쓸 수 없는 문자"},
            {"same sheet name twice",
             [](ui::XlsxWorkbook& b) {
                 b.addSheet(QStringLiteral("출역"));
                 return b.addSheet(QStringLiteral("출역")).writeNumber(0, 0, 1);
             },
             "같은 이름의 시트"},
            {"row before the first",
             [](ui::XlsxWorkbook& b) { return b.addSheet().writeText(-1, 0, QStringLiteral("x")); },
             "범위를 벗어났습니다"},
            {"column past the last",
             [](ui::XlsxWorkbook& b) { return b.addSheet().setColumnWidth(0, 16384, 10); },
             "범위를 벗어났습니다"},
            {"overlapping merges",
             [](ui::XlsxWorkbook& b) {
                 ui::XlsxSheet& s = b.addSheet();
                 // The first merge covers rows 0..1, columns 0..2. The second covers rows 1..3,
                 // columns 2..3, so they share C2.
                 return s.merge(0, 0, 1, 2, QStringLiteral("a")) &&
                        s.merge(1, 2, 3, 3, QStringLiteral("b"));
             },
             "이미 병합된 셀과 겹칩니다"},
            {"text longer than a cell holds",
             [](ui::XlsxWorkbook& b) {
                 // 40000 characters exceeds the 32767 a cell holds.
                 return b.addSheet().writeText(0, 0, QString(40000, QLatin1Char('x')));
             },
             "32767자"},
            {"not a number",
             [](ui::XlsxWorkbook& b) { return b.addSheet().writeNumber(0, 0, std::nan("")); },
             "숫자가 아닌 값"},
            {"row too high", [](ui::XlsxWorkbook& b) { return b.addSheet().setRowHeight(0, 500); },
             "행 높이"},
        };
        // Each case gets a fresh folder and book, so one case's error cannot leak into the next.
        for (const auto& c : cases) {
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("a.xlsx"));
            ui::XlsxWorkbook book(path);
            // The bad call itself must return false.
            QVERIFY2(!c.call(book), c.name);
            QString error;
            // save must then refuse, with the first error as its message.
            QVERIFY2(!book.save(&error), c.name);
            QVERIFY2(error.contains(QString::fromUtf8(c.message)) && isKorean(error),
                     qPrintable(QString::fromUtf8(c.name) + QStringLiteral(": ") + error));
            // A refused save leaves no file behind.
            QVERIFY2(!QFile::exists(path), c.name);
        }
    }

    // The missing folder is only found when saving, so the writes before it still succeed.
    void unwritablePathFailsOnSave() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("없는 폴더/a.xlsx"));
        ui::XlsxWorkbook book(path);
        QVERIFY(book.addSheet().writeText(0, 0, QStringLiteral("x")));
        QString error;
        QVERIFY(!book.save(&error));
        QVERIFY2(error.contains(QStringLiteral("엑셀 화일을 만들 수 없습니다")), qPrintable(error));
        // After a failed save, the book refuses again with a message and does not crash.
        QVERIFY(!book.save(&error));  // a second save is refused, not a double close
    }
};

QTEST_MAIN(XlsxSheetTest)
#include "test_xlsx_sheet.moc"

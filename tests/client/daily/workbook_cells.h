/*
 * Reads an xlsx file back into plain values by piping two of its zip entries through the unzip
 * tool and parsing them with QXmlStreamReader. The shared strings are read first, so that while
 * sheet1 is walked, cells of type "s" can be turned from an index into their text. Cells, merged
 * ranges, column widths and the frozen pane's top-left cell are gathered into one WorkbookCells. A
 * failed or timed-out unzip yields empty XML, which leaves the matching parts of the result empty
 * instead of stopping the test.
 */
#pragma once
// A written workbook read back: the first sheet's cells by reference ("B4"),
// shared strings resolved, its merged ranges, column widths and frozen pane.
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

namespace pomini::clienttest {

struct WorkbookCells {
    QMap<QString, QString> cells;
    QStringList merges;        // "A1:H1"
    QMap<int, double> widths;  // 1-based column → width
    QString paneTopLeft;       // "A4" when rows above 4 stay in view

    // Returns an empty QString for a cell that is not in the map.
    QString at(const QString& ref) const { return cells.value(ref); }
};

inline QString unzipEntry(const QString& file, const QString& entry) {
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, entry});
    // Waits up to 60 seconds; a timeout or a non-zero exit code gives empty text.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline WorkbookCells readWorkbook(const QString& path) {
    WorkbookCells out;
    QStringList strings;
    {
        QXmlStreamReader x(unzipEntry(path, QStringLiteral("xl/sharedStrings.xml")));
        QString current;
        bool inSi = false;
        while (!x.atEnd()) {
            x.readNext();
            // A rich-text <si> can hold several <t> runs; they are joined into one string.
            if (x.isStartElement() && x.name() == QLatin1String("si")) {
                inSi = true;
                current.clear();
            } else if (x.isStartElement() && x.name() == QLatin1String("t") && inSi) {
                current += x.readElementText();
            } else if (x.isEndElement() && x.name() == QLatin1String("si")) {
                // The list's position is the index that sheet cells of type "s" refer to.
                strings << current;
                inSi = false;
            }
        }
    }
    QXmlStreamReader x(unzipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    QString ref, type;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement()) continue;
        const auto a = x.attributes();
        if (x.name() == QLatin1String("c")) {
            // The reference and type of a <c> stay in effect for the <v> read after it.
            ref = a.value(QLatin1String("r")).toString();
            type = a.value(QLatin1String("t")).toString();
        } else if (x.name() == QLatin1String("v")) {
            const QString v = x.readElementText();
            // For type "s" the value is an index: "3" yields strings[3]. Any other type keeps the
            // raw text.
            out.cells[ref] = type == QLatin1String("s") ? strings.value(v.toInt()) : v;
        } else if (x.name() == QLatin1String("mergeCell")) {
            out.merges << a.value(QLatin1String("ref")).toString();
        } else if (x.name() == QLatin1String("col")) {
            const int min = a.value(QLatin1String("min")).toInt();
            const int max = a.value(QLatin1String("max")).toInt();
            // A <col> range applies its width to every column from min to max: min 2 and max 4 set
            // columns 2, 3 and 4.
            for (int c = min; c <= max; ++c) {
                out.widths[c] = a.value(QLatin1String("width")).toDouble();
            }
        } else if (x.name() == QLatin1String("pane")) {
            out.paneTopLeft = a.value(QLatin1String("topLeftCell")).toString();
        }
    }
    return out;
}

}  // namespace pomini::clienttest

#include "common/file_names.h"

#include <algorithm>

#include <QDir>
#include <QSet>

#include "common/globals.h"

namespace pomini::ui {

QString fsSafeFileName(const QString& name) {
    static const QString kReserved = QStringLiteral("/\\:*?\"<>|");
    QString safe = name;
    for (QChar& c : safe) {
        if (kReserved.contains(c) || c.category() == QChar::Other_Control) c = u'_';
    }
    for (QChar& c : safe) {
        if (c != u'.') break;
        c = u'_';
    }
    return safe.isEmpty() ? QStringLiteral("_") : safe;
}

QString fsWorkFolder() { return globals().gsPath.isEmpty() ? fsWorkPath() : globals().gsPath; }

QString fsWorkFilePath(const QString& baseName, const QString& suffix) {
    // The suffix goes through the same cleaning, so no argument can leave the folder.
    return QDir(fsWorkFolder()).filePath(fsSafeFileName(fsSafeFileName(baseName) + suffix));
}

bool fsOpensAsDocument(const QString& fileName) {
    static const QSet<QString> kDocuments = {
        QStringLiteral("pdf"),  QStringLiteral("hwp"),  QStringLiteral("txt"),
        QStringLiteral("csv"),  QStringLiteral("doc"),  QStringLiteral("docx"),
        QStringLiteral("xls"),  QStringLiteral("xlsx"), QStringLiteral("ppt"),
        QStringLiteral("pptx"), QStringLiteral("jpg"),  QStringLiteral("jpeg"),
        QStringLiteral("png"),  QStringLiteral("gif"),  QStringLiteral("bmp"),
        QStringLiteral("tif"),  QStringLiteral("tiff"),
    };
    // The last part of a path, whichever separator it uses.
    const qsizetype slash = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
    const QString name = fileName.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // No extension, nothing before the dot (".pdf" is a hidden file's name),
    // or a ":" (a stream of another file: "a.exe:x.pdf").
    if (dot <= 0 || name.contains(u':')) return false;
    // Exactly as it stands: "a.pdf " or "a.exe:x.pdf" are not a document's names.
    const QString suffix = name.mid(dot + 1);
    for (QChar c : suffix) {
        if (!(c >= u'a' && c <= u'z') && !(c >= u'A' && c <= u'Z')) return false;
    }
    return kDocuments.contains(suffix.toLower());
}

}  // namespace pomini::ui

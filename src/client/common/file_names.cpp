#include "common/file_names.h"

#include <QDir>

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

}  // namespace pomini::ui

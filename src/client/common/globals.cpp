#include "common/globals.h"

#include <QDate>
#include <QDir>
#include <QStandardPaths>

namespace pomini::ui {

SessionGlobals& globals() {
    static SessionGlobals g;
    return g;
}

void resetGlobals() {
    remote::Servers* servers = globals().servers;
    globals() = SessionGlobals{};
    globals().servers = servers;
}

QString fsToday() { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }

QString fsMYDOCUMENTS() {
    const QString home = qEnvironmentVariable("POMINI_HOME");
    if (!home.isEmpty()) return home;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString fsWorkPath() {
    const QString path = QDir(fsMYDOCUMENTS()).filePath(QStringLiteral("pomini"));
    QDir().mkpath(path);
    return path;
}

}  // namespace pomini::ui

/*
 * Keeps one process-wide SessionGlobals and derives the date, the working folders and the per-user
 * settings store from the environment and platform.
 */
#include "common/globals.h"

#include <QDate>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace pomini::ui {

SessionGlobals& globals() {
    // Function-local static, built on first use.
    static SessionGlobals g;
    return g;
}

void resetGlobals() {
    // The connections belong to the main window and outlive logins, so their pointer is kept while
    // every other field returns to its default.
    remote::Servers* servers = globals().servers;
    globals() = SessionGlobals{};
    globals().servers = servers;
}

QString fsToday() { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }

QString fsMYDOCUMENTS() {
    const QString home = qEnvironmentVariable("POMINI_HOME");
    // An unset or empty POMINI_HOME falls back to Documents.
    if (!home.isEmpty()) return home;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString fsWorkPath() {
    const QString path = QDir(fsMYDOCUMENTS()).filePath(QStringLiteral("pomini"));
    // Created on every call; the path is returned even when mkpath fails.
    QDir().mkpath(path);
    return path;
}

std::unique_ptr<QSettings> foPominiSettings() {
#ifdef Q_OS_WIN
    return std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER\\Software\\pomini"),
                                       QSettings::NativeFormat);
#else
    return std::make_unique<QSettings>(QStringLiteral("pomini"), QStringLiteral("pomini"));
#endif
}

}  // namespace pomini::ui

/*
 * Loads the client's server, link and service settings from an INI file with three groups. locate
 * picks the file, and fromFile reads only the keys present, so the ClientConfig defaults survive
 * for missing or rejected values. load yields a default-constructed config when no file is found.
 */
#include "remote/client_config.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace pomini::remote {

namespace {

const char* const kFileName = "pomini.ini";

// A missing key leaves out unchanged, which keeps the default.
void readText(QSettings& s, const char* key, QString& out) {
    if (!s.contains(QLatin1String(key))) return;
    const QVariant v = s.value(QLatin1String(key));
    // An unquoted value with commas comes back as a list: keep the text whole.
    out = (v.typeId() == QMetaType::QStringList ? v.toStringList().join(',') : v.toString())
              .trimmed();
}

// Only 1-65535 is taken; "0", "70000" or "abc" keep the earlier value.
void readPort(QSettings& s, const char* key, int& out) {
    if (!s.contains(QLatin1String(key))) return;
    bool ok = false;
    const int v = s.value(QLatin1String(key)).toString().trimmed().toInt(&ok);
    if (ok && v > 0 && v < 65536) out = v;
}

// Only positive whole numbers are taken; zero, negatives and text keep the default.
void readMs(QSettings& s, const char* key, int& out) {
    if (!s.contains(QLatin1String(key))) return;
    bool ok = false;
    const int v = s.value(QLatin1String(key)).toString().trimmed().toInt(&ok);
    if (ok && v > 0) out = v;
}

}  // namespace

// sourcePath is set even when the file does not exist; QSettings then reads no keys, so every
// field keeps its default.
ClientConfig ClientConfig::fromFile(const QString& path) {
    ClientConfig c;
    QSettings s(path, QSettings::IniFormat);
    c.sourcePath = path;

    // Keys are read within the group, e.g. BasePort is servers/BasePort.
    s.beginGroup(QStringLiteral("servers"));
    readText(s, "BaseServer", c.baseServer);
    readText(s, "BaseBkServer", c.baseBkServer);
    readText(s, "SignUpServer", c.signUpServer);
    readText(s, "Olu1Prefix", c.olu1Prefix);
    readText(s, "Olu1BkServer", c.olu1BkServer);
    readText(s, "Olu2Prefix", c.olu2Prefix);
    readText(s, "Olu2BkServer", c.olu2BkServer);
    readPort(s, "BasePort", c.basePort);
    readPort(s, "AppPort", c.appPort);
    readMs(s, "TimeoutMs", c.timeoutMs);
    readMs(s, "ConnectTimeoutMs", c.connectTimeoutMs);
    s.endGroup();

    s.beginGroup(QStringLiteral("links"));
    readText(s, "Base", c.baseLink);
    readText(s, "Term", c.termLink);
    readText(s, "Face", c.faceLink);
    readText(s, "Member", c.memberLink);
    s.endGroup();

    s.beginGroup(QStringLiteral("services"));
    readText(s, "UpdateServer", c.updateServer);
    readText(s, "ExternalIpUrl", c.externalIpUrl);
    readText(s, "AddressSearchUrl", c.addressSearchUrl);
    readText(s, "FileServerUrl", c.fileServerUrl);
    readText(s, "FaceServiceUrl", c.faceServiceUrl);
    readText(s, "FaceDbHost", c.faceDbHost);
    readText(s, "FaceServiceCaFile", c.faceServiceCaFile);
    readText(s, "PublisherKey", c.publisherKey);
    readText(s, "SupportTel", c.supportTel);
    readText(s, "MakerPage", c.makerPage);
    readText(s, "TestUserId", c.testUserId);
    s.endGroup();
    return c;
}

QString ClientConfig::locate() {
    const QString fromEnv = qEnvironmentVariable("POMINI_CONFIG");
    if (!fromEnv.isEmpty()) return fromEnv;
    if (QCoreApplication::instance()) {
        const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(kFileName);
        if (QFileInfo::exists(beside)) return beside;
    }
    const QString configDir =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (!configDir.isEmpty()) {
        const QString inUser = QDir(configDir).filePath(QStringLiteral("pomini/") + kFileName);
        if (QFileInfo::exists(inUser)) return inUser;
    }
    return {};
}

// With no file found the result is default-constructed, with an empty sourcePath.
ClientConfig ClientConfig::load() {
    const QString path = locate();
    if (path.isEmpty()) return {};
    return fromFile(path);
}

}  // namespace pomini::remote

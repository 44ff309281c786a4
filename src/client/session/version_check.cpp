/*
 * Decides at start-up whether the client carries on, upgrades or quits. It compares the version in
 * the local settings with the one in the version file downloaded from the server folder those
 * settings name. On an upgrade it releases the session and fetches a signed helper, whose local
 * path is kept in the static behind gsUpgradeFileName(). pStartUpgrade reads that static later, so
 * it must follow a fiVersionCheck that returned Upgrade, and it verifies the signature again
 * before starting the helper.
 */
#include "session/version_check.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "common/globals.h"
#include "common/msgbox.h"
#include "session/auth_file.h"
#include "session/session_store.h"
#include "upgrader/update_files.h"

namespace pomini::session {
namespace {

// The session key given back before the client ends, errors ignored.
void releaseSession(remote::Servers& servers) {
    // Both the server key and the local auth file entry are dropped. The file step runs even when
    // the store threw, since only the store calls sit inside the try.
    const ui::SessionGlobals& g = ui::globals();
    SessionStore store(servers.sckiTotal());
    try {
        if (g.gbManLogOn) {
            store.clearAdminKey(g.gsMId);
        } else {
            store.clearUserKey(g.gsMId, g.gsUser, true);
        }
    } catch (const std::exception&) {
    }
    AuthFile file(AuthFile::defaultPath());
    file.remove(g.gbManLogOn ? QStringLiteral("ADMIN") : QStringLiteral("USER"), g.gsUser);
    file.save();
}

// What an earlier check left in the working folder.
void removeLeftovers(const QDir& folder, const QString& infoFName, const QString& exeDirUp) {
    for (const QString& name : {QStringLiteral("pominiup.exe"), QStringLiteral("pominiup"),
                                QStringLiteral("newpomini.ini"), infoFName, exeDirUp}) {
        // A name is joined to the working folder only after isPlainFileName accepts it, including
        // the two names taken from the version files.
        if (upgrade::isPlainFileName(name)) upgrade::removeProgram(folder.filePath(name));
    }
}

}  // namespace

QString& gsUpgradeFileName() {
    static QString name;
    return name;
}

VersionResult fiVersionCheck(remote::Servers& servers) {
    const remote::ClientConfig& config = servers.config();
    ui::SessionGlobals& g = ui::globals();
    g.gsPath = ui::fsWorkPath();
    const QDir folder(g.gsPath);
    // Cleared first, so a helper path from an earlier check is never started.
    gsUpgradeFileName().clear();
    double installed = 0;
    upgrade::VersionFile published;
    bool downloaded = false;
    std::unique_ptr<QSettings> settings = ui::foPominiSettings();
    const upgrade::Installed local = upgrade::readInstalled(*settings);
    if (local.exists) {
        installed = local.ver;
        // A name that is not plain counts as an unreadable version file.
        if (upgrade::isPlainFileName(local.infoFName) && !local.serverDir.isEmpty()) {
            const upgrade::Download d =
                upgrade::httpGet(local.serverDir + local.infoFName, config.timeoutMs);
            if (d.ok) {
                QFile saved(folder.filePath(local.infoFName));
                if (saved.open(QIODevice::WriteOnly)) saved.write(d.bytes);
                published = upgrade::parseVersionFile(d.bytes);
                // An answer that does not parse counts as not downloaded, so remote stays 0 below.
                downloaded = published.readable;
            }
        }
    }
    const double remote = downloaded ? published.ver : 0;
    // Cases in order: installed 1.3 with remote 1.3 carries on; installed 1.2 with remote 1.3
    // upgrades; nothing readable, or remote 0, carries on with a warning; what is left (a negative
    // installed or remote version) quits.
    if (installed >= 0 && remote > 0 && installed >= remote) {
        removeLeftovers(folder, local.infoFName, published.exeDirUp);
        return VersionResult::CarryOn;
    }
    if (installed >= 0 && remote > 0) {
        ui::fnMsgBox(kMsgNewerVersion);
        releaseSession(servers);
        const upgrade::FetchResult helper =
            upgrade::fetchVerified(published.serverDir, published.exeDirUp, folder.path(),
                                   upgrade::publisherKeyPem(config.publisherKey), config.timeoutMs);
        // On any other outcome Upgrade is still returned, but with an empty path, so pStartUpgrade
        // then starts nothing.
        if (helper.outcome == upgrade::Fetched::Ok) gsUpgradeFileName() = helper.path;
        return VersionResult::Upgrade;
    }
    if (!downloaded || remote == 0) {
        ui::fnMsgBox(kMsgUpdateUnreachable, kCaptionUpdateError);
        return VersionResult::CarryOn;
    }
    ui::fnMsgBox(kMsgVersionNegative, QStringLiteral("경고"));
    return VersionResult::Quit;
}

bool pStartUpgrade(const remote::ClientConfig& config) {
    const QString path = gsUpgradeFileName();
    if (path.isEmpty()) return false;
    // Verified again because the file sat on disk between the check and this call.
    if (!upgrade::fileVerified(path, upgrade::publisherKeyPem(config.publisherKey))) {
        upgrade::removeProgram(path);
        return false;
    }
    QStringList args{QStringLiteral("--client"), QCoreApplication::applicationFilePath()};
    // --config is added only when an ini path is known, either from the config or from locate().
    const QString ini =
        config.sourcePath.isEmpty() ? remote::ClientConfig::locate() : config.sourcePath;
    if (!ini.isEmpty()) args << QStringLiteral("--config") << QDir(ini).absolutePath();
    return upgrade::openProgram(path, args);
}

}  // namespace pomini::session

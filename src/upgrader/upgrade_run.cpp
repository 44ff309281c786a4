/*
 * Runs the client upgrade. runUpgrade loads the client settings from the first candidate path that
 * exists and shows a busy window. It then renames the installed client aside with ClientFile,
 * reads the installed version, and downloads and parses the server's version file. A second window
 * stays up while fetchVerified downloads and checks the new program, and openProgram then starts
 * it. Every return after the rename goes through the finish lambda, which gives the client its
 * name back and reports the outcome as a message box or, with --unattended, as a line on standard
 * error; only Opened skips both.
 */
#include "upgrader/upgrade_run.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <QThread>
#include <cstdio>

#include "remote/client_config.h"
#include "upgrader/up_windows.h"
#include "upgrader/update_files.h"

namespace pomini::upgrade {
namespace {

// Appended to most failure messages. Its leading carriage returns become a blank line in the
// message box and two spaces on standard error.
const QString kKeep = QStringLiteral("\r\r기존 프로그램을 그대로 사용합니다.");

// Working folder for downloads. It is POMINI_HOME when that is set and non-empty, otherwise the
// user's Documents folder, with a "pomini" subfolder created if missing; the mkpath result is not
// checked.
QString workFolder() {
    QString docs = qEnvironmentVariable("POMINI_HOME");
    if (docs.isEmpty()) docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = QDir(docs).filePath(QStringLiteral("pomini"));
    QDir().mkpath(path);
    return path;
}

QString defaultClientPath() {
#ifdef Q_OS_WIN
    // The ProgramFiles environment variable wins; the literal is used only when it is unset.
    const QString programFiles =
        qEnvironmentVariable("ProgramFiles", QStringLiteral("C:\\Program Files"));
    return QDir(programFiles).filePath(QStringLiteral("pomini/pelmoramini.exe"));
#else
    return QStringLiteral("/opt/pomini/pelmoramini");
#endif
}

// Takes the first non-empty candidate naming an existing file: --config, then POMINI_CONFIG, then
// pomini.ini beside the client, then ClientConfig::locate(). A --config path that does not exist
// falls through to the next candidate, and when none exists a default-constructed config is
// returned.
remote::ClientConfig loadConfig(const UpgradeOptions& o) {
    QStringList candidates{
        o.configPath, qEnvironmentVariable("POMINI_CONFIG"),
        QFileInfo(o.clientPath).absoluteDir().filePath(QStringLiteral("pomini.ini")),
        remote::ClientConfig::locate()};
    for (const QString& c : candidates) {
        if (!c.isEmpty() && QFileInfo::exists(c)) return remote::ClientConfig::fromFile(c);
    }
    return {};
}

// Unattended runs get one line per message, with carriage returns turned into spaces and a
// "pominiup:" prefix. Otherwise carriage returns become newlines in a modal warning box.
void tell(const UpgradeOptions& o, const QString& text) {
    if (o.unattended) {
        QString line = text;
        line.replace(QLatin1String("\r"), QLatin1String(" "));
        std::fprintf(stderr, "pominiup: %s\n", line.toUtf8().constData());
        return;
    }
    QString shown = text;
    shown.replace(QLatin1String("\r"), QLatin1String("\n"));
    QMessageBox::warning(nullptr, QStringLiteral("업그레이드"), shown);
}

// Paints the window at once and handles pending events other than user input, so the window is
// visible before the blocking work that follows.
void repaint(QWidget* w) {
    w->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The installed client moved aside, and back.
class ClientFile {
public:
    // The aside name keeps the folder and replaces the last extension with ".OLD", so
    // "pelmoramini.exe" becomes "pelmoramini.OLD" and "a.b.exe" becomes "a.b.OLD".
    explicit ClientFile(QString path) : m_path(std::move(path)) {
        const QFileInfo info(m_path);
        m_moved = info.absoluteDir().filePath(info.completeBaseName() + QStringLiteral(".OLD"));
    }
    void moveAside() {
        // An earlier upgrade's copy goes first, whatever the case of its extension.
        const QFileInfo info(m_path);
        const QDir dir = info.absoluteDir();
        const QString old = info.completeBaseName() + QStringLiteral(".old");
        // Compares names case-insensitively, so "x.old", "x.OLD" and "x.Old" are all removed.
        // QFile::rename does not overwrite, so a leftover copy would make the rename below fail.
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
            if (name.compare(old, Qt::CaseInsensitive) == 0) QFile::remove(dir.filePath(name));
        }
        QThread::msleep(500);
        // Records whether the rename worked, so restore never renames a file this object did not
        // move.
        m_movedAside = QFile::rename(m_path, m_moved);
    }
    void restore() {
        // Renames back only when nothing now occupies the original path. Clearing the flag makes a
        // second call do nothing.
        if (m_movedAside && !QFileInfo::exists(m_path)) QFile::rename(m_moved, m_path);
        m_movedAside = false;
    }

private:
    QString m_path;
    QString m_moved;
    bool m_movedAside = false;
};

}  // namespace

UpgradeOptions parseOptions(const QStringList& arguments) {
    UpgradeOptions o;
    // Starts at index 1 to skip the program name. Unknown arguments are ignored and a repeated
    // option keeps its last value.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // A trailing "--client" or "--config" with no value after it is ignored rather than
        // consuming past the end.
        if (a == QLatin1String("--client") && i + 1 < arguments.size()) {
            o.clientPath = arguments[++i];
        } else if (a == QLatin1String("--config") && i + 1 < arguments.size()) {
            o.configPath = arguments[++i];
        } else if (a == QLatin1String("--unattended")) {
            o.unattended = true;
        }
    }
    if (o.clientPath.isEmpty()) o.clientPath = defaultClientPath();
    return o;
}

// Opened has no message and yields an empty string. NoSettings is the one message sent without the
// kKeep suffix.
QString outcomeMessage(Outcome outcome) {
    switch (outcome) {
        case Outcome::NoSettings:
            return QStringLiteral("프로그램의 정보가 없습니다.\r\r업체에 문의 하여 주십시요");
        case Outcome::VersionUnreadable:
            return QStringLiteral("업데이트 서버에 연결할 수 없습니다!") + kKeep;
        case Outcome::NotNewer:
            return QStringLiteral("이미 최신 버전이 설치되어 있습니다.") + kKeep;
        case Outcome::DownloadFailed:
            return QStringLiteral("업그레이드화일을 받을 수 없습니다.") + kKeep;
        case Outcome::BadSignature:
            return QStringLiteral("업그레이드화일의 서명을 확인할 수 없어 실행하지 않았습니다.") +
                   kKeep;
        case Outcome::OpenFailed:
            return QStringLiteral("업그레이드화일을 실행할 수 없습니다.") + kKeep;
        case Outcome::Opened:
            break;
    }
    return {};
}

Outcome runUpgrade(const UpgradeOptions& options) {
    const remote::ClientConfig config = loadConfig(options);
    ClientFile client(options.clientPath);
    // Restores the client before telling the user, so the program already has its own name while
    // the message is shown.
    auto finish = [&](Outcome outcome) {
        if (outcome != Outcome::Opened) {
            client.restore();
            tell(options, outcomeMessage(outcome));
        }
        return outcome;
    };

    TfrmClientMain first;
    first.lblName()->setText(QFileInfo(options.clientPath).fileName());
    // A 0..0 range gives an indeterminate busy bar, since no total is known yet.
    first.progress()->setRange(0, 0);
    first.show();
    repaint(&first);
    // The window is drawn before the rename, so the half-second pause inside moveAside happens
    // with the window already visible.
    client.moveAside();
    const QString folder = workFolder();
    std::unique_ptr<QSettings> settings = pominiSettings();
    const Installed installed = readInstalled(*settings, config.updateServer);
    // From here on the client is renamed aside, so each failure must close the window and return
    // through finish to undo the rename.
    if (!installed.exists) {
        first.close();
        return finish(Outcome::NoSettings);
    }
    // A name that isPlainFileName rejects is reported as VersionUnreadable, before it is joined to
    // the server folder or used as a local file name.
    if (!isPlainFileName(installed.infoFName)) {
        first.close();
        return finish(Outcome::VersionUnreadable);
    }
    const Download info = httpGet(installed.serverDir + installed.infoFName, config.timeoutMs);
    if (!info.ok) {
        first.close();
        return finish(Outcome::VersionUnreadable);
    }
    QFile saved(QDir(folder).filePath(installed.infoFName));
    // The local copy is only written when the file opens. Parsing uses the downloaded bytes in
    // memory, so a failed write does not stop the run.
    if (saved.open(QIODevice::WriteOnly)) saved.write(info.bytes);
    saved.close();
    const VersionFile version = parseVersionFile(info.bytes);
    first.close();
    // A parsed version of zero or below counts the same as an unparseable file.
    if (!version.readable || version.ver <= 0) return finish(Outcome::VersionUnreadable);

    TfrmUpmain up;
    up.show();
    repaint(&up);
    // Only a strictly higher server version goes on: with installed 5 and server 5 (or 4), the
    // result is NotNewer.
    if (!(installed.ver < version.ver)) {
        up.close();
        return finish(Outcome::NotNewer);
    }
    up.lblName()->clear();
    up.lblCnt()->clear();
    up.lblName()->setText(version.exeDir);
    up.lblState()->setText(QStringLiteral("업그레이드화일 다운로드중..."));
    repaint(&up);
    const FetchResult fetched = fetchVerified(
        version.serverDir, version.exeDir, folder, publisherKeyPem(config.publisherKey),
        config.timeoutMs, [&up](qint64 received, qint64 total) {
            up.showBytes(received, total);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    if (fetched.outcome != Fetched::Ok) {
        up.close();
        // A signature failure gets its own message; every other fetch failure is reported as
        // DownloadFailed.
        return finish(fetched.outcome == Fetched::BadSignature ? Outcome::BadSignature
                                                               : Outcome::DownloadFailed);
    }
    up.lblState()->setText(QStringLiteral("다운로드가 완료 되었습니다. 잠시만 기다려 주세요..."));
    repaint(&up);
    const bool opened = openProgram(fetched.path);
    up.close();
    // On Opened, finish neither restores nor reports, so the old client stays under its ".OLD"
    // name.
    return finish(opened ? Outcome::Opened : Outcome::OpenFailed);
}

}  // namespace pomini::upgrade

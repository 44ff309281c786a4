#pragma once
// What the client and the upgrade helper share: the per-user version values,
// the version file newpomini.ini, plain file names, downloads that bypass every
// cache, and programs that run only when their detached signature (<file>.sig
// beside them on the server) verifies against the publisher key of the local
// pomini.ini.
#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace pomini::upgrade {

// Letters, digits, ".", "_" and "-", not starting with "." (at most 128).
bool isPlainFileName(const QString& name);
// A version as a number, "." the decimal point for every locale; letters,
// blanks, "#" and "," dropped; anything else that is not a number counts as 0.
double versionNumber(const QString& text);

// The per-user values the installation writes: "Ver", "ServerDir", "InfoFName"
// (HKEY_CURRENT_USER\Software\pomini on Windows, pomini/pomini.conf elsewhere).
std::unique_ptr<QSettings> pominiSettings();
struct Installed {
    bool exists = false;  // "Ver" or "ServerDir" was written
    double ver = 0;
    QString serverDir;
    QString infoFName;
};
// Empty "ServerDir" and "InfoFName" take `defaultServer` and "newpomini.ini".
Installed readInstalled(QSettings& settings, const QString& defaultServer = QString());

// The version file's fields.  `readable` is false when the text is not a
// version file or one of its file names is not plain.
struct VersionFile {
    bool readable = false;
    double ver = 0;
    QString infoFName;
    QString serverDir;
    QString infotxt;
    QString localAlias;
    QString exeDir;
    QString exeDirUp;
};
VersionFile parseVersionFile(const QByteArray& text);

// One GET that never answers from a cache.  `progress` follows the bytes.
struct Download {
    bool ok = false;
    int status = 0;
    QByteArray bytes;
};
using Progress = std::function<void(qint64 received, qint64 total)>;
Download httpGet(const QString& url, int timeoutMs, const Progress& progress = {});

// The publisher key of the settings: a path of a PEM file, or PEM text.
QByteArray publisherKeyPem(const QString& setting);

// A program fetched from `serverDir` + `name` into `folder`: written only when
// `<name>.sig` verifies (the signature is kept beside it for the launch);
// otherwise nothing of it stays in the folder.
enum class Fetched { Ok, DownloadFailed, BadSignature };
struct FetchResult {
    Fetched outcome = Fetched::DownloadFailed;
    QString path;  // the local file, when Ok
};
FetchResult fetchVerified(const QString& serverDir, const QString& name, const QString& folder,
                          const QByteArray& keyPem, int timeoutMs, const Progress& progress = {});

// True when the file on disk still matches its saved signature.
bool fileVerified(const QString& path, const QByteArray& keyPem);
// Removes the file and its signature.
void removeProgram(const QString& path);
// Opens a verified program as the platform opens one (with `arguments` when
// given).  False when it could not be started.
bool openProgram(const QString& path, const QStringList& arguments = {});

}  // namespace pomini::upgrade

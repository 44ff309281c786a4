/*
 * Carries the data path of an upgrade. The installed values come from per-user settings, and the
 * version file text comes from the server. fetchVerified downloads a program and its .sig with
 * httpGet and checks the pair against the key from publisherKeyPem. Only after that check does it
 * write both files side by side. fileVerified can later recheck the saved pair before openProgram
 * starts the program. isPlainFileName screens each file name taken from the server before it
 * becomes part of a local path.
 */
#include "upgrader/update_files.h"

#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QTimer>
#include <QUrl>

#include "core/numbers.h"
#include "upgrader/signature.h"

namespace pomini::upgrade {

bool isPlainFileName(const QString& name) {
    // Only letters, digits, ".", "_" and "-" pass, so no path separator can appear. "a/b" and
    // "..\\x" fail, and a leading "." rules out names like ".." as well.
    if (name.isEmpty() || name.size() > 128 || name.startsWith(QLatin1Char('.'))) return false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
                        (u >= '0' && u <= '9') || u == '.' || u == '_' || u == '-';
        if (!ok) return false;
    }
    return true;
}

double versionNumber(const QString& text) {
    // Any std::exception from the conversion counts as version 0, so a malformed version never
    // compares above a real one.
    try {
        return core::fdStrToFloat(text.toStdString());
    } catch (const std::exception&) {
        return 0;
    }
}

std::unique_ptr<QSettings> pominiSettings() {
#ifdef Q_OS_WIN
    return std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER\\Software\\pomini"),
                                       QSettings::NativeFormat);
#else
    return std::make_unique<QSettings>(QStringLiteral("pomini"), QStringLiteral("pomini"));
#endif
}

Installed readInstalled(QSettings& settings, const QString& defaultServer) {
    Installed i;
    // exists is decided before the defaults below are filled in, so it reflects only values the
    // installation really wrote.
    i.exists =
        settings.contains(QStringLiteral("Ver")) || settings.contains(QStringLiteral("ServerDir"));
    QString ver = settings.value(QStringLiteral("Ver")).toString();
    i.ver = versionNumber(ver.isEmpty() ? QStringLiteral("0") : ver);
    i.serverDir = settings.value(QStringLiteral("ServerDir")).toString();
    if (i.serverDir.isEmpty()) i.serverDir = defaultServer;
    i.infoFName = settings.value(QStringLiteral("InfoFName")).toString();
    if (i.infoFName.isEmpty()) i.infoFName = QStringLiteral("newpomini.ini");
    return i;
}

VersionFile parseVersionFile(const QByteArray& text) {
    VersionFile v;
    QString section;
    bool sawInfo = false;
    // trimmed() also strips the '\r' of CRLF line endings, so files written on either platform
    // parse the same way.
    for (QString line : QString::fromUtf8(text).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // Section names are upper-cased and keys lower-cased, so "[pomini_info]" with
            // "VER=2.1" matches just like "[POMINI_INFO]" with "ver=2.1".
            section = line.mid(1, line.size() - 2).trimmed().toUpper();
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        // eq is -1 for a line without "=" and 0 for an empty key, and both are skipped.
        if (eq <= 0) continue;
        const QString key = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        // Keys outside the two known sections are ignored, and a repeated key keeps its last
        // value.
        if (section == QLatin1String("POMINI_INFO")) {
            sawInfo = true;
            if (key == QLatin1String("ver")) v.ver = versionNumber(value);
            if (key == QLatin1String("infofname")) v.infoFName = value;
            if (key == QLatin1String("serverdir")) v.serverDir = value;
            if (key == QLatin1String("infotxt")) v.infotxt = value;
        } else if (section == QLatin1String("POMINI_INFO_PC")) {
            if (key == QLatin1String("localalias")) v.localAlias = value;
            if (key == QLatin1String("exedir")) v.exeDir = value;
            if (key == QLatin1String("exedirup")) v.exeDirUp = value;
        }
    }
    // The text is readable only if at least one key=value line appeared inside [POMINI_INFO]; a
    // bare header is not enough.
    v.readable = sawInfo;
    // A name from the server becomes a local file name only when it is plain.
    for (const QString* name : {&v.infoFName, &v.exeDir, &v.exeDirUp}) {
        if (!name->isEmpty() && !isPlainFileName(*name)) v.readable = false;
    }
    // Zeroing ver keeps an unreadable or unsafe version file from ever looking newer than the
    // installed one.
    if (!v.readable) v.ver = 0;
    return v;
}

Download httpGet(const QString& url, int timeoutMs, const Progress& progress) {
    Download d;
    const QUrl u(url);
    // An invalid URL or a scheme other than http and https returns the default Download (ok false,
    // status 0) without any network traffic.
    if (!u.isValid() ||
        (u.scheme() != QLatin1String("http") && u.scheme() != QLatin1String("https"))) {
        return d;
    }
    QNetworkAccessManager nam;
    QNetworkRequest request(u);
    // The cache attributes and the two no-cache headers make both the local cache and any proxy
    // fetch a fresh copy.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("Pragma", "no-cache");
    // Redirects are followed, but not from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = nam.get(request);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    // setTransferTimeout only fires when no data arrives for timeoutMs, while this single-shot
    // timer aborts the whole request once timeoutMs has passed in total.
    QObject::connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (progress) QObject::connect(reply, &QNetworkReply::downloadProgress, progress);
    deadline.start(timeoutMs);
    // A reply that has already finished would never emit finished again, so the loop is skipped.
    // ExcludeUserInputEvents keeps clicks out while windows still repaint.
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    d.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Only status 200 counts, so a 204, 304 or redirect page left unfollowed gives ok false and no
    // bytes.
    d.ok = reply->error() == QNetworkReply::NoError && d.status == 200;
    if (d.ok) d.bytes = reply->readAll();
    reply->deleteLater();
    return d;
}

QByteArray publisherKeyPem(const QString& setting) {
    const QString s = setting.trimmed();
    if (s.isEmpty()) return {};
    // Text that starts with a PEM marker is taken as the key itself; anything else is treated as a
    // file path, read up to 64 KiB.
    if (s.startsWith(QLatin1String("-----BEGIN"))) return s.toUtf8();
    QFile f(s);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.read(64 * 1024);
}

void removeProgram(const QString& path) {
    QFile::remove(path);
    QFile::remove(path + QStringLiteral(".sig"));
}

FetchResult fetchVerified(const QString& serverDir, const QString& name, const QString& folder,
                          const QByteArray& keyPem, int timeoutMs, const Progress& progress) {
    FetchResult r;
    if (!isPlainFileName(name)) return r;
    const QString path = QDir(folder).filePath(name);
    // The old program and its signature are removed first, so any failure below leaves neither
    // behind.
    removeProgram(path);
    const Download program = httpGet(serverDir + name, timeoutMs, progress);
    if (!program.ok) return r;
    // The signature is fetched without the progress callback, so the bar follows only the program.
    const Download sig = httpGet(serverDir + name + QStringLiteral(".sig"), timeoutMs);
    // A signature that fails to download is reported as BadSignature, not as DownloadFailed.
    if (!sig.ok || !verifySignature(program.bytes.toStdString(), sig.bytes.toStdString(),
                                    keyPem.toStdString())) {
        r.outcome = Fetched::BadSignature;
        return r;
    }
    QFile out(path);
    QFile sigOut(path + QStringLiteral(".sig"));
    // If either file cannot be opened or is written short, both are closed and removed, and the
    // outcome stays DownloadFailed.
    if (!out.open(QIODevice::WriteOnly) || out.write(program.bytes) != program.bytes.size() ||
        !sigOut.open(QIODevice::WriteOnly) || sigOut.write(sig.bytes) != sig.bytes.size()) {
        out.close();
        sigOut.close();
        removeProgram(path);
        return r;
    }
    out.close();
    sigOut.close();
#ifndef Q_OS_WIN
    // Owner read, write and execute are set so that QProcess can start the downloaded program.
    QFile::setPermissions(path,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
#endif
    r.outcome = Fetched::Ok;
    r.path = path;
    return r;
}

bool fileVerified(const QString& path, const QByteArray& keyPem) {
    QFile program(path);
    QFile sig(path + QStringLiteral(".sig"));
    // A missing or unreadable .sig makes the check fail, just as a mismatch does.
    if (!program.open(QIODevice::ReadOnly) || !sig.open(QIODevice::ReadOnly)) return false;
    return verifySignature(program.readAll().toStdString(), sig.readAll().toStdString(),
                           keyPem.toStdString());
}

bool openProgram(const QString& path, const QStringList& arguments) {
#ifdef Q_OS_WIN
    // On Windows, a call without arguments lets the shell open the file. Otherwise the program is
    // started detached, with its own folder as the working directory.
    if (arguments.isEmpty()) return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
#endif
    return QProcess::startDetached(path, arguments, QFileInfo(path).absolutePath());
}

}  // namespace pomini::upgrade

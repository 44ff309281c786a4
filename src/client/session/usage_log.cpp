/*
 * Collects values that describe this computer: its local and external addresses, system
 * description, host name, workgroup and MAC addresses. pUsageLog writes them as one usage-log row
 * on the base connection, stamped with the server's date. A lookup that finds nothing gives an
 * empty value, and the external-address request waits at most a few seconds.
 */
#include "session/usage_log.h"

#include <QEventLoop>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QSysInfo>
#include <QTimer>

#include "common/globals.h"
#include "remote/remote_sql.h"
#include "remote/servers.h"
#include "session/directory_store.h"

#ifdef Q_OS_WIN
#include <windows.h>
// windows.h first
#include <lm.h>
#endif

namespace pomini::session {
namespace {

constexpr int kExternalIpWaitMs = 5000;
constexpr int kWorkgroupWidth = 100;

// The workgroup or domain this computer has joined (Windows), else empty.
QString joinedWorkgroup() {
    QString out;
#ifdef Q_OS_WIN
    LPWSTR name = nullptr;
    NETSETUP_JOIN_STATUS status = NetSetupUnknownStatus;
    // The call allocates the name buffer, which is freed here whatever the join status; only a
    // workgroup or domain join yields a name.
    if (NetGetJoinInformation(nullptr, &name, &status) == NERR_Success) {
        if (status == NetSetupWorkgroupName || status == NetSetupDomainName)
            out = QString::fromWCharArray(name);
        NetApiBufferFree(name);
    }
#endif
    return out;
}

QString localAddress() {
    // A blocking host lookup; of its IPv4 addresses the last one listed is kept, and the result is
    // empty when there is none.
    const QHostInfo info = QHostInfo::fromName(QHostInfo::localHostName());
    QString last;
    for (const QHostAddress& a : info.addresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol) last = a.toString();
    }
    return last;
}

QString externalAddress(const QString& url) {
    if (url.trimmed().isEmpty()) return {};
    QNetworkAccessManager nam;
    QNetworkRequest request{QUrl(url)};
    // Two limits apply: the request's own transfer timeout, and a timer half a second later that
    // ends the wait even if finished never fires.
    request.setTransferTimeout(kExternalIpWaitMs);
    QNetworkReply* reply = nam.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kExternalIpWaitMs + 500, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    QString out;
    if (reply->isFinished() && reply->error() == QNetworkReply::NoError) {
        // The reply body is taken as the address, trimmed and cut to 40 characters.
        out = QString::fromUtf8(reply->readAll()).trimmed().left(40);
    }
    reply->abort();
    reply->deleteLater();
    return out;
}

QString macAddresses() {
    QStringList macs;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        if (i.flags() & QNetworkInterface::IsLoopBack) continue;
        const QString mac = i.hardwareAddress();
        // Interfaces that share a hardware address are listed once; the result has one MAC per
        // line.
        if (!mac.isEmpty() && !macs.contains(mac)) macs << mac;
    }
    return macs.join(QLatin1Char('\n'));
}

}  // namespace

UsageValues collectUsageValues(const QString& externalIpUrl) {
    UsageValues v;
    v.logip = localAddress();
    v.lgcomment = (QSysInfo::prettyProductName() + QStringLiteral(" (") + QSysInfo::kernelType() +
                   QLatin1Char(' ') + QSysInfo::kernelVersion() + QLatin1Char(')'))
                      .left(200);
    v.logcomname = QSysInfo::machineHostName().left(100);
#ifdef Q_OS_WIN
    constexpr bool windows = true;
#else
    constexpr bool windows = false;
#endif
    v.logworkgroup = logWorkgroup(windows, joinedWorkgroup(), qEnvironmentVariable("USERDOMAIN"));
    v.logexip = externalAddress(externalIpUrl);
    v.logmacaddr = macAddresses();
    return v;
}

QString logWorkgroup(bool windows, const QString& joined, const QString& userDomain) {
    if (!windows) return {};
    // A blank joined name falls back to the user domain: joined "  " with userDomain "CORP" gives
    // "CORP". The result is trimmed and cut to 100 characters.
    const QString name = joined.trimmed().isEmpty() ? userDomain : joined;
    return name.trimmed().left(kWorkgroupWidth);
}

void pUsageLog(remote::Servers& servers) {
    const auto& g = ui::globals();
    const UsageValues v = collectUsageValues(servers.config().externalIpUrl);
    remote::Connection& base = servers.sckiBase();
    // The values are collected before the base connection opens, so the external-address wait does
    // not keep it open.
    servers.connectBase();
    DirectoryStore(base).logUsage(remote::fsServerDate(base), g.gsMId, g.gsUser, v);
    base.disconnect();
}

}  // namespace pomini::session

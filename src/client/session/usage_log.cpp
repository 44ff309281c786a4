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

namespace pomini::session {
namespace {

constexpr int kExternalIpWaitMs = 5000;

QString localAddress() {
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
    request.setTransferTimeout(kExternalIpWaitMs);
    QNetworkReply* reply = nam.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kExternalIpWaitMs + 500, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    QString out;
    if (reply->isFinished() && reply->error() == QNetworkReply::NoError) {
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
    v.logworkgroup = QHostInfo::localDomainName().left(100);
    v.logexip = externalAddress(externalIpUrl);
    v.logmacaddr = macAddresses();
    return v;
}

void pUsageLog(remote::Servers& servers) {
    const auto& g = ui::globals();
    const UsageValues v = collectUsageValues(servers.config().externalIpUrl);
    remote::Connection& base = servers.sckiBase();
    servers.connectBase();
    const QString logdate = remote::fsServerDate(base);
    remote::DataSet cdstIPCheck;
    remote::pExecSql(base, cdstIPCheck, QStringLiteral("dstpFind2"),
                     QStringLiteral("insert into logdataip (logdate, logmid, loguid, logip, "
                                    "logexip, logmacaddr, logcomname, lgcomment, logworkgroup, "
                                    "logtime) values ($1, $2, $3, $4, $5, $6, $7, $8, $9, "
                                    "CURRENT_TIMESTAMP)"),
                     {logdate, g.gsMId, g.gsUser, v.logip, v.logexip, v.logmacaddr, v.logcomname,
                      v.lgcomment, v.logworkgroup});
    base.disconnect();
}

}  // namespace pomini::session

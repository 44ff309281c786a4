#include "session/session_watch.h"

#include "common/globals.h"
#include "common/msgbox.h"
#include "remote/remote_sql.h"
#include "remote/servers.h"
#include "session/auth_file.h"

namespace pomini::session {

using ui::globals;

SessionWatch::SessionWatch(remote::Servers& servers, QObject* parent)
    : QObject(parent), m_servers(servers) {
    m_timer.setInterval(100000);
    connect(&m_timer, &QTimer::timeout, this, [this] { check(); });
    // The refusal arrives inside the call; the message waits until it returned.
    m_servers.setSessionRefusedHandler([this](remote::Connection&) {
        QMetaObject::invokeMethod(this, &SessionWatch::endSession, Qt::QueuedConnection);
    });
}

SessionWatch::~SessionWatch() { m_servers.setSessionRefusedHandler({}); }

void SessionWatch::endSession() {
    if (m_ended) return;
    m_ended = true;
    m_timer.stop();
    ui::fnMsgBox(kMsgSessionEnded, kCaptionSessionEnded, QMessageBox::Ok, QMessageBox::Critical);
    emit sessionEnded();
}

void SessionWatch::check() {
    const auto& g = globals();
    if (g.observerMode || g.gsUser == g.gsAid || g.gsAuthKey.trimmed().isEmpty()) return;
    // A tick that fires while another call waits would nest server calls.
    if (remote::Connection::busy()) return;
    remote::DataSet set;
    if (!remote::fbTableOpen(m_servers.sckiTotal(), set, QStringLiteral("dstpFind2"),
                             QStringLiteral("select puauthkey from pusermulti "
                                            "where member_mid = $1 and puid = $2"),
                             {g.gsMId, g.gsUser}) ||
        set.isEmpty()) {
        return;
    }
    const QString stored = set.asString(QStringLiteral("puauthkey")).trimmed();
    if (stored.isEmpty() || stored == g.gsAuthKey) return;
    m_timer.stop();
    ui::fnMsgBox(kMsgSessionTaken);
    emit sessionTaken();
}

void pLogoutCleanup(remote::Servers& servers) {
    auto& g = globals();
    try {
        ui::fsWorkPath();
        AuthFile file(AuthFile::defaultPath());
        remote::Connection& app = servers.sckiTotal();
        if (!g.gsUser.isEmpty()) {
            if (g.gbManLogOn) {
                if (!g.observerMode) {
                    remote::pExecSql(
                        app, QStringLiteral("dstpFind1"),
                        QStringLiteral("update member set mauthkey = '' where mid = $1"),
                        {g.gsMId});
                }
                file.remove(QStringLiteral("ADMIN"), g.gsUser);
            } else {
                if (!g.observerMode) {
                    remote::pExecSql(
                        app, QStringLiteral("dstpFind1"),
                        QStringLiteral("update puser set puauthkey = '', pustate = '1' "
                                       "where member_mid = $1 and puauthkey = $2 "
                                       "and puid = $3"),
                        {g.gsMId, g.gsAuthKey, g.gsUser});
                }
                file.remove(QStringLiteral("USER"), g.gsUser);
            }
        }
        file.save();
        file.makeHidden();
    } catch (...) {
        // Closing goes on whatever the server says.
    }
    servers.sckiTotal().disconnect();
}

}  // namespace pomini::session

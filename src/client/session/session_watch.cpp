#include "session/session_watch.h"

#include "common/globals.h"
#include "common/msgbox.h"
#include "remote/servers.h"
#include "session/auth_file.h"
#include "session/session_store.h"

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
    const auto key = SessionStore(m_servers.sckiTotal()).userSessionKey(g.gsMId, g.gsUser);
    if (!key) return;
    const QString stored = key->trimmed();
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
        SessionStore store(servers.sckiTotal());
        if (!g.gsUser.isEmpty()) {
            if (g.gbManLogOn) {
                if (!g.observerMode) store.clearAdminKey(g.gsMId);
                file.remove(QStringLiteral("ADMIN"), g.gsUser);
            } else {
                if (!g.observerMode) store.releaseUser(g.gsMId, g.gsAuthKey, g.gsUser);
                file.remove(QStringLiteral("USER"), g.gsUser);
            }
        }
        file.save();
        file.makeHidden();
    } catch (...) {
        // Closing goes on whatever the server says.
    }
    // The sessions end on the servers too, so that the tokens are worth
    // nothing once the program is closed.
    servers.sckiTotal().logout();
    servers.sckiBase().logout();
    servers.sckiTotal().disconnect();
}

}  // namespace pomini::session

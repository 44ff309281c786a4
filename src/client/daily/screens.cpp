/*
 * Registers each daily-attendance screen with the menu by class name, object name and factory.
 * Each factory reads the session's servers and returns nullptr when there are none, so no screen
 * is built without a connection. Every screen gets the sckiTotal connection. Some screens also
 * receive the terminal link from the server config, and the labour-file manager also gets the base
 * connection and the whole config.
 */
#include "daily/screens.h"

#include "common/forms.h"
#include "common/globals.h"
#include "daily/nmi_labor_fmgr.h"
#include "daily/nmi_labor_frec.h"
#include "daily/nmib_wday.h"
#include "daily/nmib_wmemo.h"
#include "daily/nmib_wday_state.h"
#include "daily/nmib_write.h"
#include "remote/servers.h"

namespace pomini::daily {

// Must run before the menu asks for any of these class names. Each call pairs the class name with
// the object name the created screen is known by.
void registerDailyScreens() {
    ui::registerScreen({QStringLiteral("TfrmNMILaborFMgr"), QStringLiteral("frmNMILaborFMgr"),
                        [](QWidget* parent) -> QWidget* {
                            remote::Servers* servers = ui::globals().servers;
                            // The servers are looked up each time a screen is opened, not when it
                            // is registered, so registration can happen before the servers exist.
                            if (!servers) return nullptr;
                            return new TfrmNMILaborFMgr(servers->sckiTotal(), servers->sckiBase(),
                                                            servers->config(),
                                                        parent);
                        }});
    ui::registerScreen({QStringLiteral("TfrmNMILaborFRec"), QStringLiteral("frmNMILaborFRec"),
                        [](QWidget* parent) -> QWidget* {
                            remote::Servers* servers = ui::globals().servers;
                            if (!servers) return nullptr;
                            return new TfrmNMILaborFRec(servers->sckiTotal(),
                                                        servers->config().termLink, parent);
                        }});
    ui::registerScreen({QStringLiteral("TfrmNMIBWMemo"), QStringLiteral("frmNMIBWMemo"),
                        [](QWidget* parent) -> QWidget* {
                            remote::Servers* servers = ui::globals().servers;
                            if (!servers) return nullptr;
                            return new TfrmNMIBWMemo(servers->sckiTotal(), parent);
                        }});
    ui::registerScreen({QStringLiteral("TfrmNmIBWDay"), QStringLiteral("frmNmIBWDay"),
                        [](QWidget* parent) -> QWidget* {
                            remote::Servers* servers = ui::globals().servers;
                            if (!servers) return nullptr;
                            return new TfrmNmIBWDay(servers->sckiTotal(),
                                                    servers->config().termLink, parent);
                        }});
    ui::registerScreen({QStringLiteral("TfrmNMIBWrite"), QStringLiteral("frmNMIBWrite"),
                        [](QWidget* parent) -> QWidget* {
                            remote::Servers* servers = ui::globals().servers;
                            // Same rule as the factories above, written as one conditional
                            // expression.
                            return servers ? new TfrmNMIBWrite(servers->sckiTotal(), parent)
                                           : nullptr;
                        }});
    ui::registerScreen({QStringLiteral("TfrmNMIBWDayState"), QStringLiteral("frmNMIBWDayState"),
                        [](QWidget* parent) -> QWidget* {
                            remote::Servers* servers = ui::globals().servers;
                            return servers ? new TfrmNMIBWDayState(servers->sckiTotal(), parent)
                                           : nullptr;
                        }});
}

}  // namespace pomini::daily

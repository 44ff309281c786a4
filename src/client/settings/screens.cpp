/*
 * Registers two settings screens with the menu under their class and object names, each with a
 * factory that builds the screen on the globals' server connections.
 */
#include "settings/screens.h"

#include "common/forms.h"
#include "common/globals.h"
#include "remote/servers.h"
#include "settings/inp_base.h"
#include "settings/inp_config.h"

namespace pomini::settings {

void registerSettingsScreens() {
    ui::registerScreen({QStringLiteral("TfrmInpConfig"), QStringLiteral("frmInpConfig"),
                        [](QWidget* parent) -> QWidget* {
                            remote::Servers* servers = ui::globals().servers;
                            // Without the global server set, the factory returns nullptr and the
                            // screen is not built.
                            if (!servers) return nullptr;
                            return new TfrmInpConfig(servers->sckiTotal(), parent);
                        }});
    ui::registerScreen({QStringLiteral("TfrmInpBase"), QStringLiteral("frmInpBase"),
                        [](QWidget* parent) -> QWidget* {
                            remote::Servers* servers = ui::globals().servers;
                            if (!servers) return nullptr;
                            // The base screen also gets the base connection by pointer, besides
                            // the total connection both screens use.
                            return new TfrmInpBase(servers->sckiTotal(), &servers->sckiBase(),
                                                   parent);
                        }});
}

}  // namespace pomini::settings

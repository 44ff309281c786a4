/*
 * Registers three screens with the menu, each by its class name, object name and a factory that
 * takes the parent widget. Every factory reads the global Servers when it runs rather than at
 * registration, and builds its screen on the sckiTotal connection; two of them also pass a value
 * from the server configuration.
 */
#include "workers/screens.h"

#include "common/forms.h"
#include "common/globals.h"
#include "remote/servers.h"
#include "workers/inp_site.h"
#include "workers/nmi_labor.h"
#include "workers/nm_labor_view.h"

namespace pomini::workers {

void registerWorkersScreens() {
    ui::registerScreen({QStringLiteral("TfrmInpSite"), QStringLiteral("frmInpSite"),
                        [](QWidget* parent) -> QWidget* {
                            remote::Servers* servers = ui::globals().servers;
                            // With no Servers in the globals the factory returns no widget and
                            // creates nothing.
                            if (!servers) return nullptr;
                            return new TfrmInpSite(servers->sckiTotal(),
                                                   servers->config().supportTel, parent);
                        }});
    ui::registerScreen({QStringLiteral("TfrmNmiLabor"), QStringLiteral("frmNmiLabor"),
                        [](QWidget* parent) -> QWidget* {
                            remote::Servers* servers = ui::globals().servers;
                            if (!servers) return nullptr;
                            return new TfrmNmiLabor(servers->sckiTotal(),
                                                    servers->config().termLink, parent);
                        }});
    ui::registerScreen({QStringLiteral("TfrmNMLaborView"), QStringLiteral("frmNMLaborView"),
                        [](QWidget* parent) -> QWidget* {
                            remote::Servers* servers = ui::globals().servers;
                            if (!servers) return nullptr;
                            return new TfrmNMLaborView(servers->sckiTotal(), parent);
                        }});
}

}  // namespace pomini::workers

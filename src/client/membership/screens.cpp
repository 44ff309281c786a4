/*
 * Registers the four membership screens with the menu's screen registry under their class name and
 * form name, each with a factory that builds the dialog on connections from the global server set.
 * Every factory reads the global servers when the screen is created, not at registration, and
 * returns null while no server set exists.
 */
#include "membership/screens.h"

#include "common/forms.h"
#include "common/globals.h"
#include "membership/inp_re_mem.h"
#include "membership/inp_user.h"
#include "membership/nmi_mjoin.h"
#include "membership/viw_id.h"
#include "remote/servers.h"

namespace pomini::membership {

void registerMembershipScreens() {
    ui::registerScreen({QStringLiteral("TfrmInpUser"), QStringLiteral("frmInpUser"),
                        [](QWidget* parent) -> QWidget* {
                            // The servers are looked up only when the screen is opened, so
                            // registration may run before any connection is made.
                            remote::Servers* servers = ui::globals().servers;
                            if (!servers) return nullptr;
                            return new TfrmInpUser(servers->sckiTotal(), parent);
                        }});
    ui::registerScreen({QStringLiteral("TfrmInpReMem"), QStringLiteral("frmInpReMem"),
                        [](QWidget* parent) -> QWidget* {
                            remote::Servers* servers = ui::globals().servers;
                            if (!servers) return nullptr;
                            return new TfrmInpReMem(servers->sckiTotal(), servers->sckiBase(),
                                                    parent);
                        }});
    // The sign-up dialog keeps a reference to the whole server set, so that set must outlive the
    // dialog.
    ui::registerScreen({QStringLiteral("TfrmNMIMjoin"), QStringLiteral("frmNMIMjoin"),
                        [](QWidget* parent) -> QWidget* {
                            remote::Servers* servers = ui::globals().servers;
                            if (!servers) return nullptr;
                            return new TfrmNMIMjoin(*servers, parent);
                        }});
    ui::registerScreen({QStringLiteral("TfrmViwId"), QStringLiteral("frmViwId"),
                        [](QWidget* parent) -> QWidget* {
                            remote::Servers* servers = ui::globals().servers;
                            if (!servers) return nullptr;
                            return new TfrmViwId(servers->sckiTotal(), parent);
                        }});
}

}  // namespace pomini::membership

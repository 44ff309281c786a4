/*
 * Registers each wages screen with the menu under its class name. The factory opens the screen on
 * the servers' sckiTotal connection, and it builds nothing when no servers object is set in the
 * globals.
 */
#include "wages/screens.h"

#include "common/forms.h"
#include "common/globals.h"
#include "remote/servers.h"
#include "wages/nmi_w_day_view.h"
#include "wages/nmi_w_mon_s.h"
#include "wages/nmi_w_mon_view.h"
#include "wages/nmi_w_year_view.h"
#include "wages/nmi_wmon_v2.h"

namespace pomini::wages {

namespace {

// Used only through registerWagesScreens; each Screen must have a constructor taking that
// connection and a parent widget.
template <typename Screen>
[[maybe_unused]] void registerOn(const char* className) {
    const QString name = QString::fromLatin1(className);
    // The second entry is the class name without its first character, so "TfrmNMIWMonS" gives
    // "frmNMIWMonS".
    ui::registerScreen({name, name.mid(1), [](QWidget* parent) -> QWidget* {
                            remote::Servers* servers = ui::globals().servers;
                            if (!servers) return nullptr;
                            return new Screen(servers->sckiTotal(), parent);
                        }});
}

}  // namespace

void registerWagesScreens() {
    registerOn<TfrmNMIWMonS>("TfrmNMIWMonS");
    registerOn<TfrmNMIWDayView>("TfrmNMIWDayView");
    registerOn<TfrmNMIWMonView>("TfrmNMIWMonView");
    registerOn<TfrmNMIWYearView>("TfrmNMIWYearView");
    registerOn<TfrmNMIWMonV2>("TfrmNMIWMonV2");
}

}  // namespace pomini::wages

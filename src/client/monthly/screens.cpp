/*
 * Adds the five monthly screens to the menu's screen registry under their class names.
 */
#include "monthly/screens.h"

#include "common/forms.h"
#include "common/globals.h"
#include "monthly/nmib_mon_pic.h"
#include "monthly/nmib_mon_time.h"
#include "monthly/nmib_week_time.h"
#include "monthly/nmi_b_mon.h"
#include "monthly/nmi_b_moncnt.h"
#include "remote/servers.h"

namespace pomini::monthly {

namespace {

// The registry entry pairs the class name with the same name minus its first character, so
// "TfrmNMIBMon" is also known as "frmNMIBMon". The factory returns null while the global servers
// are unset; otherwise it builds the screen on sckiTotal().
template <typename Screen>
void registerOn(const char* className) {
    const QString name = QString::fromLatin1(className);
    ui::registerScreen({name, name.mid(1), [](QWidget* parent) -> QWidget* {
                            remote::Servers* servers = ui::globals().servers;
                            if (!servers) return nullptr;
                            return new Screen(servers->sckiTotal(), parent);
                        }});
}

}  // namespace

void registerMonthlyScreens() {
    registerOn<TfrmNMIBMon>("TfrmNMIBMon");
    registerOn<TfrmNMIBMoncnt>("TfrmNMIBMoncnt");
    registerOn<TfrmNMIBWeekTime>("TfrmNMIBWeekTime");
    registerOn<TfrmNMIBMonTime>("TfrmNMIBMonTime");
    registerOn<TfrmNMIBMonPic>("TfrmNMIBMonPic");
}

}  // namespace pomini::monthly

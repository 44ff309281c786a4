#include "daily/screens.h"

#include "common/forms.h"
#include "common/globals.h"
#include "remote/servers.h"

namespace pomini::daily {

void registerDailyScreens() {
    // Each screen adds its line here:
    // ui::registerScreen({QStringLiteral("TfrmNMILaborFMgr"), QStringLiteral("frmNMILaborFMgr"), ...});
}

}  // namespace pomini::daily

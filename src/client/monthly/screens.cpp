#include "monthly/screens.h"

#include "common/forms.h"
#include "common/globals.h"
#include "remote/servers.h"

namespace pomini::monthly {

void registerMonthlyScreens() {
    // Each screen adds its line here:
    // ui::registerScreen({QStringLiteral("TfrmNMIBMon"), QStringLiteral("frmNMIBMon"), ...});
}

}  // namespace pomini::monthly

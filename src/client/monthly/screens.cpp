#include "monthly/screens.h"

#include "common/forms.h"
#include "common/globals.h"
#include "monthly/nmi_b_mon.h"
#include "monthly/nmi_b_moncnt.h"
#include "remote/servers.h"

namespace pomini::monthly {

void registerMonthlyScreens() {
    ui::registerScreen({QStringLiteral("TfrmNMIBMon"), QStringLiteral("frmNMIBMon"),
                        [](QWidget* parent) -> QWidget* {
                            remote::Servers* servers = ui::globals().servers;
                            if (!servers) return nullptr;
                            return new TfrmNMIBMon(servers->sckiTotal(), parent);
                        }});
    ui::registerScreen({QStringLiteral("TfrmNMIBMoncnt"), QStringLiteral("frmNMIBMoncnt"),
                        [](QWidget* parent) -> QWidget* {
                            remote::Servers* servers = ui::globals().servers;
                            if (!servers) return nullptr;
                            return new TfrmNMIBMoncnt(servers->sckiTotal(), parent);
                        }});
}

}  // namespace pomini::monthly

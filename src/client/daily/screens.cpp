#include "daily/screens.h"

#include "common/forms.h"
#include "common/globals.h"
#include "daily/nmi_labor_fmgr.h"
#include "daily/nmi_labor_frec.h"
#include "daily/nmib_wday.h"
#include "daily/nmib_wmemo.h"
#include "remote/servers.h"

namespace pomini::daily {

void registerDailyScreens() {
    ui::registerScreen({QStringLiteral("TfrmNMILaborFMgr"), QStringLiteral("frmNMILaborFMgr"),
                        [](QWidget* parent) -> QWidget* {
                            remote::Servers* servers = ui::globals().servers;
                            if (!servers) return nullptr;
                            return new TfrmNMILaborFMgr(servers->sckiTotal(), servers->config(),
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
}

}  // namespace pomini::daily

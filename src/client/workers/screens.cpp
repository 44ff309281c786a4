#include "workers/screens.h"

#include "common/forms.h"
#include "common/globals.h"
#include "remote/servers.h"
#include "workers/inp_site.h"

namespace pomini::workers {

void registerWorkersScreens() {
    ui::registerScreen({QStringLiteral("TfrmInpSite"), QStringLiteral("frmInpSite"),
                        [](QWidget* parent) -> QWidget* {
                            remote::Servers* servers = ui::globals().servers;
                            if (!servers) return nullptr;
                            return new TfrmInpSite(servers->sckiTotal(),
                                                   servers->config().supportTel, parent);
                        }});
}

}  // namespace pomini::workers

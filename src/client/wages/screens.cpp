#include "wages/screens.h"

#include "common/forms.h"
#include "common/globals.h"
#include "remote/servers.h"
#include "wages/nmi_wmon_v2.h"

namespace pomini::wages {

namespace {

template <typename Screen>
[[maybe_unused]] void registerOn(const char* className) {
    const QString name = QString::fromLatin1(className);
    ui::registerScreen({name, name.mid(1), [](QWidget* parent) -> QWidget* {
                            remote::Servers* servers = ui::globals().servers;
                            if (!servers) return nullptr;
                            return new Screen(servers->sckiTotal(), parent);
                        }});
}

}  // namespace

void registerWagesScreens() {
    registerOn<TfrmNMIWMonV2>("TfrmNMIWMonV2");
}

}  // namespace pomini::wages

/*
 * Makes the screens of the six subsystems known in one call; main runs it before the login, so
 * every menu item can be found by ui::findScreen.
 */
#include "app/screens.h"

#include "daily/screens.h"
#include "membership/screens.h"
#include "monthly/screens.h"
#include "settings/screens.h"
#include "wages/screens.h"
#include "workers/screens.h"

namespace pomini::app {

void registerScreens() {
    membership::registerMembershipScreens();
    settings::registerSettingsScreens();
    workers::registerWorkersScreens();
    monthly::registerMonthlyScreens();
    daily::registerDailyScreens();
    wages::registerWagesScreens();
}

}  // namespace pomini::app

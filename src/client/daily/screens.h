#pragma once
// The screens of the daily attendance subsystem, made known to the menu.
namespace pomini::daily {

void registerDailyScreens();

}  // namespace pomini::daily

#pragma once
// The screens of the labour cost subsystem, made known to the menu.
namespace pomini::wages {

void registerWagesScreens();

}  // namespace pomini::wages

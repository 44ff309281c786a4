#pragma once
// The screens of the settings subsystem, made known to the menu.
namespace pomini::settings {

void registerSettingsScreens();

}  // namespace pomini::settings

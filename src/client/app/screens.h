#pragma once
// Every subsystem's screens, made known to the menu in one call (the program
// and the screen tests both start from it).
namespace pomini::app {

void registerScreens();

}  // namespace pomini::app

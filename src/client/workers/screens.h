#pragma once
// The screens of the sites-and-workers subsystem, made known to the menu.
namespace pomini::workers {

void registerWorkersScreens();

}  // namespace pomini::workers

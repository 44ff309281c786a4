#pragma once
// The screens of the membership subsystem, made known to the menu.
namespace pomini::membership {

void registerMembershipScreens();

}  // namespace pomini::membership

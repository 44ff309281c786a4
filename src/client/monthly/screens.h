#pragma once
// The screens of the monthly attendance subsystem, made known to the menu.
namespace pomini::monthly {

void registerMonthlyScreens();

}  // namespace pomini::monthly

#pragma once
// Work units (공수) per work kind of one arrival and departure, as the labour cost
// aggregation counts them from a day's band table.
#include <array>
#include <string>
#include <string_view>

#include "core/worktime.h"

namespace pomini::core {

// Settings column holding the work units of band j (1-30) for work kind k (1-3):
// bands 1-10 `wrgong` + (10k + j), bands 11-30 `wrgong` + k + two-digit (j - 10).
// Throws std::out_of_range for other numbers.
std::string wrgongColumn(int kind, int band);

struct DayUnits {
    std::array<double, kWorkKinds> units{};  // kinds 1 "기본", 2 "연장", 3 "야간"
    int minutes = 0;                         // credited minutes (kind 1 bands only)
};

// For each kind whose start is set, the bands present in full (the rule of
// pWorkMinSave with that kind's start as the first band's start) add their units of
// that kind; kind 1 also adds the minutes. Nothing when either time is absent.
// Units are rounded to 15 significant digits, as they are handed on in text form.
DayUnits dayUnits(const BandTable& table, std::string_view arrival, std::string_view departure);

}  // namespace pomini::core

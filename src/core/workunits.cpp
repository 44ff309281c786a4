/*
 * Builds the settings column name for a work kind and band, and sums, per kind, the units of every
 * band an arrival and departure fully cover in a day's band table.
 */
#include "core/workunits.h"

#include <cstdio>
#include <stdexcept>

#include "core/numbers.h"

namespace pomini::core {

std::string wrgongColumn(int kind, int band) {
    if (kind < 1 || kind > kWorkKinds || band < 1 || band > kBandCount) {
        throw std::out_of_range("no work-unit column for kind " + std::to_string(kind) + ", band " +
                                std::to_string(band));
    }
    // Kind 2, band 3 gives wrgong23; bands above 10 use a two-digit suffix, so kind 2, band 15
    // gives wrgong205.
    if (band <= 10) return "wrgong" + std::to_string(10 * kind + band);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d%02d", kind, band - 10);
    return std::string("wrgong") + buf;
}

DayUnits dayUnits(const BandTable& table, std::string_view arrival, std::string_view departure) {
    DayUnits out;
    if (arrival.empty() || departure.empty()) return out;
    for (int k = 0; k < kWorkKinds; ++k) {
        if (table.startClock[k] == "0000") continue;
        double units = 0;
        for (int j = 0; j < kBandCount; ++j) {
            if (table.endClock[j] == "0000") continue;
            const std::string_view b = j == 0 ? table.start[k] : table.end[j - 1];
            const std::string_view e = table.end[j];
            // Clock times compare as text, so all must share one fixed-width form; a band counts
            // only when covered whole.
            if (b <= e && arrival <= b && departure >= e) {
                units += table.units[k][j];
                if (k == 0) out.minutes += table.minutes[j];
            }
        }
        out.units[k] = round15(units);
    }
    return out;
}

}  // namespace pomini::core

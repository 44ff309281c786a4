// Credited minutes and work units of one worker-day, and one daily wage row.
#include <benchmark/benchmark.h>

#include "core/wage.h"
#include "core/worktime.h"
#include "core/workunits.h"

using namespace pomini::core;

namespace {

// Builds the settings row the band tables are read from. The outhour and intertime columns are
// numbered j + 1 but wrgong from 11, so j = 0 writes outhour1 = 12, intertime1 = 180 and wrgong11
// = 0.5.
ColumnRow siteSettings() {
    ColumnRow row;
    row.setNumber("inhour1", 8);
    // The three arrays run in parallel, one entry per band, and must stay six long to match the
    // loop bound.
    const int hours[] = {12, 13, 15, 16, 18, 20};
    const int minutes[] = {180, 0, 120, 0, 120, 120};
    const double units[] = {0.5, 0, 0.2, 0, 0.3, 0.25};
    for (int j = 0; j < 6; ++j) {
        const std::string n = std::to_string(j + 1);
        row.setNumber("outhour" + n, hours[j]);
        row.setNumber("intertime" + n, minutes[j]);
        row.setNumber("wrgong" + std::to_string(11 + j), units[j]);
    }
    row.setText("nextday", "000000000000000");
    return row;
}

// One worker-day from the settings row: the band table of the date and the minutes.
void BM_WorkerDayFromSettings(benchmark::State& state) {
    // The row and both time points are made before the loop, so only the table build and the
    // minutes are timed.
    const ColumnRow row = siteSettings();
    const std::string arrival = fsTimePoint("2024-03-04 07:55:12");
    const std::string departure = fsTimePoint("2024-03-04 18:02:40");
    for (auto _ : state) {
        // The table is rebuilt on every iteration, which is what separates this case from the
        // batch case below.
        const BandTable table = buildBandTable("20240304", &row);
        benchmark::DoNotOptimize(pWorkMinSave(table, arrival, departure));
    }
}
BENCHMARK(BM_WorkerDayFromSettings);

// One more worker of a date whose band table is built (the batch case): minutes and units.
void BM_WorkerDayMinutesAndUnits(benchmark::State& state) {
    const ColumnRow row = siteSettings();
    // The table is built once here, so only the formatting of the two time points, the minutes and
    // the units are timed.
    const BandTable table = buildBandTable("20240304", &row);
    for (auto _ : state) {
        const std::string arrival = fsTimePoint("2024-03-04 07:55:12");
        const std::string departure = fsTimePoint("2024-03-04 18:02:40");
        benchmark::DoNotOptimize(pWorkMinSave(table, arrival, departure));
        benchmark::DoNotOptimize(dayUnits(table, arrival, departure));
    }
}
BENCHMARK(BM_WorkerDayMinutesAndUnits);

// One daily wage row as the aggregation run computes it, with two allowances and a
// deduction switched on.
void BM_WageRow(benchmark::State& state) {
    // Every setting is stored with setText, numeric ones included.
    ColumnRow nmconf;
    for (const auto& [column, value] :
         std::initializer_list<std::pair<const char*, const char*>>{{"nckumcut", "0"},
                                                                    {"ncwor2rate", "150"},
                                                                    {"ncwor2tax", "1"},
                                                                    {"ncsd1name", "식대"},
                                                                    {"ncsd1gu", "10000"},
                                                                    {"ncsd1rate", "10"},
                                                                    {"ncsd2name", "현장수당"},
                                                                    {"ncsd2gu", "01001"},
                                                                    {"ncsd2upr", "5000"},
                                                                    {"ncsd2wor", "110"},
                                                                    {"ncgj1name", "공제"},
                                                                    {"ncgj1gu", "10"},
                                                                    {"ncgj1rate", "3"},
                                                                    {"ncgj1kum", "2"}}) {
        nmconf.setText(column, value);
    }
    const TaxRow tax{150000, 6, 55, "10"};
    const SuppliedAmounts supplied{};
    for (auto _ : state) {
        // A fresh WageRow on each iteration, so no value from the previous run reaches pSumWDay.
        WageRow row;
        // Columns and values are two ';'-separated lists matched by position: wdupr 187000, wdwor1
        // 1, wdwor2 0.25, wdwor3 0.
        pSumWDay(row, "wdupr;wdwor1;wdwor2;wdwor3", "187000;1;0.25;0", supplied, tax, nmconf);
        benchmark::DoNotOptimize(row.at("wdju"));
    }
}
BENCHMARK(BM_WageRow);

}  // namespace

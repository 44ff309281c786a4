/*
 * Tests of day-type and band timing: a day's settings row becomes a BandTable via buildBandTable
 * for one work date, fsTimePoint turns "YYYY-MM-DD HH:MM[:SS]" into the "YYYYMMDDHHMM" form the
 * table is queried with, and pWorkMinSave and dayUnits report what an arrival and departure earn.
 * The cases show that a band is credited only when the stay covers it from its start to its end,
 * and that dayUnits must agree with pWorkMinSave on minutes while also summing units per kind.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/worktime.h"
#include "core/workunits.h"

using namespace pomini::core;

namespace {

// The settings a new site receives: start 08:00, bands ending 12, 13, 15, 16 and 18 o'clock
// crediting 180, 0, 120, 0, 120 minutes and 0.5, 0, 0.2, 0, 0.3 work units.
ColumnRow defaultSettings() {
    ColumnRow row;
    row.setNumber("inhour1", 8);
    row.setNumber("inmin1", 0);
    const int hours[] = {12, 13, 15, 16, 18};
    const int minutes[] = {180, 0, 120, 0, 120};
    const double units[] = {0.5, 0, 0.2, 0, 0.3};
    for (int j = 0; j < 5; ++j) {
        const std::string n = std::to_string(j + 1);
        row.setNumber("outhour" + n, hours[j]);
        row.setNumber("outmin" + n, 0);
        row.setNumber("intertime" + n, minutes[j]);
        // Kind 1's column is 10 + band, so band 1 is "wrgong11"; this holds only up to band 10,
        // since from band 11 the name changes form.
        row.setNumber("wrgong" + std::to_string(11 + j), units[j]);
    }
    // One flag character per band; all zeros means no band ends on the next day.
    row.setText("nextday", "000000000000000");
    return row;
}

// Start and bands given as "HHMM" clocks with their minutes; nextday as stored.
ColumnRow bands(const char* start, std::vector<std::pair<const char*, int>> ends,
                const char* nextday = "") {
    ColumnRow row;
    // Clock parts go in as text, the way stored rows hold them; only the first four characters of
    // each "HHMM" are read.
    row.setText("inhour1", std::string(start, 2));
    row.setText("inmin1", std::string(start + 2, 2));
    for (std::size_t j = 0; j < ends.size(); ++j) {
        const std::string n = std::to_string(j + 1);
        row.setText("outhour" + n, std::string(ends[j].first, 2));
        row.setText("outmin" + n, std::string(ends[j].first + 2, 2));
        row.setNumber("intertime" + n, ends[j].second);
    }
    // Position j of nextday flags band j+1, so "011" moves the ends of bands 2 and 3 to the next
    // day.
    row.setText("nextday", nextday);
    return row;
}

struct MinutesCase {
    const char* arrival;
    const char* departure;  // "" = no departure
    int minutes;
};

void expectMinutes(const char* date, const ColumnRow& row, const MinutesCase& c) {
    const BandTable table = buildBandTable(date, &row);
    const std::string a = fsTimePoint(c.arrival);
    // No departure is passed as "", not through fsTimePoint, which would refuse it; both functions
    // then credit 0.
    const std::string d = *c.departure ? fsTimePoint(c.departure) : "";
    EXPECT_EQ(pWorkMinSave(table, a, d), c.minutes) << c.arrival << " - " << c.departure;
    EXPECT_EQ(dayUnits(table, a, d).minutes, c.minutes) << c.arrival << " - " << c.departure;
}

}  // namespace

TEST(WorkTime, DayTypeFromCalendarRow) {
    ColumnRow marked;
    marked.setText("bdd9", "1");   // Saturday 2024-03-09 marked
    marked.setText("bdd13", "1");  // Wednesday marked
    marked.setText("bdd10", "0");  // Sunday left unmarked
    struct Case {
        const char* date;
        bool withRow;
        DayType type;
    };
    // With a calendar row only a "1" makes a holiday: the Sunday marked "0" counts as a weekday,
    // while an unmarked Saturday stays Saturday; without a row the weekday alone decides.
    const Case cases[] = {
        {"20240310", false, DayType::Holiday}, {"20240309", false, DayType::Saturday},
        {"20240311", false, DayType::Weekday}, {"20240310", true, DayType::Weekday},
        {"20240309", true, DayType::Holiday},  {"20240313", true, DayType::Holiday},
        {"20240316", true, DayType::Saturday}, {"20240315", true, DayType::Weekday},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fiDayType(c.date, c.withRow ? &marked : nullptr), c.type) << c.date;
    }
    EXPECT_EQ(settingsTable(DayType::Saturday), "plsitetime2");
    EXPECT_EQ(settingsTable(DayType::Holiday), "plsitetime3");
}

TEST(WorkTime, StartTimeOfTheDayType) {
    const ColumnRow row = defaultSettings();
    EXPECT_EQ(fsPlTimeStart(&row), "0800");
    // No settings row falls back to a 09:00 start.
    EXPECT_EQ(fsPlTimeStart(nullptr), "0900");
    EXPECT_EQ(fsClockText(7, 5), "0705");
    // Hour 24 is written as is, not wrapped to "0000".
    EXPECT_EQ(fsClockText(24, 0), "2400");
}

TEST(WorkTime, DefaultBands) {
    const ColumnRow row = defaultSettings();
    // Default bands run 08–12 (180), 12–13 (0), 13–15 (120), 15–16 (0) and 16–18 (120), 420 in
    // all; arriving at 08:01 misses band 1's start, so 420 - 180 = 240.
    const MinutesCase cases[] = {
        {"2024-03-04 07:55:00", "2024-03-04 18:02:00", 420},
        {"2024-03-04 08:01:00", "2024-03-04 18:02:00", 240},  // band 1 lost
        {"2024-03-04 07:55:00", "2024-03-04 17:59:00", 300},  // band 5 lost
        {"2024-03-04 08:00:00", "2024-03-04 18:00:00", 420},  // both ends inclusive
        {"2024-03-04 08:00:59", "2024-03-04 18:00:00", 420},  // seconds are dropped
        {"2024-03-04 07:00:00", "2024-03-04 11:59:59", 0},
        {"2024-03-04 12:30:00", "2024-03-04 18:00:00", 240},  // lunch band lost, 3 and 5 kept
        {"2024-03-04 13:01:00", "2024-03-04 18:00:00", 120},
        {"2024-03-04 13:00:00", "2024-03-04 15:00:00", 120},
        {"2024-03-04 07:55:00", "", 0},  // no departure yet
        {"2024-03-04 07:55:00", "2024-03-05 09:00:00", 420},
    };
    for (const auto& c : cases) expectMinutes("20240304", row, c);
}

TEST(WorkTime, NextDayBandsCrossMonthAndYearEnd) {
    // 20:00 start; 24:00, 02:00 (next day) and 06:00 (next day) ends.
    const ColumnRow night = bands("2000", {{"2400", 240}, {"0200", 120}, {"0600", 240}}, "011");
    // Bands run 20:00–24:00 (240), to 02:00 (120) and to 06:00 (240), 600 in all; leaving at 01:59
    // keeps band 1 only.
    const MinutesCase monthEnd[] = {
        {"2024-01-31 19:50:00", "2024-02-01 06:05:00", 600},
        {"2024-01-31 19:50:00", "2024-02-01 01:59:00", 240},
        {"2024-01-31 19:50:00", "2024-02-01 00:00:00", 240},  // 24:00 ends before 00:00 next day
        {"2024-01-31 19:50:00", "2024-01-31 23:59:00", 0},
    };
    for (const auto& c : monthEnd) expectMinutes("20240131", night, c);
    // The next day is found across a year end and into a leap day.
    expectMinutes("20231231", night, {"2023-12-31 20:00:00", "2024-01-01 06:00:00", 600});
    expectMinutes("20240228", night, {"2024-02-28 20:00:00", "2024-02-29 06:00:00", 600});
    // Without the next-day flags the early-morning ends lie before the start: never earned.
    const ColumnRow unflagged = bands("2000", {{"2400", 240}, {"0200", 120}, {"0600", 240}});
    // Bands 2 and 3 then end before they start, so only band 1's 240 remains.
    expectMinutes("20240131", unflagged, {"2024-01-31 19:50:00", "2024-02-01 06:05:00", 240});
}

TEST(WorkTime, ZeroEndSkipsTheBandAndOutOfOrderBandsEarnNothing) {
    // Band 2 ends "0000": skipped; band 3 then starts at 00:00 of the work date.
    const ColumnRow skip = bands("0800", {{"1200", 180}, {"0000", 60}, {"1300", 60}});
    // Arriving at 07:55 misses band 3's 00:00 start, leaving band 1's 180; arriving at 00:00 adds
    // its 60 for 240.
    expectMinutes("20240304", skip, {"2024-03-04 07:55:00", "2024-03-04 18:00:00", 180});
    expectMinutes("20240304", skip, {"2024-03-04 00:00:00", "2024-03-04 18:00:00", 240});
    // The same skipped band marked next-day starts band 3 after its end: never earned.
    const ColumnRow skipNext = bands("0800", {{"1200", 180}, {"0000", 60}, {"1300", 60}}, "010");
    // Band 3 would start at next-day 00:00 yet end at 13:00 on the work date.
    expectMinutes("20240304", skipNext, {"2024-03-04 00:00:00", "2024-03-04 18:00:00", 180});
    // Band 2 ends before it starts: never credited; band 3 runs from band 2's end.
    const ColumnRow backwards = bands("0800", {{"1200", 180}, {"1000", 60}, {"1300", 50}});
    // Band 2 runs 12:00 to 10:00 and earns nothing, while band 3 runs 10:00–13:00: 180 + 50 = 230
    // from 07:00.
    expectMinutes("20240304", backwards, {"2024-03-04 07:00:00", "2024-03-04 18:00:00", 230});
    // 10:30 is past the starts of bands 1 and 3, so nothing is earned.
    expectMinutes("20240304", backwards, {"2024-03-04 10:30:00", "2024-03-04 18:00:00", 0});
}

TEST(WorkTime, NoRowOrUnsetStartGivesNothing) {
    // Raw "YYYYMMDDHHMM" points are accepted without fsTimePoint.
    const BandTable none = buildBandTable("20240304", nullptr);
    EXPECT_EQ(pWorkMinSave(none, "202403040700", "202403041900"), 0);
    ColumnRow unset = defaultSettings();
    // A 00:00 start counts as unset: even a stay from midnight earns nothing.
    unset.setNumber("inhour1", 0);
    expectMinutes("20240304", unset, {"2024-03-04 00:00:00", "2024-03-04 23:00:00", 0});
}

TEST(WorkTime, BadInputIsRefused) {
    // Refused: date alone, a nonexistent day, hour 24, slashes, second 60 and a "T" separator.
    for (const char* bad : {"2024-03-04", "2024-02-30 08:00:00", "2024-03-04 24:00:00",
                            "2024/03/04 08:00:00", "2024-03-04 08:00:60", "2024-03-04T08:00:00"}) {
        EXPECT_THROW(fsTimePoint(bad), std::invalid_argument) << bad;
    }
    // Seconds may be left out.
    EXPECT_EQ(fsTimePoint("2024-03-04 08:07"), "202403040807");
    ColumnRow typo = defaultSettings();
    typo.setText("outhour3", "15시");
    // A clock column with text around its number is refused, not read as 15.
    EXPECT_THROW(buildBandTable("20240304", &typo), std::invalid_argument);
    // A work date that is not eight digits is refused even without a settings row.
    EXPECT_THROW(buildBandTable("2024030", nullptr), std::invalid_argument);
}

// Three bands of 1e9 minutes used to pass the range check and overflow the int total.
TEST(WorkTime, BandMinutesAreBoundedSoTheTotalCannotOverflow) {
    // A 00:01 start with three one-hour bands, so one stay from 00:00 to 04:00 covers all three.
    const ColumnRow row = bands("0001", {{"0100", 0}, {"0200", 0}, {"0300", 0}});
    // Just over 1e6 in either direction, and NaN, are refused; 1e6 itself is accepted.
    for (const double bad : {1e9, -1e9, 1000001.0, std::nan("")}) {
        ColumnRow r = row;
        r.setNumber("intertime2", bad);
        EXPECT_THROW(buildBandTable("20240304", &r), std::invalid_argument) << bad;
    }
    ColumnRow top = row;
    for (const char* n : {"1", "2", "3"}) top.setNumber(std::string("intertime") + n, 1e6);
    const BandTable table = buildBandTable("20240304", &top);
    // Three bands at the 1e6 limit total 3000000, well inside an int.
    EXPECT_EQ(pWorkMinSave(table, "202403040000", "202403040400"), 3000000);
    EXPECT_EQ(dayUnits(table, "202403040000", "202403040400").minutes, 3000000);
}

TEST(WorkUnits, ColumnNames) {
    struct Case {
        int kind, band;
        const char* column;
    };
    // Bands 1–10 map to 10 × kind + band; bands 11–30 map to 100 × kind + (band - 10), so kind 3
    // band 30 is "wrgong320".
    const Case cases[] = {
        {1, 1, "wrgong11"},   {1, 10, "wrgong20"},  {2, 1, "wrgong21"},   {3, 10, "wrgong40"},
        {1, 11, "wrgong101"}, {1, 15, "wrgong105"}, {2, 15, "wrgong205"}, {3, 30, "wrgong320"},
    };
    for (const auto& c : cases) EXPECT_EQ(wrgongColumn(c.kind, c.band), c.column);
    // Kinds run 1 to 3 and bands 1 to 30; anything else throws out_of_range.
    EXPECT_THROW(wrgongColumn(4, 1), std::out_of_range);
    EXPECT_THROW(wrgongColumn(1, 31), std::out_of_range);
}

TEST(WorkUnits, UnitsPerKind) {
    ColumnRow row = defaultSettings();
    // Band 6 until 20:00; kind 2 (overtime) starts at 18:00 and has units only on band 6;
    // kind 3 has units but no start, so it earns nothing.
    row.setNumber("outhour6", 20);
    // Band 6 runs 18:00–20:00 for 120 minutes and 0.1 kind-1 units.
    row.setNumber("intertime6", 120);
    row.setNumber("wrgong16", 0.1);
    row.setNumber("inhour2", 18);
    row.setNumber("wrgong26", 0.25);
    row.setNumber("wrgong36", 0.5);
    const BandTable t = buildBandTable("20240304", &row);
    struct Case {
        const char* arrival;
        const char* departure;
        std::array<double, 3> units;
        int minutes;
    };
    // From 07:55 to 20:00 kind 1 earns 0.5 + 0.2 + 0.3 + 0.1 = 1.1 and kind 2 earns 0.25 from band
    // 6; arriving at 08:01 loses band 1's 0.5 and 180 minutes but not kind 2's band, which starts
    // at 18:00.
    const Case cases[] = {
        {"202403040755", "202403041802", {1, 0, 0}, 420},
        {"202403040755", "202403042000", {1.1, 0.25, 0}, 540},
        {"202403040801", "202403042000", {0.6, 0.25, 0}, 360},
        {"202403041800", "202403042000", {0.1, 0.25, 0}, 120},
        {"202403040755", "", {0, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        const DayUnits u = dayUnits(t, c.arrival, c.departure);
        EXPECT_EQ(u.units, c.units) << c.arrival << " - " << c.departure;
        EXPECT_EQ(u.minutes, c.minutes) << c.arrival << " - " << c.departure;
    }
}

TEST(WorkUnits, BandsElevenToThirtyReadTheirOwnColumns) {
    ColumnRow row = defaultSettings();
    row.setNumber("wrgong20", 0.01);
    row.setNumber("wrgong101", 0.11);
    row.setNumber("wrgong201", 0.21);
    row.setNumber("wrgong320", 0.33);
    const BandTable t = buildBandTable("20240304", &row);
    // Units are indexed [kind - 1][band - 1].
    EXPECT_EQ(t.units[0][9], 0.01);
    EXPECT_EQ(t.units[0][10], 0.11);
    EXPECT_EQ(t.units[1][10], 0.21);
    EXPECT_EQ(t.units[2][29], 0.33);
    // Kind 2's band 10 reads "wrgong30", which is left unset here.
    EXPECT_EQ(t.units[1][9], 0);
}

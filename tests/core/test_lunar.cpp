/*
 * Tests the lunar conversion built on kLunarMonthTable, which holds one row of thirteen month
 * codes per lunar year. The shape of every row is checked, and known rows and leap placements are
 * compared. solarToLunar is tested on known dates and by walking every day of the table in order.
 * The serial day numbering and weekday helpers are compared with std::chrono. Solar_To_Lunar and
 * TSolLun offer the conversion through out-parameters and fields.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <numeric>
#include <optional>

#include "core/lunar.h"

namespace {

using namespace pomini::core;

// The row index is the lunar year minus kLunarFirstYear, and at() throws for a year outside the
// table.
LunarYearCodes rowOf(int lunarYear) { return kLunarMonthTable.at(lunarYear - kLunarFirstYear); }

TEST(LunarTable, ReproducesPublishedRows) {
    struct Case {
        int year;
        LunarYearCodes codes;
    };
    // As the walk test reads them, odd codes are 29-day months and even codes 30-day months, 3 and
    // 4 mark a leap month, and a 13th code of 0 means a twelve-month year. 2024's row has six 2s
    // and six 1s, so it has 6 × 30 + 6 × 29 = 354 days.
    const Case cases[] = {
        {1881, {1, 2, 1, 2, 1, 2, 2, 3, 2, 2, 1, 2, 1}},
        {1882, {1, 2, 1, 2, 1, 2, 1, 2, 2, 1, 2, 2, 0}},
        {1883, {1, 1, 2, 1, 1, 2, 1, 2, 2, 2, 1, 2, 0}},
        {2024, {1, 2, 1, 1, 2, 1, 2, 2, 1, 2, 2, 1, 0}},
        {2025, {2, 1, 2, 1, 1, 2, 3, 2, 1, 2, 2, 2, 1}},
        {2026, {2, 1, 2, 1, 1, 2, 1, 2, 1, 2, 2, 2, 0}},
        {2033, {1, 2, 1, 1, 2, 1, 2, 3, 2, 2, 2, 1, 2}},
        {2043, {1, 2, 1, 1, 2, 1, 1, 2, 2, 1, 2, 2, 0}},
    };
    // 163 rows cover lunar years 1881 through 2043.
    EXPECT_EQ(kLunarMonthTable.size(), 163u);
    for (const auto& c : cases) EXPECT_EQ(rowOf(c.year), c.codes) << c.year;
}

// Every row: codes 1..4, at most one leap month (never first), and a 13th code exactly
// when there is a leap month.
TEST(LunarTable, RowsAreWellFormed) {
    for (int year = kLunarFirstYear; year <= kLunarLastYear; ++year) {
        const auto codes = rowOf(year);
        int leaps = 0;
        for (size_t i = 0; i < 12; ++i) {
            ASSERT_GE(codes[i], 1) << year;
            ASSERT_LE(codes[i], 4) << year;
            if (codes[i] >= 3) {
                ++leaps;
                EXPECT_GT(i, 0u) << year;
            }
        }
        // A 13th code counts as a leap month only when it is 3 or 4. A year with thirteen codes
        // must therefore hold exactly one leap, either in the first twelve places or in the last.
        if (codes[12] != 0) leaps += codes[12] >= 3;
        EXPECT_EQ(leaps, codes[12] != 0 ? 1 : 0) << year;
        const int days = lunarYearDays(year);
        // Allowed lengths are 353 to 355 days for twelve months and 383 to 385 days when a leap
        // month is added.
        EXPECT_TRUE(days == 354 || days == 355 || days == 353 || (days >= 383 && days <= 385))
            << year << ": " << days;
    }
}

// The month each known leap month repeats (0: no leap month that year).
TEST(LunarTable, LeapMonthPlacement) {
    const std::pair<int, int> cases[] = {{2012, 3}, {2014, 9}, {2017, 5}, {2020, 4}, {2023, 2},
                                         {2025, 6}, {2033, 7}, {2024, 0}, {2026, 0}};
    for (auto [year, expected] : cases) {
        const auto codes = rowOf(year);
        // A leap month takes the number of the ordinary month counted just before it. For 2025,
        // code 3 follows six ordinary codes, so leapAfter is 6.
        int leapAfter = 0;
        int month = 0;
        for (auto code : codes) {
            if (code == 1 || code == 2) ++month;
            if (code == 3 || code == 4) leapAfter = month;
        }
        EXPECT_EQ(leapAfter, expected) << year;
    }
}

TEST(SolarToLunar, KnownDatesAndEdges) {
    struct Case {
        const char* solar;
        std::optional<LunarDate> lunar;
    };
    // A lunar year can still be running in the next solar year, as 1900-01-01 is lunar 1899-12-01.
    // nullopt marks dates outside 1881-01-30 to 2044-01-29.
    const Case cases[] = {
        {"18810129", std::nullopt},  // day before the table
        {"18810130", LunarDate{1881, 1, 1, false}},
        {"19000101", LunarDate{1899, 12, 1, false}},
        {"20000205", LunarDate{2000, 1, 1, false}},
        {"20220201", LunarDate{2022, 1, 1, false}},
        {"20240210", LunarDate{2024, 1, 1, false}},
        {"20250129", LunarDate{2025, 1, 1, false}},
        {"20240917", LunarDate{2024, 8, 15, false}},
        {"20240209", LunarDate{2023, 12, 30, false}},
        {"20230322", LunarDate{2023, 2, 1, true}},  // leap month carries the month before it
        {"20250725", LunarDate{2025, 6, 1, true}},
        {"20330726", LunarDate{2033, 7, 1, false}},
        {"20330922", LunarDate{2033, 7, 29, true}},
        {"20330923", LunarDate{2033, 8, 1, false}},
        {"20340219", LunarDate{2034, 1, 1, false}},
        {"20440129", LunarDate{2043, 12, 30, false}},  // last day of the table
        {"20440130", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto d = parseYmd(c.solar);
        ASSERT_TRUE(d) << c.solar;
        EXPECT_EQ(solarToLunar(d->year, d->month, d->day), c.lunar) << c.solar;
    }
    // Impossible solar dates give nullopt instead of being rolled over into the next month or
    // year.
    EXPECT_EQ(solarToLunar(2023, 2, 30), std::nullopt);
    EXPECT_EQ(solarToLunar(2023, 13, 1), std::nullopt);
    EXPECT_EQ(firstLunarTableDate(), (SolarDate{1881, 1, 30}));
    EXPECT_EQ(lastLunarTableDate(), (SolarDate{2044, 1, 29}));
}

// Walking the whole table day by day, each lunar date must follow the previous one, with
// month lengths and leap months exactly as the codes say.
TEST(SolarToLunar, ConsecutiveDaysFollowTheTable) {
    const auto first = firstLunarTableDate();
    const auto last = lastLunarTableDate();
    const long from = solarDayNumber(first.year, first.month, first.day);
    const long to = solarDayNumber(last.year, last.month, last.day);
    // codeIndex points at the code in the current lunar year's row that the running month uses,
    // and it goes back to 0 at each lunar New Year.
    int codeIndex = 0;
    LunarDate prev{};
    for (long n = from; n <= to; ++n) {
        const auto s = solarFromDayNumber(n);
        const auto l = solarToLunar(s.year, s.month, s.day);
        ASSERT_TRUE(l) << s.year << '-' << s.month << '-' << s.day;
        if (n == from) {
            ASSERT_EQ(*l, (LunarDate{1881, 1, 1, false}));
        } else if (l->day != 1) {
            ASSERT_EQ(*l, (LunarDate{prev.year, prev.month, prev.day + 1, prev.isLeap}));
        } else {
            // On every first day, the month just ended must have the length its code gives. The
            // new date is then 1/1 of the next year when the row is used up (all 13 codes, or a 0
            // next). Otherwise it is a leap month keeping the same number when the next code is 3
            // or 4, and the next number in all other cases.
            const auto code = rowOf(prev.year)[codeIndex];
            ASSERT_EQ(prev.day, code % 2 == 1 ? 29 : 30) << prev.year << '/' << prev.month;
            ++codeIndex;
            if (codeIndex == 13 || rowOf(prev.year)[codeIndex] == 0) {
                ASSERT_EQ(*l, (LunarDate{prev.year + 1, 1, 1, false}));
                codeIndex = 0;
            } else {
                const bool leap = rowOf(prev.year)[codeIndex] >= 3;
                ASSERT_EQ(*l, (LunarDate{prev.year, leap ? prev.month : prev.month + 1, 1, leap}));
            }
        }
        prev = *l;
    }
    // The walk must end exactly on lunar 2043-12-30, the last day the table covers.
    EXPECT_EQ(prev, (LunarDate{2043, 12, 30, false}));
}

TEST(SolarToLunar, ComponentAndFunctionForms) {
    int lday = -1, lmonth = -1, lyear = -1;
    // Arguments go in as solar year, month, day and come back as lunar day, month, year. On
    // failure the function returns false and does not touch them, so the 2023 result stays.
    EXPECT_TRUE(Solar_To_Lunar(2023, 3, 22, lday, lmonth, lyear));
    EXPECT_EQ(lyear * 10000 + lmonth * 100 + lday, 20230201);
    EXPECT_FALSE(Solar_To_Lunar(1881, 1, 29, lday, lmonth, lyear));
    EXPECT_EQ(lyear * 10000 + lmonth * 100 + lday, 20230201);  // left unchanged

    TSolLun today;
    EXPECT_GT(today.lunYear, 0);  // converted on creation
    // Solar2Lunar reads the solar fields set here. For a year outside the table it returns false,
    // and the lunar fields keep the last successful values.
    today.solYear = 2033;
    today.solMonth = 9;
    today.solDay = 22;
    ASSERT_TRUE(today.Solar2Lunar());
    EXPECT_EQ(today.lunYear, 2033);
    EXPECT_EQ(today.lunMonth, 7);
    EXPECT_EQ(today.lunDay, 29);
    EXPECT_TRUE(today.isLeap);
    today.solYear = 2050;
    EXPECT_FALSE(today.Solar2Lunar());
    EXPECT_EQ(today.lunYear, 2033);
}

TEST(SolarCalendar, ParseYmd) {
    struct Case {
        const char* text;
        std::optional<SolarDate> date;
    };
    // parseYmd accepts exactly eight digits that form a real date. Nine characters, a letter, a
    // sign, month 13, day 0 or year 0 all give nullopt, unlike foStrToDate, which ignores extra
    // characters.
    const Case cases[] = {
        {"20240229", SolarDate{2024, 2, 29}},
        {"20230229", std::nullopt},
        {"19000229", std::nullopt},
        {"20000229", SolarDate{2000, 2, 29}},
        {"20230230", std::nullopt},
        {"20231301", std::nullopt},
        {"20230100", std::nullopt},
        {"00000101", std::nullopt},
        {"2023011", std::nullopt},
        {"202301011", std::nullopt},
        {"2023o101", std::nullopt},
        {"+2023011", std::nullopt},
        {"", std::nullopt},
        {"99991231", SolarDate{9999, 12, 31}},
    };
    for (const auto& c : cases) EXPECT_EQ(parseYmd(c.text), c.date) << c.text;
}

// Day numbers and weekdays against the standard library's calendar.
TEST(SolarCalendar, DayNumbersAndWeekdaysMatchStdChrono) {
    using namespace std::chrono;
    // The count starts at base, so 0001-01-01 is day 1 and every day number is the days since then
    // plus one. solarWeekday gives Sunday as 1 because c_encoding counts Sunday as 0.
    const sys_days base = year{1} / January / 1;
    for (sys_days day = year{1800} / January / 1; day <= year{2100} / December / 31;
         day += days{1}) {
        const year_month_day ymd{day};
        const int y = int(ymd.year()), m = unsigned(ymd.month()), d = unsigned(ymd.day());
        const long n = solarDayNumber(y, m, d);
        ASSERT_EQ(n, (day - base).count() + 1) << y << '-' << m << '-' << d;
        ASSERT_EQ(solarFromDayNumber(n), (SolarDate{y, m, d}));
        ASSERT_EQ(solarWeekday(y, m, d), int(weekday{day}.c_encoding()) + 1);
    }
    EXPECT_EQ(solarFromDayNumber(1), (SolarDate{1, 1, 1}));
    EXPECT_EQ(solarFromDayNumber(solarDayNumber(9999, 12, 31)), (SolarDate{9999, 12, 31}));
}

}  // namespace

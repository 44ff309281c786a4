/*
 * Tests the holiday calendar. specialDay returns a solar date's weekday, lunar date, holiday name
 * and whether it is a day off; it returns nothing outside the lunar table or for an impossible
 * date. SpecialDay does the same lookup through out-parameters with a bool result.
 * generateHolidayYear builds twelve month rows keyed yyyymm, each holding 31 '0' or '1' flags. It
 * is checked against a list built with std::chrono, against rules that change by year, and at the
 * table's edges. Years the lunar table cannot cover throw std::out_of_range.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <stdexcept>
#include <string>

#include "core/holidays.h"

namespace {

using namespace pomini::core;

TEST(SpecialDay, NamesHolidaysAndLunarDates) {
    struct Case {
        int y, m, d;
        int weekDay;
        int lunar;  // yyyymmdd
        const char* name;
        bool holiday;
    };
    // weekDay counts Sunday as 1, so Monday 2024-01-01 gives 2. Lunar days off are the three days
    // around 1/1 and around 8/15, plus 4/8. Only the middle lunar day carries a name, so the eve
    // (the last day of month 12, whether it is the 29th or the 30th) and the following day are
    // unnamed holidays. Some solar days are named without being days off.
    const Case cases[] = {
        {2024, 1, 1, 2, 20231120, "신정", true},
        {2024, 2, 9, 6, 20231230, "", true},   // eve after a 30-day twelfth month
        {2025, 1, 28, 3, 20241229, "", true},  // eve after a 29-day twelfth month
        {2024, 2, 10, 7, 20240101, "구정", true},
        {2024, 2, 11, 1, 20240102, "", true},
        {2024, 5, 15, 4, 20240408, "석가탄신일", true},
        {2024, 9, 16, 2, 20240814, "", true},
        {2024, 9, 17, 3, 20240815, "추석", true},
        {2024, 9, 18, 4, 20240816, "", true},
        {2009, 10, 3, 7, 20090815, "추석", true},  // lunar match replaces 개천절
        {2023, 4, 5, 4, 20230215, "식목일", false},
        {2023, 7, 17, 2, 20230530, "제헌절", false},
        {2023, 10, 1, 1, 20230817, "국군의날", false},
        {2023, 10, 9, 2, 20230825, "한글날", true},
        {2023, 12, 25, 2, 20231113, "성탄절", true},
        {2020, 5, 30, 7, 20200408, "", false},       // leap 4-8 is no holiday
        {1995, 10, 9, 2, 19950815, "한글날", true},  // leap 8-15 leaves the solar name
        {2024, 6, 18, 3, 20240513, "", false},
    };
    for (const auto& c : cases) {
        const auto info = specialDay(c.y, c.m, c.d);
        ASSERT_TRUE(info) << c.y << '-' << c.m << '-' << c.d;
        EXPECT_EQ(info->weekDay, c.weekDay) << c.y << '-' << c.m << '-' << c.d;
        EXPECT_EQ(info->lunarYear * 10000 + info->lunarMonth * 100 + info->lunarDay, c.lunar)
            << c.y << '-' << c.m << '-' << c.d;
        EXPECT_EQ(info->name, c.name) << c.y << '-' << c.m << '-' << c.d;
        EXPECT_EQ(info->holiday, c.holiday) << c.y << '-' << c.m << '-' << c.d;
    }
    // Nothing is returned for the day before the lunar table starts, for the day after it ends, or
    // for 30 February.
    EXPECT_FALSE(specialDay(1881, 1, 29));
    EXPECT_FALSE(specialDay(2044, 1, 30));
    EXPECT_FALSE(specialDay(2023, 2, 30));

    int w = 0, ld = 0, lm = 0, ly = 0;
    std::string name;
    bool holiday = false;
    // The out-parameters come in the order weekday, lunar day, lunar month, lunar year, then name
    // and holiday flag. The call returns false beyond the table.
    ASSERT_TRUE(SpecialDay(2024, 9, 17, w, ld, lm, ly, name, holiday));
    EXPECT_EQ(name, "추석");
    EXPECT_TRUE(holiday);
    EXPECT_FALSE(SpecialDay(2044, 2, 1, w, ld, lm, ly, name, holiday));
}

// Reads one day's flag from a generated year. at() turns an out-of-range month or day into an
// exception instead of a read past the row.
char flagOf(const std::array<PldayMonth, 12>& year, int month, int day) {
    return year.at(month - 1).flags.at(day - 1);
}

// A whole year against an independent list: Sundays (from std::chrono) plus the dates
// that are public holidays that year. Also checks the row keys and the unused positions.
TEST(HolidayYear, WholeYearMatchesKnownHolidays) {
    struct Case {
        int year;
        std::set<int> extra;  // mmdd of the days off besides Sundays
    };
    const Case cases[] = {
        {2024, {101, 209, 210, 211, 301, 505, 515, 606, 815, 916, 917, 918, 1003, 1009, 1225}},
        {2023, {101, 121, 122, 123, 301, 505, 527, 606, 815, 928, 929, 930, 1003, 1009, 1225}},
        {2005, {101, 208, 209, 210, 301, 405, 505, 515, 606, 815, 917, 918, 919, 1003, 1225}},
    };
    using namespace std::chrono;
    for (const auto& c : cases) {
        const auto months = generateHolidayYear(c.year);
        for (int m = 1; m <= 12; ++m) {
            const auto& row = months[m - 1];
            EXPECT_EQ(row.bdyyyymm, std::to_string(c.year * 100 + m));
            ASSERT_EQ(row.flags.size(), 31u);
            for (int d = 1; d <= 31; ++d) {
                const year_month_day ymd{year{c.year}, month(m), day(d)};
                char expected = '0';
                // Positions a month lacks, such as 30 and 31 February, fail ymd.ok(), so they must
                // hold '0'.
                if (ymd.ok()) {
                    const bool sunday = weekday{sys_days{ymd}} == Sunday;
                    expected = sunday || c.extra.count(m * 100 + d) ? '1' : '0';
                }
                EXPECT_EQ(row.flags[d - 1], expected) << c.year << '-' << m << '-' << d;
            }
        }
        // bdd gives a single day's flag as a one-character string; here it is the 5 May flag of
        // the May row.
        EXPECT_EQ(months[4].bdd(5), "1");
    }
}

TEST(HolidayYear, RuleYearsAndLunarNewYear) {
    struct Case {
        int year, month, day;
        char flag;
    };
    // These rows pin rules that change by year. 5 April is a day off in 2005 but not in 2006. 9
    // October is not a day off in 2012 but is in 2013. A lunar New Year falling on Sunday in 2023
    // still gives only three days off, with 24 January left at '0'.
    const Case cases[] = {
        {2022, 1, 31, '1'},  // eve on the last day of January
        {2022, 2, 1, '1'},  {2022, 2, 2, '1'},   {2022, 2, 3, '0'},
        {2023, 1, 21, '1'},  // Saturday eve of a Sunday New Year
        {2023, 1, 22, '1'}, {2023, 1, 23, '1'},  {2023, 1, 24, '0'},
        {2005, 4, 5, '1'},  {2006, 4, 5, '0'},   {2012, 10, 9, '0'},
        {2013, 10, 9, '1'}, {2020, 5, 30, '0'},                       // leap 4-8
        {1995, 9, 8, '1'},  {1995, 9, 9, '1'},   {1995, 9, 10, '1'},  // the real 추석
        {1995, 10, 9, '0'}, {1995, 10, 10, '0'},                      // leap 8-15, 8-16
        {1881, 1, 29, '1'},                      // eve of the table's first day
        {1881, 1, 28, '0'}, {2043, 2, 10, '1'},  // 2043 lunar New Year
    };
    for (const auto& c : cases) {
        EXPECT_EQ(flagOf(generateHolidayYear(c.year), c.month, c.day), c.flag)
            << c.year << '-' << c.month << '-' << c.day;
    }
}

TEST(HolidayYear, YearsOutsideTheTableAreRefused) {
    // Only 1881 through 2043 are accepted, the years the lunar table reaches. Out-of-range years
    // such as 0 or 9999 throw rather than yielding empty rows.
    for (int year : {1880, 2044, 0, 9999}) {
        EXPECT_THROW(generateHolidayYear(year), std::out_of_range) << year;
    }
    EXPECT_NO_THROW(generateHolidayYear(1881));
    EXPECT_NO_THROW(generateHolidayYear(2043));
}

}  // namespace

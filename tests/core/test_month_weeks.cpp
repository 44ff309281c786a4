#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/month_weeks.h"

namespace {

using namespace pomini::core;

TEST(MonthWeeks, KnownMonths) {
    struct Case {
        int year, month;
        std::vector<WeekRange> weeks;
    };
    const Case cases[] = {
        // 1st a Monday, 28th a Sunday: four weeks inside the month.
        {2021,
         2,
         {{"20210201", "20210207"},
          {"20210208", "20210214"},
          {"20210215", "20210221"},
          {"20210222", "20210228"}}},
        // 1st a Sunday, 30 days: six weeks, reaching both neighbours.
        {2024,
         9,
         {{"20240826", "20240901"},
          {"20240902", "20240908"},
          {"20240909", "20240915"},
          {"20240916", "20240922"},
          {"20240923", "20240929"},
          {"20240930", "20241006"}}},
        // Ends on a Sunday: no week after it.
        {2023,
         12,
         {{"20231127", "20231203"},
          {"20231204", "20231210"},
          {"20231211", "20231217"},
          {"20231218", "20231224"},
          {"20231225", "20231231"}}},
        // The last week runs into the next year.
        {2024,
         12,
         {{"20241125", "20241201"},
          {"20241202", "20241208"},
          {"20241209", "20241215"},
          {"20241216", "20241222"},
          {"20241223", "20241229"},
          {"20241230", "20250105"}}},
    };
    for (const auto& c : cases) {
        const auto weeks = monthWeeks(c.year, c.month);
        EXPECT_EQ(weeks.weeks, c.weeks) << c.year << '-' << c.month;
        EXPECT_EQ(weeks.vsDate1, c.weeks.front().start);
        EXPECT_EQ(weeks.vsDate2, c.weeks.back().end);
    }
}

std::chrono::sys_days dayOf(const std::string& ymd) {
    using namespace std::chrono;
    return sys_days{year{std::stoi(ymd.substr(0, 4))} / std::stoi(ymd.substr(4, 2)) /
                    std::stoi(ymd.substr(6, 2))};
}

// Every month of two centuries: Monday-to-Sunday weeks without gaps that cover the whole
// month, and none that starts after it.
TEST(MonthWeeks, EveryMonthIsCoveredByWholeWeeks) {
    using namespace std::chrono;
    for (int y = 1900; y <= 2100; ++y) {
        for (int m = 1; m <= 12; ++m) {
            const auto weeks = monthWeeks(y, m).weeks;
            ASSERT_GE(weeks.size(), 4u);
            ASSERT_LE(weeks.size(), 6u);
            const sys_days first = year{y} / m / 1;
            const sys_days lastDay = year{y} / m / last;
            EXPECT_LE(dayOf(weeks.front().start), first);
            EXPECT_GE(dayOf(weeks.back().end), lastDay);
            EXPECT_LE(dayOf(weeks.back().start), lastDay);
            for (size_t i = 0; i < weeks.size(); ++i) {
                const auto start = dayOf(weeks[i].start);
                ASSERT_EQ(weekday{start}, Monday) << weeks[i].start;
                ASSERT_EQ(dayOf(weeks[i].end) - start, days{6}) << weeks[i].start;
                if (i > 0) {
                    ASSERT_EQ(start - dayOf(weeks[i - 1].end), days{1});
                }
            }
        }
    }
}

TEST(MonthGrid, KnownMonths) {
    // February 2015: 1st a Sunday, 28 days: four full rows.
    const auto feb = monthGrid(2015, 2);
    EXPECT_EQ(feb.rows, 4);
    for (int row = 1; row <= 4; ++row) {
        for (int col = 1; col <= 7; ++col) EXPECT_EQ(feb.dayAt(row, col), (row - 1) * 7 + col);
    }
    for (int col = 1; col <= 7; ++col) EXPECT_FALSE(feb.isShown(5, col));

    // January 2022: 1st a Saturday, 31 days: six rows, the first showing only Saturday.
    const auto jan = monthGrid(2022, 1);
    EXPECT_EQ(jan.firstWeekday, 7);
    EXPECT_EQ(jan.lastWeekday, 2);
    EXPECT_EQ(jan.rows, 6);
    for (int col = 1; col <= 6; ++col) EXPECT_FALSE(jan.isShown(1, col));
    EXPECT_EQ(jan.dayAt(1, 7), 1);
    EXPECT_EQ(jan.dayAt(6, 1), 30);
    EXPECT_EQ(jan.dayAt(6, 2), 31);
    for (int col = 3; col <= 7; ++col) EXPECT_FALSE(jan.isShown(6, col));
}

// Every month of two centuries: each day once, in its weekday's column, and exactly the
// rows the layout rule asks for.
TEST(MonthGrid, EveryDaySitsInItsWeekdayColumn) {
    using namespace std::chrono;
    for (int y = 1900; y <= 2100; ++y) {
        for (int m = 1; m <= 12; ++m) {
            const auto grid = monthGrid(y, m);
            const int days = int(unsigned((year{y} / m / last).day()));
            ASSERT_EQ(grid.days, days);
            ASSERT_EQ(grid.rows, (days + grid.firstWeekday - 1 + 6) / 7);
            int expectedDay = 1;
            for (int row = 1; row <= 6; ++row) {
                for (int col = 1; col <= 7; ++col) {
                    const int day = grid.dayAt(row, col);
                    if (day == 0) continue;
                    ASSERT_EQ(day, expectedDay++);
                    ASSERT_LE(row, grid.rows);
                    const auto wd = weekday{sys_days{year{y} / m / day}}.c_encoding();
                    ASSERT_EQ(col, int(wd) + 1) << y << '-' << m << '-' << day;
                }
            }
            ASSERT_EQ(expectedDay, days + 1);
        }
    }
}

TEST(MonthCalendars, ImpossibleMonthsAreRefused) {
    for (auto [y, m] : {std::pair{2024, 0}, {2024, 13}, {0, 5}}) {
        EXPECT_THROW(monthWeeks(y, m), std::invalid_argument);
        EXPECT_THROW(monthGrid(y, m), std::invalid_argument);
    }
}

}  // namespace

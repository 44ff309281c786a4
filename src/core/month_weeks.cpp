/*
 * Lays out months for calendar screens using the day numbers from lunar.h. monthWeeks walks
 * Monday-to-Sunday weeks, starting with the week that holds the 1st, and sundayOf finds where each
 * week ends. monthGrid places each day in a six-by-seven, Sunday-first grid whose unused cells
 * stay 0.
 */
#include "core/month_weeks.h"

#include <stdexcept>

#include "core/lunar.h"

namespace pomini::core {

namespace {

std::string ymdOf(long dayNumber) {
    const SolarDate d = solarFromDayNumber(dayNumber);
    return formatYmd(d.year, d.month, d.day);
}

// Day number of the Sunday that ends the Monday-to-Sunday week holding the day.
long sundayOf(long dayNumber) {
    const SolarDate d = solarFromDayNumber(dayNumber);
    const int weekday = solarWeekday(d.year, d.month, d.day);  // 1 Sunday ... 7 Saturday
    // Sunday (1) adds nothing, Monday (2) adds 6 and Saturday (7) adds 1.
    return dayNumber + (weekday == 1 ? 0 : 8 - weekday);
}

}  // namespace

MonthWeeks monthWeeks(int year, int month) {
    // The last week may end in the next year, which must still be a real date.
    if (month < 1 || month > 12 || year < 1 || year > 9998) {
        throw std::invalid_argument("no such month: " + std::to_string(year) + "-" +
                                    std::to_string(month));
    }
    const long first = solarDayNumber(year, month, 1);
    const long last = first + solarMonthDays(year, month) - 1;

    MonthWeeks result;
    long end = sundayOf(first);
    result.weeks.push_back({ymdOf(end - 6), ymdOf(end)});
    // The end test applies only from the fifth week on, and the list stops at six: a 31-day month
    // that starts on a Sunday gets weeks ending on the 1st, 8th, 15th, 22nd and 29th, and a sixth
    // ending on the next month's 5th.
    while (result.weeks.size() < 6) {
        const long start = end + 1;
        if (result.weeks.size() >= 4 && start > last) break;
        end = sundayOf(start);
        result.weeks.push_back({ymdOf(start), ymdOf(end)});
    }
    result.vsDate1 = result.weeks.front().start;
    result.vsDate2 = result.weeks.back().end;
    return result;
}

MonthGrid monthGrid(int year, int month) {
    if (month < 1 || month > 12 || year < 1 || year > 9999) {
        throw std::invalid_argument("no such month: " + std::to_string(year) + "-" +
                                    std::to_string(month));
    }
    MonthGrid grid;
    grid.days = solarMonthDays(year, month);
    grid.firstWeekday = solarWeekday(year, month, 1);
    grid.lastWeekday = solarWeekday(year, month, grid.days);
    // Blank cells before the 1st plus the days, rounded up to whole weeks: 31 days starting on a
    // Saturday (7) give (31 + 6 + 6) / 7 = 6 rows.
    grid.rows = (grid.days + grid.firstWeekday - 1 + 6) / 7;
    for (int day = 1; day <= grid.days; ++day) {
        // With the 1st on a Wednesday (4), day 1 lands in cell 3, which is row 0, column 3.
        const int cell = day + grid.firstWeekday - 2;  // 0-based position in the grid
        grid.cells[cell / 7][cell % 7] = day;
    }
    return grid;
}

}  // namespace pomini::core

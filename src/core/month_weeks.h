#pragma once
// Month calendars: the Monday-to-Sunday weeks of a month and the wall-calendar grid.
#include <array>
#include <string>
#include <vector>

namespace pomini::core {

struct WeekRange {
    std::string start;  // "yyyymmdd", a Monday
    std::string end;    // "yyyymmdd", the following Sunday
    friend bool operator==(const WeekRange&, const WeekRange&) = default;
};

struct MonthWeeks {
    std::vector<WeekRange> weeks;  // 4 to 6 weeks
    std::string vsDate1;           // first week's start
    std::string vsDate2;           // last week's end
};

// The weeks of a month: week 1 holds the 1st (and may start in the previous month),
// further weeks follow while the day after the last one is still in the month, up to six.
// Throws std::invalid_argument for a month outside 1..12 or a year outside 1..9998.
MonthWeeks monthWeeks(int year, int month);

// Wall calendar of one month: 6 week rows by 7 weekday columns, Sunday first.
struct MonthGrid {
    int firstWeekday = 0;  // weekday of the 1st, 1 Sunday ... 7 Saturday
    int lastWeekday = 0;   // weekday of the last day
    int days = 0;          // days in the month
    int rows = 0;          // week rows in use: ceil((days + firstWeekday - 1) / 7)
    // Day number in each cell, 0 for a hidden cell; cells[row - 1][column - 1].
    std::array<std::array<int, 7>, 6> cells{};

    int dayAt(int row, int column) const { return cells.at(row - 1).at(column - 1); }
    bool isShown(int row, int column) const { return dayAt(row, column) != 0; }
};

// Throws std::invalid_argument for a month outside 1..12 or a year outside 1..9999.
MonthGrid monthGrid(int year, int month);

}  // namespace pomini::core

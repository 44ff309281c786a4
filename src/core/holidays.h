#pragma once
// Named special days and the generation of a year's holiday calendar (`plday` flags).
#include <array>
#include <optional>
#include <string>

namespace pomini::core {

struct SpecialDayInfo {
    int weekDay = 0;  // 1 Sunday ... 7 Saturday
    int lunarYear = 0;
    int lunarMonth = 0;
    int lunarDay = 0;
    bool lunarLeap = false;
    std::string name;  // empty when the day has no name
    bool holiday = false;
};

// Weekday, lunar date and special-day name of a solar date; nullopt for an impossible
// date or one the lunar table does not cover.
std::optional<SpecialDayInfo> specialDay(int year, int month, int day);

// The same with the output parameters the statement screen uses; false when not converted.
bool SpecialDay(int Year, int Month, int Day, int& WeekDay, int& LDay, int& LMonth, int& LYear,
                std::string& sName, bool& bHoliday);

// One month of the holiday calendar: `bdyyyymm` and the flags of `bdd1`..`bdd31`
// ('1' holiday, '0' working day; positions past the month's last day are '0').
struct PldayMonth {
    std::string bdyyyymm;
    std::string flags;  // 31 characters

    // The text of column `bddN` (N = 1..31).
    std::string bdd(int day) const { return std::string(1, flags.at(day - 1)); }
};

// First and last years whose holidays can be generated (the lunar table's years).
inline constexpr int kHolidayFirstYear = 1881;
inline constexpr int kHolidayLastYear = 2043;

// The twelve months of the year's holiday calendar: Sundays, the solar public holidays
// of that year, and the lunar holidays of the lunar year of the same number (never in a
// leap month). Throws std::out_of_range for a year the lunar table does not cover,
// because its lunar holidays could not be placed.
std::array<PldayMonth, 12> generateHolidayYear(int year);

}  // namespace pomini::core

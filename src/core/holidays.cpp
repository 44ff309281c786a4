/*
 * Names special days and builds a year's holiday calendar, both from the lunar date that
 * solarToLunar gives. specialDay takes a name and holiday flag from the solar table, lets a
 * lunar-table match replace them, and marks the eve of the lunar New Year; SpecialDay copies that
 * result into output parameters. generateHolidayYear fills twelve rows of 31 flags by asking
 * isGeneratedHoliday about each day, and that function applies its own fixed lists and year rules
 * rather than the holiday flags of the named-day tables. Dates outside the lunar table give no
 * special-day result.
 */
#include "core/holidays.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "core/lunar.h"

namespace pomini::core {

namespace {

// One entry of a named-day table: a month and day matched against the solar or the lunar date, its
// name (possibly empty), and whether specialDay reports the day as a holiday.
struct NamedDay {
    int month;
    int day;
    const char* name;
    bool holiday;
};

// Read by specialDay only; the holiday flags here do not reach generateHolidayYear.
constexpr NamedDay kSolarDays[] = {
    {1, 1, "신정", true},     {3, 1, "삼일절", true},     {4, 5, "식목일", false},
    {5, 5, "어린이날", true}, {6, 6, "현충일", true},     {7, 17, "제헌절", false},
    {8, 15, "광복절", true},  {10, 1, "국군의날", false}, {10, 3, "개천절", true},
    {10, 9, "한글날", true},  {12, 25, "성탄절", true},
};

// Entries with an empty name still set holiday, so those days come out as unnamed holidays.
constexpr NamedDay kLunarDays[] = {
    {1, 1, "구정", true}, {1, 2, "", true},      {4, 8, "석가탄신일", true},
    {8, 14, "", true},    {8, 15, "추석", true}, {8, 16, "", true},
};

// Lunar holidays of the generated calendar (month, day).
constexpr std::pair<int, int> kLunarHolidays[] = {{1, 1},  {1, 2},  {4, 8},
                                                  {8, 14}, {8, 15}, {8, 16}};

// False for nullopt and for day 1 of a leap first month.
bool isLunarNewYear(const std::optional<LunarDate>& d) {
    return d && !d->isLeap && d->month == 1 && d->day == 1;
}

std::optional<LunarDate> lunarOfNextDay(int year, int month, int day) {
    // Going through day numbers lets month and year ends roll over; a next day beyond the lunar
    // table gives nullopt.
    const SolarDate next = solarFromDayNumber(solarDayNumber(year, month, day) + 1);
    return solarToLunar(next.year, next.month, next.day);
}

bool isGeneratedHoliday(int year, int month, int day) {
    // Every Sunday (weekday 1) is a holiday before any list is consulted.
    if (solarWeekday(year, month, day) == 1) return true;

    static constexpr std::pair<int, int> kEveryYear[] = {{1, 1},  {3, 1},  {5, 5},  {6, 6},
                                                         {8, 15}, {10, 3}, {12, 25}};
    for (auto [m, d] : kEveryYear) {
        if (m == month && d == day) return true;
    }
    // Arbor Day stopped being a day off after 2005; Hangul Day became one again in 2013.
    if (month == 4 && day == 5 && year <= 2005) return true;
    if (month == 10 && day == 9 && year >= 2013) return true;

    const auto lunar = solarToLunar(year, month, day);
    // Lunar holidays count only outside leap months, and only when the lunar year has the same
    // number as the solar year.
    if (lunar && !lunar->isLeap && lunar->year == year) {
        for (auto [m, d] : kLunarHolidays) {
            if (lunar->month == m && lunar->day == d) return true;
        }
    }
    // The eve of the lunar New Year, also when it is the last day of a solar month.
    const auto next = lunarOfNextDay(year, month, day);
    // A day whose following day is lunar 1/1 of the same year is that New Year's eve; a nullopt
    // from lunarOfNextDay gives false.
    return isLunarNewYear(next) && next->year == year;
}

}  // namespace

std::optional<SpecialDayInfo> specialDay(int year, int month, int day) {
    const auto lunar = solarToLunar(year, month, day);
    // No lunar date means no answer at all, even for a day listed in kSolarDays.
    if (!lunar) return std::nullopt;

    SpecialDayInfo info;
    info.weekDay = solarWeekday(year, month, day);
    info.lunarYear = lunar->year;
    info.lunarMonth = lunar->month;
    info.lunarDay = lunar->day;
    info.lunarLeap = lunar->isLeap;

    // No month and day appears twice in the table, so at most one solar entry sets the name.
    for (const auto& s : kSolarDays) {
        if (s.month == month && s.day == day) {
            info.name = s.name;
            info.holiday = s.holiday;
        }
    }
    // A lunar match replaces a solar one. Days of a leap month are never lunar holidays.
    if (!lunar->isLeap) {
        for (const auto& s : kLunarDays) {
            if (s.month == lunar->month && s.day == lunar->day) {
                info.name = s.name;
                info.holiday = s.holiday;
            }
        }
    }
    // The last day of lunar month 12, the 29th or the 30th, when followed by New Year, is an
    // unnamed holiday that overrides any earlier match.
    if (lunar->month == 12 && (lunar->day == 29 || lunar->day == 30) &&
        isLunarNewYear(lunarOfNextDay(year, month, day))) {
        info.name.clear();
        info.holiday = true;
    }
    return info;
}

bool SpecialDay(int Year, int Month, int Day, int& WeekDay, int& LDay, int& LMonth, int& LYear,
                std::string& sName, bool& bHoliday) {
    const auto info = specialDay(Year, Month, Day);
    if (!info) return false;
    WeekDay = info->weekDay;
    LDay = info->lunarDay;
    LMonth = info->lunarMonth;
    LYear = info->lunarYear;
    sName = info->name;
    bHoliday = info->holiday;
    return true;
}

std::array<PldayMonth, 12> generateHolidayYear(int year) {
    if (year < kHolidayFirstYear || year > kHolidayLastYear) {
        throw std::out_of_range("year " + std::to_string(year) + " is outside " +
                                std::to_string(kHolidayFirstYear) + "-" +
                                std::to_string(kHolidayLastYear));
    }
    std::array<PldayMonth, 12> months;
    for (int month = 1; month <= 12; ++month) {
        PldayMonth& row = months[month - 1];
        // The first six characters of the 1st's "yyyymmdd", for example "202302".
        row.bdyyyymm = formatYmd(year, month, 1).substr(0, 6);
        // All 31 flags start as '0', so days past the month's end, such as the 29th to the 31st of
        // February 2023, stay '0'.
        row.flags.assign(31, '0');
        const int last = solarMonthDays(year, month);
        for (int day = 1; day <= last; ++day) {
            if (isGeneratedHoliday(year, month, day)) row.flags[day - 1] = '1';
        }
    }
    return months;
}

}  // namespace pomini::core

/*
 * Provides proleptic Gregorian day-number arithmetic and the solar-to-lunar conversion built on
 * it. A solar date becomes a day number, then an offset from kLunarEpoch; cumulative year lengths
 * pick a table row from that offset, and the row's month codes give the day within it. yearStarts
 * computes the cumulative lengths once, on first use, and every later conversion shares them.
 * TSolLun and Solar_To_Lunar wrap solarToLunar, filling fields and output parameters respectively.
 */
#include "core/lunar.h"

#include <cstdio>
#include <ctime>

namespace pomini::core {

namespace {

// Day number of solar 1881-01-30 (lunar 1881-01-01) minus one: the conversion counts
// A = N - kLunarEpoch so that this day gives A = 1.
constexpr long kLunarEpoch = 686685;

// Odd codes (1 and 3) are 29-day months, even codes (2 and 4) are 30-day months, and 0 counts no
// days.
constexpr int codeDays(int code) { return code == 0 ? 0 : (code % 2 == 1 ? 29 : 30); }

// Days of all table years before each row, and the grand total in the last slot.
const std::array<long, kLunarYearCount + 1>& yearStarts() {
    // Built once on the first call: s[0] is 0 and s[i + 1] adds the days of row i, so back() is
    // the length of the whole table.
    static const auto starts = [] {
        std::array<long, kLunarYearCount + 1> s{};
        for (int i = 0; i < kLunarYearCount; ++i) {
            long len = 0;
            for (auto code : kLunarMonthTable[i]) len += codeDays(code);
            s[i + 1] = s[i] + len;
        }
        return s;
    }();
    return starts;
}

// Gregorian days of years 1 to year - 1: year 2 gives 365 and year 1 gives 0.
long daysBeforeYear(int year) {
    const long y = year - 1;
    return y * 365 + y / 4 - y / 100 + y / 400;
}

}  // namespace

// 1900 is not a leap year; 2000 is.
bool isSolarLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int solarMonthDays(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && isSolarLeapYear(year) ? 29 : kDays[month - 1];
}

bool isValidSolarDate(int year, int month, int day) {
    // A month outside 1..12 has 0 days, so no day passes and the month needs no check of its own.
    return year >= 1 && year <= 9999 && day >= 1 && day <= solarMonthDays(year, month);
}

// Nothing is checked, so a valid date is assumed; 0001-01-01 gives 1.
long solarDayNumber(int year, int month, int day) {
    long n = daysBeforeYear(year);
    for (int m = 1; m < month; ++m) n += solarMonthDays(year, m);
    return n + day;
}

// 146097 is the number of days in 400 Gregorian years. The two loops move the estimate until the
// year's first day is no later than dayNumber and the next year's first day is later.
SolarDate solarFromDayNumber(long dayNumber) {
    // Estimate the year from the mean year length, then settle it exactly.
    int year = static_cast<int>((dayNumber * 400) / 146097) + 1;
    while (year > 1 && daysBeforeYear(year) >= dayNumber) --year;
    while (daysBeforeYear(year + 1) < dayNumber) ++year;
    // rest is the 1-based day of the year; whole months are subtracted while rest exceeds them,
    // stopping at December, so day number 365 leaves year 1, December, day 31.
    long rest = dayNumber - daysBeforeYear(year);
    int month = 1;
    while (month < 12 && rest > solarMonthDays(year, month)) rest -= solarMonthDays(year, month++);
    return {year, month, static_cast<int>(rest)};
}

int solarWeekday(int year, int month, int day) {
    // 0001-01-01 was a Monday, so day number 7 is a Sunday.
    return static_cast<int>(solarDayNumber(year, month, day) % 7) + 1;
}

std::optional<SolarDate> parseYmd(std::string_view text) {
    // The digit check runs before the fields are read, so signs and blanks are rejected;
    // "20240230" passes it but then fails isValidSolarDate.
    if (text.size() != 8) return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    auto number = [&](size_t pos, size_t len) {
        int v = 0;
        for (size_t i = pos; i < pos + len; ++i) v = v * 10 + (text[i] - '0');
        return v;
    };
    SolarDate d{number(0, 4), number(4, 2), number(6, 2)};
    if (!isValidSolarDate(d.year, d.month, d.day)) return std::nullopt;
    return d;
}

std::string formatYmd(int year, int month, int day) {
    char buf[16];
    // %04d keeps years below 1000 at four characters: year 5, month 3, day 7 gives "00050307".
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", year, month, day);
    return buf;
}

int lunarYearDays(int lunarYear) {
    if (lunarYear < kLunarFirstYear || lunarYear > kLunarLastYear) return 0;
    const int i = lunarYear - kLunarFirstYear;
    return static_cast<int>(yearStarts()[i + 1] - yearStarts()[i]);
}

SolarDate firstLunarTableDate() { return solarFromDayNumber(kLunarEpoch + 1); }

SolarDate lastLunarTableDate() { return solarFromDayNumber(kLunarEpoch + yearStarts().back()); }

std::optional<LunarDate> solarToLunar(int year, int month, int day) {
    if (!isValidSolarDate(year, month, day)) return std::nullopt;
    const auto& starts = yearStarts();
    const long a = solarDayNumber(year, month, day) - kLunarEpoch;
    // a is 1 on the table's first day and back() on its last; any other value lies outside the
    // table.
    if (a < 1 || a > starts.back()) return std::nullopt;

    // Linear search for the row whose cumulative range holds a; rest is then the 1-based day
    // within that lunar year.
    int i = 0;
    while (starts[i + 1] < a) ++i;
    long rest = a - starts[i];

    LunarDate result;
    result.year = kLunarFirstYear + i;
    for (auto code : kLunarMonthTable[i]) {
        if (code == 0) break;
        // Only regular months (codes 1 and 2) advance the month number, so a leap month keeps the
        // number of the month it repeats. With codes 1, 3, ... and rest 35, month 1 takes 29 days
        // and leaves 6 in the leap month: month 1, day 6, leap.
        if (code == 1 || code == 2) ++result.month;
        const int len = codeDays(code);
        if (len >= rest) {
            result.day = static_cast<int>(rest);
            result.isLeap = code == 3 || code == 4;
            return result;
        }
        rest -= len;
    }
    return std::nullopt;  // unreachable with a consistent table
}

// The lunar fields stay 0 when today is outside the table, because the result of Solar2Lunar is
// ignored here.
TSolLun::TSolLun() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    solYear = local.tm_year + 1900;
    solMonth = local.tm_mon + 1;
    solDay = local.tm_mday;
    Solar2Lunar();
}

bool TSolLun::Solar2Lunar() {
    const auto lunar = solarToLunar(solYear, solMonth, solDay);
    if (!lunar) return false;
    lunYear = lunar->year;
    lunMonth = lunar->month;
    lunDay = lunar->day;
    isLeap = lunar->isLeap;
    return true;
}

// Drops the leap flag, so a day in a leap month reads like the regular month of the same number.
bool Solar_To_Lunar(int Year, int Month, int Day, int& LDay, int& LMonth, int& LYear) {
    const auto lunar = solarToLunar(Year, Month, Day);
    if (!lunar) return false;
    LDay = lunar->day;
    LMonth = lunar->month;
    LYear = lunar->year;
    return true;
}

}  // namespace pomini::core

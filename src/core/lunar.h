#pragma once
// Korean lunar calendar: the lunar month table (lunar years 1881-2043) and the
// solar-to-lunar conversion, plus the few solar calendar pieces it rests on.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pomini::core {

inline constexpr int kLunarFirstYear = 1881;
inline constexpr int kLunarLastYear = 2043;
inline constexpr int kLunarYearCount = kLunarLastYear - kLunarFirstYear + 1;

// One code per month of a lunar year, the leap month in its place after the month it
// repeats: 1 = 29 days, 2 = 30 days, 3 = leap month of 29, 4 = leap month of 30,
// 0 = no 13th month (position 13 only).
using LunarYearCodes = std::array<std::uint8_t, 13>;

// Row i is lunar year kLunarFirstYear + i (generated data, lunar_table.cpp).
extern const std::array<LunarYearCodes, kLunarYearCount> kLunarMonthTable;

struct SolarDate {
    int year = 0;
    int month = 0;
    int day = 0;
    friend bool operator==(const SolarDate&, const SolarDate&) = default;
};

struct LunarDate {
    int year = 0;
    int month = 0;
    int day = 0;
    bool isLeap = false;
    friend bool operator==(const LunarDate&, const LunarDate&) = default;
};

// Gregorian calendar pieces the lunar conversion and the calendar layouts use.
bool isSolarLeapYear(int year);
int solarMonthDays(int year, int month);  // 0 for a month outside 1..12
bool isValidSolarDate(int year, int month, int day);
// Days from 0001-01-01 counted as 1 (valid dates of years 1..9999).
long solarDayNumber(int year, int month, int day);
SolarDate solarFromDayNumber(long dayNumber);  // dayNumber >= 1
// 1 Sunday ... 7 Saturday.
int solarWeekday(int year, int month, int day);

// "yyyymmdd": exactly eight digits forming a real date; nullopt otherwise.
std::optional<SolarDate> parseYmd(std::string_view text);
std::string formatYmd(int year, int month, int day);

// Number of days in a lunar year of the table (0 outside it).
int lunarYearDays(int lunarYear);

// First and last solar dates the table covers.
SolarDate firstLunarTableDate();
SolarDate lastLunarTableDate();

// The lunar date of a solar date; nullopt for an impossible date or one outside the table.
std::optional<LunarDate> solarToLunar(int year, int month, int day);

// Solar/lunar date pair; on creation it holds today's local date and its lunar date.
class TSolLun {
public:
    TSolLun();

    // Converts solYear/solMonth/solDay into the lunar fields. False (lunar fields
    // unchanged) when the solar date is impossible or outside the table.
    bool Solar2Lunar();

    int solYear = 0;
    int solMonth = 0;
    int solDay = 0;
    int lunYear = 0;
    int lunMonth = 0;
    int lunDay = 0;
    bool isLeap = false;
};

// The same conversion without the leap flag; false (outputs unchanged) when not converted.
bool Solar_To_Lunar(int Year, int Month, int Day, int& LDay, int& LMonth, int& LYear);

}  // namespace pomini::core

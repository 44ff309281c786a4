#pragma once
// Dates held as "yyyymmdd" texts (months as "yyyymm"). A date value is a day number
// (0001-01-01 counts as 1); kNoDate marks a text that is not a date.
#include <string>
#include <string_view>

namespace pomini::core {

inline constexpr long kNoDate = -9999;

// Today's local date as "yyyymmdd".
std::string fsToday();

// Day number of a text of at least 8 characters, all digits, whose first eight form a
// real date (years 0001-9999); kNoDate otherwise.
long foStrToDate(std::string_view text);

// Day number of the text; a blank text or one that is not a date gives the fallback
// (the session date).
long fdStrToDate(std::string_view text, std::string_view fallbackYmd);

// "yyyymmdd" of a day number.
std::string fsDateToStr(long dayNumber);

// The date plus n days (n may be negative). Throws std::invalid_argument for an
// impossible date or a result outside the years 1-9999.
std::string fsComputeDate(int year, int month, int day, long n);

// The following day / month. Throw std::invalid_argument for a text that is not a date
// ("yyyymmdd") or month ("yyyymm"), and for the last ones (99991231, 999912).
std::string fsNextDay(std::string_view yyyymmdd);
std::string fsNextMonth(std::string_view yyyymm);

int fnLastDay(int year, int month);
bool fbLeapYear(int year);

// Weeks run Monday to Sunday: which "1" gives the week's Monday, "2" its Sunday; any other
// value, or a text that is not a date, gives empty.
std::string fsWeekday(std::string_view yyyymmdd, std::string_view which);

// Day of the week of "yyyymmdd": 1 Sunday ... 7 Saturday. Throws std::invalid_argument
// for a text that is not a date.
int fiDayOfWeek(std::string_view yyyymmdd);

// True when the text is exactly eight digits forming a real date.
bool isYmd(std::string_view text);

}  // namespace pomini::core

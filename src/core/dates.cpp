/*
 * Converts "yyyymmdd" texts to day numbers and back, and derives related dates such as offsets,
 * the next day or month, week bounds and the weekday, with all arithmetic done by the Gregorian
 * helpers of lunar.h. A text that is not a date gives kNoDate from the day-number readers, an
 * empty text from fsWeekday, and std::invalid_argument from the other functions.
 */
#include "core/dates.h"

#include <ctime>
#include <stdexcept>

#include "core/lunar.h"
#include "core/numbers.h"

namespace pomini::core {

namespace {

// Upper bound used by fsDateToStr and fsWeekday, so solarFromDayNumber never yields a year past
// 9999.
constexpr long kLastDayNumber = 3652059;  // 9999-12-31

// Shared by fsNextDay and fiDayOfWeek to turn a failed parse into std::invalid_argument that
// quotes the text.
SolarDate requireYmd(std::string_view text) {
    const auto d = parseYmd(text);
    if (!d) throw std::invalid_argument("'" + std::string(text) + "' is not a date (yyyymmdd)");
    return *d;
}

}  // namespace

std::string fsToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    // localtime_s and localtime_r take the same two pointers in opposite order.
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    // tm_year counts from 1900 and tm_mon from 0.
    return formatYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

long foStrToDate(std::string_view text) {
    // A text longer than eight characters passes only when every character is a digit, and then
    // only its first eight are read: "2024022912" gives the day number of 2024-02-29, while
    // "20230229" gives kNoDate because February 2023 has 28 days.
    if (text.size() < 8 || !fbNumberCheck(text)) return kNoDate;
    const auto d = parseYmd(text.substr(0, 8));
    return d ? solarDayNumber(d->year, d->month, d->day) : kNoDate;
}

long fdStrToDate(std::string_view text, std::string_view fallbackYmd) {
    // The fallback is read first and is itself kNoDate when fallbackYmd is not a date, so a short
    // or bad text can still give kNoDate.
    const long fallback = foStrToDate(fallbackYmd);
    if (text.size() < 8) return fallback;
    const long n = foStrToDate(text);
    return n == kNoDate ? fallback : n;
}

std::string fsDateToStr(long dayNumber) {
    // Day number 1 is 0001-01-01, the lowest value solarFromDayNumber accepts.
    if (dayNumber < 1 || dayNumber > kLastDayNumber) {
        throw std::invalid_argument("day number out of range");
    }
    const SolarDate d = solarFromDayNumber(dayNumber);
    return formatYmd(d.year, d.month, d.day);
}

std::string fsComputeDate(int year, int month, int day, long n) {
    if (!isValidSolarDate(year, month, day)) throw std::invalid_argument("not a date");
    return fsDateToStr(solarDayNumber(year, month, day) + n);
}

std::string fsNextDay(std::string_view yyyymmdd) {
    const SolarDate d = requireYmd(yyyymmdd);
    // Steps within the month, then into the next month, then into the next year, without going
    // through day numbers.
    if (d.day < solarMonthDays(d.year, d.month)) return formatYmd(d.year, d.month, d.day + 1);
    if (d.month < 12) return formatYmd(d.year, d.month + 1, 1);
    if (d.year >= 9999) throw std::invalid_argument("no date after 99991231");
    return formatYmd(d.year + 1, 1, 1);
}

std::string fsNextMonth(std::string_view yyyymm) {
    // Appending "01" lets parseYmd check the year and month; a text of any other length gives
    // nullopt.
    const auto d = yyyymm.size() == 6 ? parseYmd(std::string(yyyymm) + "01") : std::nullopt;
    if (!d) throw std::invalid_argument("'" + std::string(yyyymm) + "' is not a month (yyyymm)");
    if (d->year >= 9999 && d->month == 12) throw std::invalid_argument("no month after 999912");
    // month % 12 + 1 wraps December to 1 while the year steps: "202412" formats 20250101 and keeps
    // "202501".
    return formatYmd(d->month == 12 ? d->year + 1 : d->year, d->month % 12 + 1, 1).substr(0, 6);
}

int fnLastDay(int year, int month) { return solarMonthDays(year, month); }

bool fbLeapYear(int year) { return isSolarLeapYear(year); }

std::string fsWeekday(std::string_view yyyymmdd, std::string_view which) {
    const auto d = parseYmd(yyyymmdd);
    if (!d || (which != "1" && which != "2")) return {};
    const int dow = solarWeekday(d->year, d->month, d->day);  // 1 Sunday ... 7 Saturday
    // Days back to the week's Monday: Sunday (1) gives 6, Monday (2) gives 0 and Saturday (7)
    // gives 5. For 20240107, a Sunday, the Monday is 20240101 and the Sunday is 20240107.
    const int sinceMonday = (dow + 5) % 7;
    const long monday = solarDayNumber(d->year, d->month, d->day) - sinceMonday;
    const long target = which == "1" ? monday : monday + 6;
    // A week reaching past 9999-12-31 gives an empty text rather than the exception fsDateToStr
    // would throw.
    if (target < 1 || target > kLastDayNumber) return {};
    return fsDateToStr(target);
}

int fiDayOfWeek(std::string_view yyyymmdd) {
    const SolarDate d = requireYmd(yyyymmdd);
    return solarWeekday(d.year, d.month, d.day);
}

bool isYmd(std::string_view text) { return parseYmd(text).has_value(); }

}  // namespace pomini::core

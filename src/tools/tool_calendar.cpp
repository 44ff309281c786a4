// pomini-tool lunar | special | holidays: the calendar rules on the command line.
#include <ostream>
#include <stdexcept>

#include "core/holidays.h"
#include "core/lunar.h"
#include "tool_common.h"
#include "tool_options.h"

namespace pomini::tool {

namespace {

// Parses with parseOptions(args, 0, {}) and requires exactly one positional value; none or several
// throw the command's usage text.
std::string singleArg(const Args& args, const char* usage) {
    const Options o = parseOptions(args, 0, {});
    if (o.positional.size() != 1) throw usageError(usage);
    return o.positional[0];
}

// Text that parseYmd cannot read becomes a UsageError that quotes it.
core::SolarDate dateArg(const std::string& text) {
    const auto date = core::parseYmd(text);
    if (!date) throw UsageError("'" + text + "' is not a date YYYYMMDD");
    return *date;
}

// Gives "first-last" in YYYYMMDD form from the lunar table bounds, quoted in the out-of-range
// error.
std::string tableRange() {
    const auto first = core::firstLunarTableDate();
    const auto last = core::lastLunarTableDate();
    return core::formatYmd(first.year, first.month, first.day) + "-" +
           core::formatYmd(last.year, last.month, last.day);
}

[[noreturn]] void outsideTable(const std::string& text) {
    throw UsageError(text + " is outside the lunar table (" + tableRange() + ")");
}

}  // namespace

int runLunar(const Args& args, std::istream&, std::ostream& out) {
    const std::string text = singleArg(args, usage::kLunar);
    const auto date = dateArg(text);
    const auto lunar = core::solarToLunar(date.year, date.month, date.day);
    if (!lunar) outsideTable(text);
    // Prints the lunar date followed by 1 for a leap month or 0 otherwise, such as "YYYYMMDD 0".
    out << core::formatYmd(lunar->year, lunar->month, lunar->day) << ' '
        << (lunar->isLeap ? '1' : '0') << '\n';
    return 0;
}

int runSpecial(const Args& args, std::istream&, std::ostream& out) {
    const std::string text = singleArg(args, usage::kSpecial);
    const auto date = dateArg(text);
    const auto info = core::specialDay(date.year, date.month, date.day);
    if (!info) outsideTable(text);
    // Tab-separated: weekday, lunar date, day name, then 1 or 0 for holiday.
    out << info->weekDay << '\t'
        << core::formatYmd(info->lunarYear, info->lunarMonth, info->lunarDay) << '\t' << info->name
        << '\t' << (info->holiday ? '1' : '0') << '\n';
    return 0;
}

int runHolidays(const Args& args, std::istream&, std::ostream& out) {
    const std::string text = singleArg(args, usage::kHolidays);
    // Exactly four digits are required before stoi, so stoi never sees a sign, spaces, or letters.
    const bool fourDigits =
        text.size() == 4 && text.find_first_not_of("0123456789") == std::string::npos;
    if (!fourDigits) throw UsageError("'" + text + "' is not a year YYYY");
    const int year = std::stoi(text);
    if (year < core::kHolidayFirstYear || year > core::kHolidayLastYear) {
        throw UsageError("year " + text + " is outside " + std::to_string(core::kHolidayFirstYear) +
                         "-" + std::to_string(core::kHolidayLastYear));
    }
    // One line per month, as bdyyyymm and flags separated by a space.
    for (const auto& month : core::generateHolidayYear(year)) {
        out << month.bdyyyymm << ' ' << month.flags << '\n';
    }
    return 0;
}

}  // namespace pomini::tool

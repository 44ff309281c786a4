#pragma once
// Day type of a work date, the site's start time and band table of that day type, and
// the credited working minutes of one arrival and departure.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pomini::core {

// One database row by column name, as the client receives it: numbers or texts.
class ColumnRow {
public:
    void setNumber(std::string column, double value);
    void setText(std::string column, std::string value);
    bool has(std::string_view column) const;
    // The value as text ("" when missing; numbers in their shortest decimal form).
    std::string text(std::string_view column) const;
    // The value as a number: missing or blank is 0; numeric text must be a plain decimal
    // number. Throws std::invalid_argument naming the column otherwise.
    double number(std::string_view column) const;

private:
    struct Value {
        bool isNumber = false;
        double number = 0;
        std::string text;
    };
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    std::unordered_map<std::string, Value, Hash, std::equal_to<>> m_values;
};

enum class DayType { Weekday, Saturday, Holiday };

// "weekday", "saturday", "holiday".
std::string dayTypeName(DayType type);
// The settings table of the day type: `plsitetime`, `plsitetime2`, `plsitetime3`.
std::string settingsTable(DayType type);

// Day type of a work date ("yyyymmdd") from the month's `plday` row (nullptr when the
// month has none): a day marked "1" is a holiday; otherwise Saturday or weekday by the
// day of the week, so an unmarked Sunday counts as a weekday. Without a row, Sunday is a
// holiday, Saturday a Saturday and every other day a weekday. Throws
// std::invalid_argument for a text that is not a date.
DayType fiDayType(std::string_view workDate, const ColumnRow* plday);

// Clock time text: hour and minute each rendered as a decimal number and left-padded
// with "0" to two characters (8 and 0 give "0800").
std::string fsClockText(double hour, double minute);

// Start time of the day type's settings row (`inhour1`, `inmin1`); "0900" without a row.
std::string fsPlTimeStart(const ColumnRow* settings);

inline constexpr int kBandCount = 30;
inline constexpr int kWorkKinds = 3;

// Band table of one work date. Points in time are "YYYYMMDDHHNN" texts; their ordinal
// comparison orders them in time. A clock "0000" means not set.
struct BandTable {
    std::array<std::string, kWorkKinds> startClock;  // starts 1-3 (kinds 1-3)
    std::array<std::string, kWorkKinds> start;       // work date + start clock
    std::array<std::string, kBandCount> endClock;
    std::array<std::string, kBandCount> end;  // work date or next date + end clock
    std::array<int, kBandCount> minutes{};    // `intertime`N
    std::array<std::array<double, kBandCount>, kWorkKinds> units{};  // `wrgong` columns
};

// Builds the band table of the work date from the settings row (nullptr: no row, every
// clock "0000", no minutes or units). Throws std::invalid_argument for a bad date, a
// column that is not a number, or band minutes (`intertime`N) beyond one million.
BandTable buildBandTable(std::string_view workDate, const ColumnRow* settings);

// "YYYY-MM-DD HH:MM:SS" (seconds optional) as the point "YYYYMMDDHHNN"; seconds are
// dropped. Throws std::invalid_argument for a text that is not a real date and time.
std::string fsTimePoint(std::string_view dateTime);

// Credited minutes of one arrival and departure (points; empty = absent): the sum of the
// minutes of every band, skipping bands ending "0000", that the worker was present over
// entirely (band start B = start 1 for band 1, else the previous band's end; credited
// when B <= end, arrival <= B and departure >= end). 0 when either time is absent or
// start 1 is "0000".
int pWorkMinSave(const BandTable& table, std::string_view arrival, std::string_view departure);

}  // namespace pomini::core

/*
 * Reads a site's day settings into a band table and credits working minutes from it. ColumnRow
 * keeps each column as a number or a text in a map searchable by string_view, converting on read;
 * fiDayType and settingsTable choose which settings row applies. buildBandTable turns the start
 * clocks and the 30 band ends into "YYYYMMDDHHNN" points. fsTimePoint gives stored arrival and
 * departure times that same form, and pWorkMinSave compares these equal-length texts, whose text
 * order is time order.
 */
#include "core/worktime.h"

#include <cmath>
#include <stdexcept>

#include "core/dates.h"
#include "core/numbers.h"
#include "core/text.h"
#include "core/workunits.h"

namespace pomini::core {

void ColumnRow::setNumber(std::string column, double value) {
    // Replaces any earlier value of the column, number or text.
    m_values[std::move(column)] = Value{true, value, {}};
}

void ColumnRow::setText(std::string column, std::string value) {
    m_values[std::move(column)] = Value{false, 0, std::move(value)};
}

bool ColumnRow::has(std::string_view column) const {
    return m_values.find(column) != m_values.end();
}

std::string ColumnRow::text(std::string_view column) const {
    const auto it = m_values.find(column);
    if (it == m_values.end()) return {};
    // Numbers are written at 15 significant digits, so 0.1 + 0.2 stored as a number reads as
    // "0.3".
    return it->second.isNumber ? fsFloattostr(it->second.number) : it->second.text;
}

double ColumnRow::number(std::string_view column) const {
    const auto it = m_values.find(column);
    if (it == m_values.end()) return 0;
    if (it->second.isNumber) return it->second.number;
    try {
        // Text goes through the strict reader with blank as 0; a failure is rethrown with the
        // column name.
        return strictNumber(it->second.text);
    } catch (const std::invalid_argument&) {
        throw std::invalid_argument("column " + std::string(column) + ": '" + it->second.text +
                                    "' is not a number");
    }
}

std::string dayTypeName(DayType type) {
    switch (type) {
        case DayType::Saturday:
            return "saturday";
        case DayType::Holiday:
            return "holiday";
        default:
            return "weekday";
    }
}

std::string settingsTable(DayType type) {
    switch (type) {
        case DayType::Saturday:
            return "plsitetime2";
        case DayType::Holiday:
            return "plsitetime3";
        default:
            return "plsitetime";
    }
}

DayType fiDayType(std::string_view workDate, const ColumnRow* plday) {
    const int dow = fiDayOfWeek(workDate);
    if (plday) {
        // Characters 7-8 are the day of the month: "20240315" reads the column bdd15.
        const int day = std::stoi(std::string(workDate.substr(6, 2)));
        // Trimmed first, so " 1" also marks a holiday; with a row, Sunday is not a holiday by
        // itself.
        if (trimmed(plday->text("bdd" + std::to_string(day))) == "1") return DayType::Holiday;
        return dow == 7 ? DayType::Saturday : DayType::Weekday;
    }
    if (dow == 1) return DayType::Holiday;
    return dow == 7 ? DayType::Saturday : DayType::Weekday;
}

std::string fsClockText(double hour, double minute) {
    // The usual case, whole hours and minutes below 100, without the general number text.
    if (hour >= 0 && hour < 100 && minute >= 0 && minute < 100 && hour == std::trunc(hour) &&
        minute == std::trunc(minute)) {
        const int h = static_cast<int>(hour), m = static_cast<int>(minute);
        return {static_cast<char>('0' + h / 10), static_cast<char>('0' + h % 10),
                static_cast<char>('0' + m / 10), static_cast<char>('0' + m % 10)};
    }
    return fsPadL(fsFloattostr(hour), 2, "0") + fsPadL(fsFloattostr(minute), 2, "0");
}

std::string fsPlTimeStart(const ColumnRow* settings) {
    if (!settings) return "0900";
    return fsClockText(settings->number("inhour1"), settings->number("inmin1"));
}

namespace {

// Far beyond any day's band, and small enough that all the bands together fit an int.
constexpr double kMaxBandMinutes = 1e6;
// 1e6 minutes times 30 bands is 3e7, so pWorkMinSave's total cannot overflow an int.
static_assert(kMaxBandMinutes * kBandCount < 2147483647.0);

// Column names of the starts and bands, built once.
struct BandColumns {
    std::array<std::string, kWorkKinds> inhour, inmin;
    std::array<std::string, kBandCount> outhour, outmin, intertime;
    std::array<std::array<std::string, kBandCount>, kWorkKinds> wrgong;
};

const BandColumns& bandColumns() {
    // Built on first use and shared by every later call.
    static const BandColumns columns = [] {
        BandColumns c;
        for (int k = 0; k < kWorkKinds; ++k) {
            c.inhour[k] = "inhour" + std::to_string(k + 1);
            c.inmin[k] = "inmin" + std::to_string(k + 1);
        }
        for (int j = 0; j < kBandCount; ++j) {
            const std::string n = std::to_string(j + 1);
            c.outhour[j] = "outhour" + n;
            c.outmin[j] = "outmin" + n;
            c.intertime[j] = "intertime" + n;
            for (int k = 0; k < kWorkKinds; ++k) c.wrgong[k][j] = wrgongColumn(k + 1, j + 1);
        }
        return c;
    }();
    return columns;
}

}  // namespace

BandTable buildBandTable(std::string_view workDate, const ColumnRow* settings) {
    if (!isYmd(workDate)) {
        throw std::invalid_argument("'" + std::string(workDate) + "' is not a date (yyyymmdd)");
    }
    const std::string date(workDate);
    BandTable t;
    if (!settings) {
        // Without a row every clock is "0000" and minutes and units stay 0, so pWorkMinSave
        // credits nothing.
        t.startClock.fill("0000");
        t.start.fill(date + "0000");
        t.endClock.fill("0000");
        t.end.fill(date + "0000");
        return t;
    }
    const BandColumns& c = bandColumns();
    const std::string nextDate = fsNextDay(date);
    const std::string nextday = settings->text("nextday");
    for (int k = 0; k < kWorkKinds; ++k) {
        t.startClock[k] = fsClockText(settings->number(c.inhour[k]), settings->number(c.inmin[k]));
        t.start[k] = date + t.startClock[k];
    }
    for (int j = 0; j < kBandCount; ++j) {
        t.endClock[j] = fsClockText(settings->number(c.outhour[j]), settings->number(c.outmin[j]));
        // Character j of nextday set to '1' moves the end of band j+1 to the next date: "0001"
        // puts band 4's end on the following day; a shorter text leaves later bands on the work
        // date.
        const bool next = j < static_cast<int>(nextday.size()) && nextday[j] == '1';
        t.end[j] = (next ? nextDate : date) + t.endClock[j];
        const double minutes = settings->number(c.intertime[j]);
        // Written negated so that NaN, which fails every comparison, is rejected too.
        if (!(std::fabs(minutes) <= kMaxBandMinutes)) {
            throw std::invalid_argument("column " + c.intertime[j] + ": out of range");
        }
        // Rounded half away from zero: 30.5 minutes count as 31.
        t.minutes[j] = static_cast<int>(std::lround(minutes));
        for (int k = 0; k < kWorkKinds; ++k) t.units[k][j] = settings->number(c.wrgong[k][j]);
    }
    return t;
}

std::string fsTimePoint(std::string_view dateTime) {
    const auto bad = [&] {
        return std::invalid_argument("'" + std::string(dateTime) +
                                     "' is not a date and time (YYYY-MM-DD HH:MM:SS)");
    };
    const std::string_view t = dateTime;
    if (t.size() != 16 && t.size() != 19) throw bad();
    const auto digitsAt = [&](std::size_t pos, std::size_t len) {
        for (std::size_t i = pos; i < pos + len; ++i) {
            if (t[i] < '0' || t[i] > '9') return false;
        }
        return true;
    };
    // The shape is checked before any digit arithmetic, so each character read below is a digit;
    // month and day ranges are left to isYmd.
    const bool shape = digitsAt(0, 4) && t[4] == '-' && digitsAt(5, 2) && t[7] == '-' &&
                       digitsAt(8, 2) && t[10] == ' ' && digitsAt(11, 2) && t[13] == ':' &&
                       digitsAt(14, 2) && (t.size() == 16 || (t[16] == ':' && digitsAt(17, 2)));
    if (!shape) throw bad();
    const std::string date =
        std::string(t.substr(0, 4)) + std::string(t.substr(5, 2)) + std::string(t.substr(8, 2));
    const int hour = (t[11] - '0') * 10 + (t[12] - '0');
    const int minute = (t[14] - '0') * 10 + (t[15] - '0');
    const int second = t.size() == 19 ? (t[17] - '0') * 10 + (t[18] - '0') : 0;
    if (!isYmd(date) || hour > 23 || minute > 59 || second > 59) throw bad();
    // Seconds are dropped: "2024-03-15 08:59:59" gives "202403150859".
    return date + std::string(t.substr(11, 2)) + std::string(t.substr(14, 2));
}

int pWorkMinSave(const BandTable& table, std::string_view arrival, std::string_view departure) {
    if (arrival.empty() || departure.empty()) return 0;
    if (table.startClock[0] == "0000") return 0;
    int total = 0;
    for (int j = 0; j < kBandCount; ++j) {
        // A skipped band's end still starts the next band, since b reads end[j-1] whatever its
        // clock.
        if (table.endClock[j] == "0000") continue;
        const std::string_view b = j == 0 ? table.start[0] : table.end[j - 1];
        const std::string_view e = table.end[j];
        // Only whole bands count: with start 0800, band 1 ending 1000 with 120 minutes and band 2
        // ending 1200 with 120, arrival 0810 and departure 1300 credit band 2 only, 120 minutes. b
        // <= e drops a band that ends before it starts.
        if (b <= e && arrival <= b && departure >= e) total += table.minutes[j];
    }
    return total;
}

}  // namespace pomini::core

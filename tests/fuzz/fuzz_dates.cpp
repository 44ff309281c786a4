// Date texts: reading, formatting back, the following day and month, weeks.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "core/dates.h"
#include "core/worktime.h"
#include "fuzz_check.h"

using namespace pomini::core;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // foStrToDate gives a day number or kNoDate; input bytes after the first eight may follow a
    // readable date.
    const long day = foStrToDate(text);
    if (day != kNoDate) {
        // A date read formats back to its own first eight digits.
        FUZZ_CHECK(fsDateToStr(day) == text.substr(0, 8));
        // Once the text reads as a date, fdStrToDate must ignore its fallback text and return the
        // same day.
        FUZZ_CHECK(fdStrToDate(text, "20240101") == day);
    }
    if (isYmd(text)) {
        // Every text isYmd accepts must also read as a date.
        FUZZ_CHECK(day != kNoDate);
        const int dow = fiDayOfWeek(text);
        FUZZ_CHECK(dow >= 1 && dow <= 7);
        // fsNextDay may throw only on 99991231; otherwise the result is one day number later and
        // sorts after the input.
        try {
            const std::string next = fsNextDay(text);
            FUZZ_CHECK(isYmd(next) && next > text && foStrToDate(next) == day + 1);
        } catch (const std::invalid_argument&) {
            FUZZ_CHECK(text == "99991231");
        }
        // fiDayOfWeek numbers Sunday 1 and Monday 2, so "1" must give a Monday at or before the
        // date and "2" a Sunday at or after; an empty result is allowed.
        const std::string monday = fsWeekday(text, "1");
        const std::string sunday = fsWeekday(text, "2");
        if (!monday.empty()) FUZZ_CHECK(monday <= text && fiDayOfWeek(monday) == 2);
        if (!sunday.empty()) FUZZ_CHECK(sunday >= text && fiDayOfWeek(sunday) == 1);
        // The last byte read as signed, times 997, gives a shift from -127616 to 126619 days; byte
        // 0xFF gives -997.
        const int shift = size > 0 ? static_cast<int8_t>(data[size - 1]) * 997 : 0;
        try {
            const std::string moved =
                fsComputeDate(std::stoi(text.substr(0, 4)), std::stoi(text.substr(4, 2)),
                              std::stoi(text.substr(6, 2)), shift);
            FUZZ_CHECK(foStrToDate(moved) == day + shift);
        } catch (const std::invalid_argument&) {
            // A refusal is allowed only when the shifted day falls outside 1 to 3652059.
            FUZZ_CHECK(day + shift < 1 || day + shift > 3652059);
        }
    } else {
        // Any text isYmd rejects must make fsNextDay throw.
        try {
            fsNextDay(text);
            FUZZ_CHECK(false);
        } catch (const std::invalid_argument&) {
        }
    }
    try {
        const std::string next = fsNextMonth(text);
        // An accepted month gives six characters that sort after the input and whose day 01 is a
        // valid date.
        FUZZ_CHECK(next.size() == 6 && next > text && isYmd(next + "01"));
    } catch (const std::invalid_argument&) {
    }
    try {
        const std::string point = fsTimePoint(text);
        FUZZ_CHECK(point.size() == 12 && isYmd(point.substr(0, 8)));
    } catch (const std::invalid_argument&) {
    }
    return 0;
}

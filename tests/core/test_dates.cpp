/*
 * Tests the date helpers on yyyymmdd strings. foStrToDate parses a date or gives kNoDate,
 * fsDateToStr formats it back, and fdStrToDate substitutes a fallback date for empty or invalid
 * text. fsNextDay, fsNextMonth, fsComputeDate, fnLastDay and fbLeapYear do calendar arithmetic,
 * throwing std::invalid_argument for impossible input or a result past 9999. fsWeekday finds a
 * date's Monday or Sunday.
 */
#include <gtest/gtest.h>

#include "core/dates.h"

using namespace pomini::core;

TEST(Dates, StrToDateAcceptsOnlyRealDates) {
    struct Case {
        const char* text;
        bool valid;
    };
    // The Gregorian leap rules are checked both ways: 1900 is refused and 2000 accepted.
    // Characters after the eighth are ignored, so "20230101123" parses and formats back as
    // "20230101". A seven-character string or one with hyphens is refused.
    const Case cases[] = {
        {"20230229", false},   {"20240229", true},    {"19000229", false}, {"20000229", true},
        {"20231301", false},   {"20230100", false},   {"20230431", false}, {"2023011", false},
        {"2023-01-01", false}, {"20230101123", true}, {"", false},         {"00000101", false},
        {"99991231", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(foStrToDate(c.text) != kNoDate, c.valid) << c.text;
    }
    EXPECT_EQ(fsDateToStr(foStrToDate("20240229")), "20240229");
    EXPECT_EQ(fsDateToStr(foStrToDate("20230101123")), "20230101");
}

TEST(Dates, StrToDateFallsBackToSessionDate) {
    EXPECT_EQ(fsDateToStr(fdStrToDate("", "20240315")), "20240315");
    EXPECT_EQ(fsDateToStr(fdStrToDate("20230229", "20240315")), "20240315");
    EXPECT_EQ(fsDateToStr(fdStrToDate("20230228", "20240315")), "20230228");
}

TEST(Dates, NextDayMonthAndArithmetic) {
    const std::pair<const char*, const char*> nextDays[] = {
        {"20231231", "20240101"}, {"20240131", "20240201"}, {"20240228", "20240229"},
        {"20240229", "20240301"}, {"20230228", "20230301"}, {"20240615", "20240616"},
    };
    for (const auto& [from, to] : nextDays) EXPECT_EQ(fsNextDay(from), to) << from;
    EXPECT_EQ(fsNextMonth("202312"), "202401");
    EXPECT_EQ(fsNextMonth("202401"), "202402");
    // fsComputeDate adds a signed day count. 1 March 2024 minus one gives the leap day, and 25
    // December 2023 plus ten crosses the year to 20240104.
    EXPECT_EQ(fsComputeDate(2024, 3, 1, -1), "20240229");
    EXPECT_EQ(fsComputeDate(2023, 12, 25, 10), "20240104");
    EXPECT_EQ(fnLastDay(2024, 2), 29);
    EXPECT_EQ(fnLastDay(2100, 2), 28);
    EXPECT_TRUE(fbLeapYear(2000));
    EXPECT_FALSE(fbLeapYear(1900));
    EXPECT_THROW(fsNextDay("20230230"), std::invalid_argument);
    EXPECT_THROW(fsNextMonth("202313"), std::invalid_argument);
    // The last month has no next one; it used to give "100000".
    EXPECT_EQ(fsNextMonth("999911"), "999912");
    EXPECT_THROW(fsNextMonth("999912"), std::invalid_argument);
    EXPECT_THROW(fsNextDay("99991231"), std::invalid_argument);
}

TEST(Dates, WeekRunsMondayToSunday) {
    struct Case {
        const char* date;
        const char* which;
        const char* expected;
    };
    // Selector "1" asks for the Monday and "2" for the Sunday of a Monday-to-Sunday week. Any
    // other selector, or a date that is not eight characters, gives an empty string.
    const Case cases[] = {
        {"20240310", "1", "20240304"},  // Sunday: the Monday six days before
        {"20240310", "2", "20240310"},  // Sunday: itself
        {"20240304", "1", "20240304"}, {"20240304", "2", "20240310"}, {"20240101", "1", "20240101"},
        {"20231231", "1", "20231225"}, {"20240301", "1", "20240226"}, {"20240310", "3", ""},
        {"2024031", "1", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(fsWeekday(c.date, c.which), c.expected) << c.date;
    // fiDayOfWeek numbers the days from 1 for Sunday to 7 for Saturday.
    EXPECT_EQ(fiDayOfWeek("20240310"), 1);
    EXPECT_EQ(fiDayOfWeek("20240309"), 7);
}

/*
 * Tests the numeric helpers. fdPointCut truncates toward zero after rounding to 15 significant
 * digits, and fdDoubleCut cuts an amount down to a multiple of a unit. fdStrToFloat picks a number
 * out of text mixed with symbols, while strictNumber accepts only a complete number. The fs*
 * functions format numbers for display. Results beyond the double range throw std::domain_error,
 * and unreadable text throws std::invalid_argument.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/numbers.h"

using namespace pomini::core;

TEST(Numbers, PointCutTruncatesTheFifteenDigitForm) {
    struct Case {
        double x;
        double expected;
    };
    // Truncation works on the 15-digit form. 29.999999999999996 first becomes 30, and 0.1*3*100
    // gives 30 rather than 29, while 1359.9 still drops to 1359. Negatives move toward zero, so
    // -12.7 gives -12.
    const Case cases[] = {
        {-2.7, -2},
        {0.0004, 0},
        {0.0009, 0},
        {-0.0004, 0},
        {29.999999999999996, 30},  // float noise a hair below a whole number
        {0.1 * 3 * 100, 30},
        {-12.7, -12},
        {-29.999999999999996, -30},
        {1359.9, 1359},
        {135.9, 135},
        {999999999999999.0, 999999999999999.0},
        {123456.99999, 123456},
        {0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(fdPointCut(c.x), c.expected) << c.x;
    // A negative value that cuts to zero comes back as +0, not -0.
    EXPECT_FALSE(std::signbit(fdPointCut(-0.5)));
    EXPECT_THROW(fdPointCut(std::numeric_limits<double>::infinity()), std::domain_error);
}

// The largest doubles round up past the double range in their 15-digit form; that used to
// come back as infinity.
TEST(Numbers, CutsOfTheLargestDoublesAreRefusedNotInfinite) {
    for (const double x : {std::numeric_limits<double>::max(), -1.7976931348623157e308}) {
        EXPECT_THROW(fdPointCut(x), std::domain_error) << x;
        EXPECT_THROW(round15(x), std::domain_error) << x;
    }
    // Within range divided by the unit, beyond it once multiplied back.
    EXPECT_THROW(fdDoubleCut(1.7976931348623155e308, 10), std::domain_error);
    EXPECT_EQ(fdPointCut(1.79769313486231e308), 1.79769313486231e308);
    EXPECT_EQ(round15(-1.79769313486231e308), -1.79769313486231e308);
}

TEST(Numbers, AmountCutToTheMembersUnit) {
    // Cuts also move toward zero at the unit: 262599 with unit 100 gives 262500, and -127 with
    // unit 10 gives -120. 1.1*3*1000 lands a hair off 3300, and the 15-digit form still yields
    // 3300.
    EXPECT_EQ(fdDoubleCut(262509, 10), 262500);
    EXPECT_EQ(fdDoubleCut(262599, 100), 262500);
    EXPECT_EQ(fdDoubleCut(262999, 1000), 262000);
    EXPECT_EQ(fdDoubleCut(-127, 10), -120);
    EXPECT_EQ(fdDoubleCut(1.1 * 3 * 1000, 10), 3300);
}

TEST(Numbers, LenientReaderDropsSignsAndLetters) {
    struct Case {
        const char* text;
        double expected;
    };
    // Letters, commas, spaces and brackets are dropped, so "1,234.5원" reads as 1234.5 and " 1 000
    // " as 1000, and blank text is 0. Text with no digits, a sign after a digit or a second point
    // throws.
    const Case cases[] = {
        {"1,234.5원", 1234.5},
        {"", 0},
        {"   ", 0},
        {"#1,000", 1000},
        {"[12]", 12},
        {"-3.5", -3.5},
        {"+7", 7},
        {" 1 000 ", 1000},
        {"ver 2.5", 2.5},
        {"1234567890123456789012345", 1234567890123456789012.0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(fdStrToFloat(c.text), c.expected) << c.text;
    for (const char* bad : {"abc", "1-2", "1.2.3", "-", "."}) {
        EXPECT_THROW(fdStrToFloat(bad), std::invalid_argument) << bad;
    }
}

TEST(Numbers, StrictReader) {
    // strictNumber trims spaces and accepts exponent forms. It refuses trailing letters, thousands
    // separators, hexadecimal, an exponent with no digits, overflow and nan. Empty text is 0
    // unless the second argument is false.
    EXPECT_EQ(strictNumber(" 12.5 "), 12.5);
    EXPECT_EQ(strictNumber("1e3"), 1000);
    EXPECT_EQ(strictNumber(""), 0);
    for (const char* bad : {"12abc", "1,000", "0x10", "1e", "1e999", "nan"}) {
        EXPECT_THROW(strictNumber(bad), std::invalid_argument) << bad;
    }
    EXPECT_THROW(strictNumber("", false), std::invalid_argument);
}

TEST(Numbers, DisplayForms) {
    // fsFloattostr hides binary noise, so 0.1+0.2 prints "0.3". fsNumbersep rounds to two decimals
    // with commas and gives "" for zero, so 999.999 becomes "1,000". fsStrToComma gives "0" for
    // empty text. fsKumkDisp right-aligns to a width without cutting a longer result. fsKumkEnter
    // strips the separator and spaces, giving "0" when nothing is left.
    EXPECT_EQ(fsFloattostr(0.1 + 0.2), "0.3");
    EXPECT_EQ(fsFloattostr(0.7 + 0.2 + 0.1), "1");
    EXPECT_EQ(fsFloattostr(-12.5), "-12.5");
    EXPECT_EQ(fsFloattostr(200000), "200000");
    EXPECT_EQ(fsFloattostr(0), "0");
    EXPECT_EQ(fsNumbersep(0), "");
    EXPECT_EQ(fsNumbersep(1234567.891), "1,234,567.89");
    EXPECT_EQ(fsNumbersep(-1234.5), "-1,234.5");
    EXPECT_EQ(fsNumbersep(999.999), "1,000");
    EXPECT_EQ(fsStrToComma(""), "0");
    EXPECT_EQ(fsStrToComma("1234567890.125"), "1,234,567,890.13");
    EXPECT_EQ(fsKumkDisp("1234567", 12), "   1,234,567");
    EXPECT_EQ(fsKumkDisp("1234567", 3), "1,234,567");
    EXPECT_EQ(fsKumkDisp(" ", 12), "0");
    EXPECT_EQ(fsKumkDisp2(150000, 3), "150,000");
    EXPECT_EQ(fsKumkDisp2(5, 3), "  5");
    EXPECT_EQ(fsKumkEnter(" 1,234,567 ", ","), "1234567");
    EXPECT_EQ(fsKumkEnter(",,", ","), "0");
    EXPECT_TRUE(fbNumberCheck("0123"));
    EXPECT_FALSE(fbNumberCheck(""));
    EXPECT_FALSE(fbNumberCheck("12 3"));
    EXPECT_FALSE(fbNumberCheck("-1"));
}

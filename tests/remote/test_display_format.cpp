/*
 * Checks the free formatting functions behind grid columns. formatNumber applies picture formats
 * to decimal text, and applyDisplayMask lays text over a mask. formatDateTime renders date
 * pictures in which nn means minutes, and compareDecimal orders decimal strings exactly. Each test
 * runs a table of cases and names the failing input.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include "remote/display_format.h"

using namespace pomini::remote;

TEST(DisplayFormat, NumbersInPictureFormats) {
    struct Case {
        const char* value;
        const char* format;
        const char* shown;
    };
    // Rounding goes half away from zero: 2.5 shows 3, -2.5 shows -3, and -0.4 shows 0 with no
    // sign. Places marked with # drop trailing fraction zeros, so 9.9996 becomes 10 and 000012.500
    // becomes 12.5, while places marked with 0 keep them, as in 1,234.50.
    const Case cases[] = {
        {"1234567", "###,###,###,##0", "1,234,567"},
        {"0", "###,###,###,##0", "0"},
        {"-1234567", "###,###,###,##0", "-1,234,567"},
        {"999", "###,###,###,##0", "999"},
        {"1000", "###,###,###,##0", "1,000"},
        {"123456789012", "###,###,###,##0", "123,456,789,012"},
        // Digits beyond what a double holds stay exact.
        {"12345678901234567890", "###,###,###,##0", "12,345,678,901,234,567,890"},
        {"1234.5", "###,###,###,##0", "1,235"},
        {"-0.4", "###,###,###,##0", "0"},
        {"2.5", "###,###,###,##0", "3"},
        {"-2.5", "###,###,###,##0", "-3"},
        {"1.5", "##0.###", "1.5"},
        {"2", "##0.###", "2"},
        {"0.0004", "##0.###", "0"},
        {"0.0005", "##0.###", "0.001"},
        {"12.3456", "##0.###", "12.346"},
        {"1234.5", "##0.###", "1234.5"},
        {"9.9996", "##0.###", "10"},
        {"000012.500", "##0.###", "12.5"},
        {"1234.5", "#,##0.00", "1,234.50"},
        {"1234", "#,##0원", "1,234원"},
        {"-5", "#,##0;(#,##0)", "(5)"},
        {"0", "#,##0;(#,##0);-", "-"},
        {"abc", "#,##0", "abc"},
        {"", "#,##0", ""},
    };
    // A second section after a semicolon is used for negatives without the minus, as in (5), and a
    // third for zero. Text that is no number passes through unchanged.
    for (const Case& c : cases)
        EXPECT_EQ(formatNumber(QString::fromUtf8(c.value), QString::fromUtf8(c.format)),
                  QString::fromUtf8(c.shown))
            << c.value << " in " << c.format;
}

TEST(DisplayFormat, MasksOverText) {
    struct Case {
        const char* text;
        const char* mask;
        const char* shown;
    };
    // A 9 takes a digit and a * hides one. A mask literal is put in where the text lacks it, and
    // the rest of the mask is left off once the text runs out, as "2024" shows. The ";0;_"
    // sections do not change the output here.
    const Case cases[] = {
        // Stored with its dash: the dash is taken along, the last six hidden.
        {"901010-1234567", "999999-9******", "901010-1******"},
        // Stored without the dash: the dash is put in.
        {"9010101234567", "999999-9******", "901010-1******"},
        {"20240229", "9999-99-99", "2024-02-29"},
        {"2024-02-29", "9999-99-99", "2024-02-29"},
        {"20240229", "9999-99-99;0;_", "2024-02-29"},
        // Short text shows what there is.
        {"2024", "9999-99-99", "2024"},
        {"901010-1", "999999-9******", "901010-1"},
        {"", "999999-9******", ""},
        {"010", "9999", "010"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(applyDisplayMask(QString::fromUtf8(c.text), QString::fromUtf8(c.mask)),
                  QString::fromUtf8(c.shown))
            << c.text << " in " << c.mask;
}

TEST(DisplayFormat, DateTimePictures) {
    const QDateTime t(QDate(2024, 12, 31), QTime(23, 5, 9), QTimeZone::utc());
    struct Case {
        const char* format;
        const char* shown;
    };
    // mm right after hh means minutes, as nn does, and yy gives two digits of the year. An empty
    // picture gives the full date and time.
    const Case cases[] = {
        {"yyyy-mm-dd", "2024-12-31"},
        {"yyyymmdd", "20241231"},
        {"hh:nn:ss", "23:05:09"},
        {"hh:mm", "23:05"},
        {"yyyy-mm-dd hh:nn", "2024-12-31 23:05"},
        {"yy/m/d", "24/12/31"},
        {"", "2024-12-31 23:05:09"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatDateTime(t, QString::fromUtf8(c.format)), QString::fromUtf8(c.shown))
            << c.format;
    // An invalid QDateTime gives empty text whatever the picture.
    EXPECT_EQ(formatDateTime(QDateTime(), "yyyy"), "");
}

TEST(DisplayFormat, DecimalComparisonIsExact) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    // Values compare as numbers, not text: 2 is below 10, -2 is above -10, and 0.1 is above 0.09.
    // Leading zeros and -0 are ignored, and digits beyond a double's reach still decide. A number
    // sorts before text that is not one.
    const Case cases[] = {
        {"1", "1.0", 0},
        {"-0", "0", 0},
        {"2", "10", -1},
        {"-2", "-10", 1},
        {"0.1", "0.09", 1},
        {"-1", "1", -1},
        {"12345678901234567890.1", "12345678901234567890.01", 1},
        {"007", "7", 0},
        {"1.5", "abc", -1},
    };
    // Each pair is also checked reversed, so the result must flip sign.
    for (const Case& c : cases) {
        EXPECT_EQ(compareDecimal(c.a, c.b), c.order) << c.a << " vs " << c.b;
        EXPECT_EQ(compareDecimal(c.b, c.a), -c.order) << c.b << " vs " << c.a;
    }
}

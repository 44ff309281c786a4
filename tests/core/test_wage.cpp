#include <gtest/gtest.h>

#include "core/wage.h"

using namespace pomini::core;

namespace {

ColumnRow settings(std::initializer_list<std::pair<const char*, const char*>> values) {
    ColumnRow row;
    row.setText("nckumcut", "0");
    for (const auto& [column, value] : values) row.setText(column, value);
    return row;
}

const TaxRow kTax{150000, 6, 55, "10"};
const SuppliedAmounts kNone{};

struct Result {
    double wdkum, wdgab, wdju;
};

Result run(WageRow& row, const char* fields, const char* values, const ColumnRow& nmconf,
           const TaxRow& tax = kTax, const SuppliedAmounts& supplied = kNone) {
    pSumWDay(row, fields, values, supplied, tax, nmconf);
    return {row.at("wdkum"), row.at("wdgab"), row.at("wdju")};
}

}  // namespace

TEST(Wage, AmountAndTaxes) {
    const ColumnRow premium = settings({{"ncwor2rate", "150"}, {"ncwor2tax", "1"}});
    const ColumnRow localToWon = settings({{"ncbogcode2", "1"}});
    struct Case {
        const char* name;
        const ColumnRow& nmconf;
        const char* fields;
        const char* values;
        Result expected;
    };
    const Case cases[] = {
        // 1.75 weighted units; the premium pay is tax-exempt, leaving exactly the free amount.
        {"premium exempt", premium, "wdupr;wdwor1;wdwor2", "150000;1;0.5", {262500, 0, 0}},
        {"basic day", premium, "wdupr;wdwor1", "200000;1", {200000, 1350, 130}},
        // (200370 - 150000) x 6% = 3022.2, less 55% = 1359.99: truncated to 1350.
        {"tax 1359", premium, "wdupr;wdwor1", "200370;1", {200370, 1350, 130}},
        {"local tax to the won", localToWon, "wdupr;wdwor1", "200370;1", {200370, 1350, 135}},
        {"at the free amount", premium, "wdupr;wdwor1", "150000;1", {150000, 0, 0}},
        {"below the free amount", premium, "wdupr;wdwor1", "100000;1", {100000, 0, 0}},
        {"amount cut to 10", premium, "wdupr;wdwor1", "150009;1", {150000, 0, 0}},
        {"negative cut toward zero", premium, "wdupr;wdwor1", "-127;1", {-120, 0, 0}},
        {"names in any case", premium, "WDUPR;WdWor1", "200000;1", {200000, 1350, 130}},
        {"blank value is 0", premium, "wdupr;wdwor1", "200000; ", {0, 0, 0}},
        {"lenient values", premium, "wdupr;wdwor1", "200,000원;1", {200000, 1350, 130}},
    };
    for (const auto& c : cases) {
        WageRow row;
        const Result r = run(row, c.fields, c.values, c.nmconf);
        EXPECT_EQ(r.wdkum, c.expected.wdkum) << c.name;
        EXPECT_EQ(r.wdgab, c.expected.wdgab) << c.name;
        EXPECT_EQ(r.wdju, c.expected.wdju) << c.name;
    }
}

TEST(Wage, UnitsOfTheCut) {
    const std::pair<const char*, double> cases[] = {{"0", 123450}, {"1", 123400}, {"2", 123000}};
    for (const auto& [code, kum] : cases) {
        WageRow row;
        run(row, "wdupr;wdwor1", "123456;1", settings({{"nckumcut", code}}), TaxRow{});
        EXPECT_EQ(row.at("wdkum"), kum) << code;
    }
}

TEST(Wage, PartOfPayAllowanceLowersTheAmountForLaterItems) {
    // Allowance 1: 10% of the amount, taxable, part of the daily pay.
    // Allowance 2: 10% of the (lowered) amount, not taxable, paid on top.
    // Deduction 1: 3% of the amount earned (base 1).
    const ColumnRow nmconf = settings({
        {"ncsd1name", "식대"},
        {"ncsd1gu", "10000"},
        {"ncsd1rate", "10"},
        {"ncsd2name", "교통비"},
        {"ncsd2gu", "11001"},
        {"ncsd2rate", "10"},
        {"ncgj1name", "공제"},
        {"ncgj1gu", "10"},
        {"ncgj1rate", "3"},
        {"ncgj1kum", "1"},
    });
    WageRow row;
    run(row, "wdupr;wdwor1", "200000;1", nmconf);
    EXPECT_EQ(row.at("wdsd1"), 20000);
    EXPECT_EQ(row.at("wdkum"), 180000);
    EXPECT_EQ(row.at("wdsd2"), 18000);
    EXPECT_EQ(row.at("wdgj1"), 5400);
    // Taxable base 180000 + 20000 taxable allowance: the same tax as a 200000 day.
    EXPECT_EQ(row.at("wdgab"), 1350);
}

TEST(Wage, FixedAmountCountsTheWorkedKinds) {
    const ColumnRow nmconf = settings({{"ncwor2rate", "150"},
                                       {"ncsd1name", "현장수당"},
                                       {"ncsd1gu", "01001"},
                                       {"ncsd1upr", "5000"},
                                       {"ncsd1wor", "110"}});
    const std::pair<const char*, double> cases[] = {
        {"100000;1;0", 5000}, {"100000;1;0.5", 10000}, {"100000;0;0.5", 5000}, {"100000;0;0", 0}};
    for (const auto& [values, sd1] : cases) {
        WageRow row;
        run(row, "wdupr;wdwor1;wdwor2", values, nmconf);
        EXPECT_EQ(row.at("wdsd1"), sd1) << values;
    }
}

TEST(Wage, DeductionBasesAndSuppliedAmounts) {
    // Kind 2 at 150% with half of it tax-exempt; allowance 1 taxable, on top of the pay.
    const char* kumCodes[] = {"0", "1", "2", "7"};
    const double expected[] = {
        // base 0: 250000 + 10000 = 260000; base 1: 250000;
        // base 2: 250000 - 75000 exempt (half of the 150000 premium) + 10000 = 185000;
        // other: unchanged (99).
        2600, 2500, 1850, 99};
    for (int i = 0; i < 4; ++i) {
        const ColumnRow nmconf = settings({{"ncwor2rate", "150"},
                                           {"ncwor2tax", "0.5"},
                                           {"ncsd1name", "수당"},
                                           {"ncsd1gu", "00001"},
                                           {"ncsd1upr", "10000"},
                                           {"ncsd1wor", "100"},
                                           {"ncgj1name", "공제"},
                                           {"ncgj1gu", "10"},
                                           {"ncgj1rate", "1"},
                                           {"ncgj1kum", kumCodes[i]}});
        WageRow row;
        row.at("wdgj1") = 99;
        run(row, "wdupr;wdwor1;wdwor2", "100000;1;1", nmconf);
        EXPECT_EQ(row.at("wdkum"), 250000) << kumCodes[i];
        EXPECT_EQ(row.at("wdgj1"), expected[i]) << kumCodes[i];
    }
    const ColumnRow supplied =
        settings({{"ncsd3name", "a"}, {"ncsd3gu", "21001"}, {"ncgj2name", "b"}, {"ncgj2gu", "20"}});
    WageRow row;
    run(row, "wdupr;wdwor1", "100000;1", supplied, kTax, {0, 0, 1234.5, 0, 987, 0});
    EXPECT_EQ(row.at("wdsd3"), 1230);
    EXPECT_EQ(row.at("wdgj2"), 980);
}

// Which items a call recomputes: an item named among the changed columns keeps
// the caller's value, and the others move only when the units, the rate or the
// amount did; the taxes follow every call. A change of one allowance alone once
// recomputed every other allowance and deduction, overwriting stored amounts.
TEST(Wage, OnlyItemsOfChangedUnitsAreRecomputed) {
    const ColumnRow nmconf = settings({{"ncsd1name", "a"},
                                       {"ncsd1gu", "10001"},  // percentage, taxable
                                       {"ncsd1rate", "10"},
                                       {"ncsd2name", "b"},
                                       {"ncsd2gu", "11001"},  // percentage, tax-free
                                       {"ncsd2rate", "10"},
                                       {"ncsd3gu", "11001"},  // no name: switched off
                                       {"ncsd3rate", "10"},
                                       {"ncgj1name", "c"},
                                       {"ncgj1gu", "10"},
                                       {"ncgj1rate", "10"},
                                       {"ncgj1kum", "1"}});
    struct Case {
        const char* fields;
        const char* values;
        double sd1, sd2, sd3, gj1, gab, ju;
    };
    const Case cases[] = {
        {"wdsd1", "777", 777, 0, 0, 55, 1370, 130},                // only the taxes follow
        {"wdupr;wdsd1", "200000;777", 777, 20000, 0, 20000, 1370, 130},
        {"wdupr", "200000", 20000, 20000, 0, 20000, 1890, 180},
        {"wdgj1", "500", 0, 0, 0, 500, 1350, 130},
        {"wdupr;wdgj1", "200000;500", 20000, 20000, 0, 500, 1890, 180},
        {"WDKUM", "1", 20000, 20000, 0, 20000, 1890, 180},          // any letter case
        {"wdsd2", "300", 0, 300, 0, 55, 1350, 130},
        {"wdwor1", "1", 20000, 20000, 0, 20000, 1890, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        WageRow row;
        row.at("wdupr") = 200000;
        row.at("wdwor1") = 1;
        row.at("wdgj1") = 55;
        const Result r = run(row, c.fields, c.values, nmconf);
        EXPECT_EQ(r.wdkum, 200000);  // always recomputed
        EXPECT_EQ(row.at("wdsd1"), c.sd1);
        EXPECT_EQ(row.at("wdsd2"), c.sd2);
        EXPECT_EQ(row.at("wdsd3"), c.sd3);
        EXPECT_EQ(row.at("wdgj1"), c.gj1);
        EXPECT_EQ(r.wdgab, c.gab);
        EXPECT_EQ(r.wdju, c.ju);
    }
}

TEST(Wage, ErrorsReachTheCaller) {
    const ColumnRow plain = settings({});
    WageRow row;
    EXPECT_THROW(run(row, "wdupr;wdwor1", "200000", plain), std::invalid_argument);
    EXPECT_EQ(row.at("wdupr"), 200000);  // changed before the error: kept
    EXPECT_THROW(run(row, "wdupr;lname", "1;2", plain), std::invalid_argument);
    EXPECT_THROW(run(row, "wdupr", "abc", plain), std::invalid_argument);
    EXPECT_THROW(run(row, "wdupr", "1", settings({{"nckumcut", "5"}})), std::invalid_argument);
    EXPECT_THROW(run(row, "wdupr", "1", settings({{"ncwor2rate", "x"}})), std::invalid_argument);
    // An empty local tax rate is an error only when income tax is due, after wdgab is set.
    const TaxRow noLocalRate{150000, 6, 55, ""};
    EXPECT_NO_THROW(run(row, "wdupr;wdwor1", "150000;1", plain, noLocalRate));
    EXPECT_THROW(run(row, "wdupr;wdwor1", "200000;1", plain, noLocalRate), std::invalid_argument);
    EXPECT_EQ(row.at("wdgab"), 1350);
    // No tax settings row at all: no taxes.
    EXPECT_EQ(run(row, "wdupr;wdwor1", "200000;1", plain, TaxRow{}).wdgab, 0);
}

/*
 * Table-driven tests of three validators. fbJunoChk and fbJnoChk report whether a resident or
 * foreigner number, or a ten-digit business number, passes its format and check digit.
 * fiTelErrorChk returns 0 for an accepted telephone number and 1 to 5 for the kinds of rejection
 * the cases group together. Each failure prints its input.
 */
#include <gtest/gtest.h>

#include "core/checks.h"

using namespace pomini::core;

TEST(Checks, ResidentAndForeignerNumbers) {
    struct Case {
        const char* number;
        bool ok;
    };
    // The rejected rows test format errors and check-digit errors separately: a wrong last digit,
    // a missing or replaced hyphen, a space in place of a digit, a short number, and a letter in
    // the birth date.
    const Case cases[] = {
        {"800101-1234560", true},  {"021231-4000001", true}, {"050505-3654321", true},
        {"800101-5234563", true},  // foreigner: check digit + 2
        {"050505-7654324", true},  {"700707-6111119", true}, {"700707-8111114", true},
        {"800101-1234563", false},  // the foreigner's digits with a citizen's gender digit
        {"800101-5234560", false},  // the citizen's digits with a foreigner's gender digit
        {"800101-1234561", false}, {"8001011234560", false}, {"800101 1234560", false},
        {"800101-12345 0", false}, {"800101-123456", false}, {"a00101-1234560", false},
    };
    for (const auto& c : cases) EXPECT_EQ(fbJunoChk(c.number), c.ok) << c.number;
}

TEST(Checks, BusinessNumbers) {
    struct Case {
        const char* number;
        bool ok;
    };
    // Only bare ten-digit strings pass. The hyphenated form, nine or eleven digits and a letter
    // all fail, and so does a valid number with its last digit changed.
    const Case cases[] = {
        {"1234567891", true},    {"2208162517", true},  {"1018100001", true},
        {"9999999997", true},    {"1234567890", false}, {"2208162518", false},
        {"123-45-67891", false}, {"123456789", false},  {"12345678911", false},
        {"12345678a1", false},
    };
    for (const auto& c : cases) EXPECT_EQ(fbJnoChk(c.number), c.ok) << c.number;
}

TEST(Checks, TelephoneNumbers) {
    struct Case {
        const char* number;
        int result;
    };
    // Code 0 covers only the hyphenated area and mobile forms. Code 4 covers empty input and input
    // made only of separators. The rows for 1, 2, 3 and 5 pin which inputs fall under each of
    // those codes.
    const Case cases[] = {
        {"02-111-1111", 0},    {"031-555-0123", 0},   {"010-9876-5432", 0},
        {"1111111", 1},        {"000-0000-0000", 1},  {"02-12a-4567", 2},
        {"12345", 3},          {"010-1234-56789", 3}, {"", 4},
        {" - ) . ", 4},        {"02-1234-5678", 5},   {"010-2345-6789", 5},
        {"(031)3456-7777", 2}, {"031)4567-0000", 5},  {"5678-1234", 5},
        {"0212345678", 5},
    };
    for (const auto& c : cases) EXPECT_EQ(fiTelErrorChk(c.number), c.result) << c.number;
}

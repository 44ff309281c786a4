#pragma once
// Check digits of registration numbers and the telephone number check.
#include <string_view>

namespace pomini::core {

// Business registration number: exactly 10 digits, the last one the check digit.
bool fbJnoChk(std::string_view text);

// Resident registration number "yymmdd-gnnnnnc" (14 characters, dash at position 7).
// Foreigner registration numbers (gender digit 5-8) carry the check digit plus 2.
bool fbJunoChk(std::string_view text);

// Telephone number as typed: 0 valid; 1 one digit repeated; 2 a character that is not a
// digit; 3 shorter than 7 or longer than 11 digits; 4 empty; 5 the four digits after the
// area code (the first four without one) form an ascending run such as 1234.
// " ", "-", ")" and "." are ignored.
int fiTelErrorChk(std::string_view text);

}  // namespace pomini::core

#pragma once
// Number reading, truncation and display of amounts. Amounts are doubles; every cut works
// on the 15-significant-digit decimal form so that float noise never loses a whole unit.
#include <string>
#include <string_view>

namespace pomini::core {

// Lenient reader for typed and stored amounts: blank gives 0; otherwise blanks, "#", ",",
// letters (Latin and any non-ASCII script, e.g. the unit word 원) and "[", "]", "{", "}"
// are dropped, at most 22 of the remaining characters are kept, and the rest must be a
// decimal number. Throws std::invalid_argument when it is not.
double fdStrToFloat(std::string_view text);

// Strict reader: the trimmed text must be a decimal number (sign, digits, point,
// exponent). Blank gives 0 when blankIsZero, else it throws. Throws std::invalid_argument.
double strictNumber(std::string_view text, bool blankIsZero = true);

// Whole cut: truncation toward zero of the value rounded to 15 significant digits
// (29.999999999999996 gives 30, -12.7 gives -12, 0.0004 gives 0). Throws
// std::domain_error for infinity or NaN.
double fdPointCut(double x);

// Amount cut: fdPointCut(x / unit) * unit. Throws std::domain_error where fdPointCut
// does and when the product lies beyond the double range.
double fdDoubleCut(double x, double unit);

// Shortest decimal text at 15 significant digits ("1" for 0.9999999999999999, "0.3" for
// 0.1 + 0.2); plain digits without exponent for magnitudes from 1e-5 below 1e15.
std::string fsFloattostr(double x);

// x rounded to 15 significant digits (the value fsFloattostr writes). Throws
// std::domain_error where fdPointCut does.
double round15(double x);

// "#,##0.##": thousands separators, up to two decimals; empty for 0.
std::string fsNumbersep(double x);

// Blank gives "0"; otherwise the number formatted "###,###,###,##0.##".
std::string fsStrToComma(std::string_view text);

// Blank gives "0"; otherwise the trimmed number formatted "#,##0", left-padded with
// blanks to width characters (never cut).
std::string fsKumkDisp(std::string_view text, int width);
std::string fsKumkDisp2(double x, int width);

// Every occurrence of mark removed, the result trimmed; blank gives "0".
std::string fsKumkEnter(std::string_view text, std::string_view mark);

// True when the text is not empty and every character is a digit 0-9.
bool fbNumberCheck(std::string_view text);

// Grouped decimal text: thousands separators and at most maxDecimals decimals (rounded
// half away from zero on the 15-digit form, trailing zeros dropped).
std::string formatGrouped(double x, int maxDecimals);

}  // namespace pomini::core

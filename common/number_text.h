#pragma once
// The program's conversions of a stored text to a number, as its settings readers use them (a
// check box's state "1", a window position "1000"): blanks at both ends are ignored, "." is the
// decimal point whatever the user's locale (stored files keep one fixed form), a sign and an
// exponent are allowed. A whole-number result rounds an exact half to the even neighbour
// (2.5 gives 2, 3.5 gives 4).
//
// A text that is not a number throws strovia::Error 13 "Type mismatch"; a number outside the
// result's range throws strovia::Error 6 "Overflow". Callers catch and report as their step says.

#include <cstdint>
#include <string>
#include <string_view>

namespace strovia {

inline constexpr long kErrOverflow = 6;
inline constexpr long kErrTypeMismatch = 13;

double textToDouble(std::string_view text);
// A 16-bit whole number (a check box's state, a list position).
std::int16_t textToInteger(std::string_view text);
// A 32-bit whole number.
std::int32_t textToLong(std::string_view text);
// A single-precision number (a window coordinate in twips).
float textToSingle(std::string_view text);

// The conversions of the settings boxes, which take whatever the user typed:
//
//   leadingValue(" 12 days")  12      the number the text begins with; blanks anywhere are
//   leadingValue("2.6")       2.6     ignored, "." is the decimal point whatever the locale, a
//   leadingValue("&H10")      16      sign and an exponent are allowed, "&H" and "&O" read
//   leadingValue("abc")       0       hexadecimal and octal; a text without a leading number is 0
//   roundToLong(2.5)          2       to the nearest whole number, an exact half to the even
//                                     neighbour; outside the 32-bit range throws Error 6
//   wholeNumberText(-12.0)    "-12"   a whole number as plain decimal text, however large
//
// The test of whether a text is a number in the user's own form is isNumericText (number_format.h).
double leadingValue(std::string_view text);
std::int32_t roundToLong(double value);
std::string wholeNumberText(double value);

}  // namespace strovia

/*
 * Checks the text-to-number conversions: the forms they accept, half-to-even rounding to whole
 * numbers, and the error numbers for text that is not a number or does not fit. Failures arrive as
 * strovia::Error, and errorOf turns them into comparable error numbers.
 */
#include "common/number_text.h"
#include "platform/base/error.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace strovia;

// The error number a conversion throws, nothing when it converts.
template <class Convert>
std::optional<long> errorOf(Convert convert) {
  // Only strovia::Error is caught, so any other exception escapes and fails the test instead of
  // counting as a result.
  try {
    convert();
    return std::nullopt;
  } catch (const Error& error) {
    return error.number();
  }
}

TEST(NumberText, WholeNumbersRoundHalfToEven) {
  // Halves round to the even neighbour: "2.5" gives 2, "3.5" gives 4 and ".5" gives 0. An exponent
  // is allowed ("1e3" gives 1000). The integer range is -32768 to 32767, and "32767.4" rounds down
  // into it.
  const std::pair<const char*, int> cases[] = {
      {"0", 0},     {" 1 ", 1},   {"+7", 7},      {"-12", -12}, {"1.4", 1},      {"1.5", 2},
      {"2.5", 2},   {"3.5", 4},   {"-2.5", -2},   {"-3.5", -4}, {"1e3", 1000},   {".5", 0},
      {"5.", 5},    {"\t9", 9},   {"32767", 32767}, {"-32768", -32768}, {"32767.4", 32767},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(textToInteger(text), expected) << '"' << text << '"';
  EXPECT_EQ(textToLong("2147483647"), 2147483647);
  // The lowest value is accepted, so textToLong covers the full signed 32-bit range; one above the
  // top overflows.
  EXPECT_EQ(textToLong("-2147483648"), -2147483647 - 1);
}

TEST(NumberText, SingleAndDouble) {
  EXPECT_FLOAT_EQ(textToSingle("1000"), 1000.0f);
  EXPECT_FLOAT_EQ(textToSingle(" -7785.5 "), -7785.5f);
  // A value too small for a double becomes 0 rather than an error, unlike "1e400", which
  // overflows.
  EXPECT_DOUBLE_EQ(textToDouble("1e-400"), 0.0) << "a tiny value is 0";
}

TEST(NumberText, TextThatIsNoNumberIsATypeMismatch) {
  // A comma is never a decimal separator here, unlike parseDisplayNumber. Hex prefixes, "inf" and
  // "nan" are refused too.
  for (const char* text : {"", "   ", "abc", "1a", "1,5", "1 2", "--1", "+-1", "e5", "1e", "inf", "nan", "&H10", "."}) {
    EXPECT_EQ(errorOf([&] { textToInteger(text); }), kErrTypeMismatch) << '"' << text << '"';
    EXPECT_EQ(errorOf([&] { textToSingle(text); }), kErrTypeMismatch) << '"' << text << '"';
  }
}

TEST(NumberText, NumbersOutsideTheRangeOverflow) {
  // 32767.5 rounds half to even to 32768, one past the top, so it overflows even though 32767.4
  // converts.
  EXPECT_EQ(errorOf([] { textToInteger("32767.5"); }), kErrOverflow);
  EXPECT_EQ(errorOf([] { textToInteger("-32769"); }), kErrOverflow);
  EXPECT_EQ(errorOf([] { textToLong("2147483648"); }), kErrOverflow);
  // 1e39 is beyond the largest float but would fit a double.
  EXPECT_EQ(errorOf([] { textToSingle("1e39"); }), kErrOverflow);
  EXPECT_EQ(errorOf([] { textToDouble("1e400"); }), kErrOverflow);
}

}  // namespace

/*
 * Checks that numbers are shown and read back in the form the installed number conventions give. A
 * ScopedNumberConventions sets the decimal and group separators for as long as it lives.
 * formatDisplayNumber, displayDouble and parseDisplayNumber follow those separators, while
 * fixedDouble always gives one stored form. The last test joins formatting and reading, so a
 * number shown in any of the four conventions reads back as the same value.
 */
#include "common/number_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/error.h"

namespace {

using strovia::NumberConventions;
using strovia::ScopedNumberConventions;

// The first text is the decimal separator and the second the group separator, as the expected
// texts show: under kEnglish, 1234.5 with grouping is shown as "1,234.50".
const NumberConventions kEnglish{".", ","};
const NumberConventions kGerman{",", "."};
const NumberConventions kFrench{",", "\u202F"};  // a narrow no-break space
// With an empty group separator, asking for grouping still gives plain digits, as in the case
// "1234.50".
const NumberConventions kPlain{".", ""};         // the C locale groups no digits

TEST(NumberFormat, ShowsNumbersInTheUsersForm) {
  struct Case {
    NumberConventions conventions;
    double value;
    int decimals;
    bool grouping;
    std::string shown;
  };
  // Worked cases: 0.125 to two decimals rounds up to "0.13". -0.001 rounds to zero and is shown
  // without a minus sign. 999.999 carries into a new group and becomes "1,000.00".
  const std::vector<Case> cases = {
      {kEnglish, 1234.5, 2, true, "1,234.50"},
      {kGerman, 1234.5, 2, true, "1.234,50"},
      {kFrench, 1234567.891, 2, true, "1\u202F234\u202F567,89"},
      {kPlain, 1234.5, 2, true, "1234.50"},
      {kEnglish, 50, 2, true, "50.00"},
      {kEnglish, 0.125, 2, false, "0.13"},  // half away from zero
      {kEnglish, -1234.5, 2, true, "-1,234.50"},
      {kEnglish, -0.001, 2, true, "0.00"},
      {kGerman, 12.5, 2, false, "12,50"},
      {kEnglish, 999.999, 2, true, "1,000.00"},
  };
  for (const Case& c : cases) {
    // The separators hold only while `user` lives, so each case installs its own and none carries
    // over into the next.
    ScopedNumberConventions user(c.conventions);
    EXPECT_EQ(strovia::formatDisplayNumber(c.value, c.decimals, c.grouping), c.shown) << c.value;
  }
}

// Under German conventions, fixedDouble still writes '.' and drops a zero fraction (70 gives
// "70"). displayDouble swaps in the user's decimal separator but never groups. 0.1 + 0.2 gives
// "0.3" because the text keeps fifteen significant digits.
TEST(NumberFormat, TheDefaultTextOfADoubleKeepsFifteenDigitsAndAFixedStoredForm) {
  ScopedNumberConventions user(kGerman);
  EXPECT_EQ(strovia::fixedDouble(12.5), "12.5");
  EXPECT_EQ(strovia::displayDouble(12.5), "12,5");
  EXPECT_EQ(strovia::fixedDouble(0.1 + 0.2), "0.3");
  EXPECT_EQ(strovia::fixedDouble(123456789.125), "123456789.125");
  EXPECT_EQ(strovia::fixedDouble(70.0), "70");
  EXPECT_EQ(strovia::displayDouble(1234567.5), "1234567,5");  // no separators in the default text
}

TEST(NumberFormat, ReadsTheUsersFormAndTheStoredForm) {
  struct Case {
    NumberConventions conventions;
    std::string text;
    double value;
  };
  // Surrounding spaces are ignored, so " 42 " reads as 42. Under German, "12.50" cannot be a group
  // of three digits, so it is taken in the stored form.
  const std::vector<Case> cases = {
      {kEnglish, "1,234.50", 1234.5},    {kGerman, "1.234,50", 1234.5}, {kGerman, "12,50", 12.5},
      {kGerman, "12.50", 12.5},  // the stored form where the grouping does not fit
      {kFrench, "1\u202F234,5", 1234.5}, {kPlain, " 42 ", 42},          {kEnglish, "-1,000", -1000},
  };
  for (const Case& c : cases) {
    ScopedNumberConventions user(c.conventions);
    EXPECT_DOUBLE_EQ(strovia::parseDisplayNumber(c.text), c.value) << c.text;
  }
  ScopedNumberConventions user(kEnglish);
  // Each text is refused under English conventions: "12,34.5" has a group of two, "1,2345" a group
  // of four, "1.2.3" two decimal points, and "12 MB" a trailing word.
  for (const std::string bad : {"", "N/A", "12,34.5", "1,2345", "1.2.3", "12 MB"}) {
    EXPECT_THROW(strovia::parseDisplayNumber(bad), strovia::Error) << bad;
  }
}

// Every value has at most two decimals, so formatting with two decimals loses nothing and the
// value read back must match exactly.
TEST(NumberFormat, EveryShownNumberReadsBackInEachLocale) {
  for (const NumberConventions& conventions : {kEnglish, kGerman, kFrench, kPlain}) {
    ScopedNumberConventions user(conventions);
    for (const double value : {0.0, 0.5, 999.99, 1000.0, 1234567.25, -42.75}) {
      EXPECT_DOUBLE_EQ(strovia::parseDisplayNumber(strovia::formatDisplayNumber(value, 2, true)), value);
      EXPECT_DOUBLE_EQ(strovia::parseDisplayNumber(strovia::displayDouble(value)), value);
    }
  }
}

}  // namespace

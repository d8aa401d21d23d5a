#pragma once
// Numbers as the user sees them: in the user's locale (the decimal point and the thousands
// separator of LC_NUMERIC, as LC_ALL, LC_NUMERIC or LANG name it), while stored files keep the one
// fixed form of common/number_text.h ("." as the decimal point, no separators). The program's
// formats:
//
//   formatDisplayNumber(1234.5, 2, true)   "##,##0.00"  ->  1,234.50   (de: 1.234,50)
//   formatDisplayNumber(12.5, 2, false)    "###0.00"    ->  12.50      (de: 12,50)
//   displayDouble(12.5)                    the default text of a double: up to 15 significant
//                                          digits, no separators  ->  12.5  (de: 12,5)
//   fixedDouble(12.5)                      the same in the stored form  ->  12.5
//
// The conventions are read once from the environment, never from the process's global C locale,
// so a library that changed that (Qt sets it from the environment) cannot change stored texts.

#include <string>
#include <string_view>

namespace strovia {

struct NumberConventions {
  std::string decimalPoint = ".";
  std::string thousandsSeparator;  // empty where the locale groups no digits (the C locale)
};

// The user's conventions, read once; the C locale's when the environment names none that exists.
const NumberConventions& userNumberConventions();

// Replaces the user's conventions while it lives (tests).
class ScopedNumberConventions {
 public:
  explicit ScopedNumberConventions(NumberConventions conventions);
  ~ScopedNumberConventions();
  ScopedNumberConventions(const ScopedNumberConventions&) = delete;
  ScopedNumberConventions& operator=(const ScopedNumberConventions&) = delete;

 private:
  NumberConventions previous_;
  bool hadPrevious_;
};

// `value` rounded to `decimals` places (half away from zero), with the user's decimal point and,
// when `grouping` is set, the user's thousands separator between groups of three digits.
std::string formatDisplayNumber(double value, int decimals, bool grouping);
// `value` rounded to `decimals` places in the stored form ("1234.50").
std::string fixedNumber(double value, int decimals);
// The default text of a double in the user's form.
std::string displayDouble(double value);
// The default text of a double in the stored form.
std::string fixedDouble(double value);

// The number a text shows: the user's form (thousands separators allowed between groups of three
// digits) or else the stored form. Blanks at both ends are ignored. Throws strovia::Error 13
// "Type mismatch" for any other text.
double parseDisplayNumber(std::string_view text);
// Whether parseDisplayNumber reads the text, or it is a hexadecimal ("&H1F") or octal ("&O17")
// number. An empty text is not a number.
bool isNumericText(std::string_view text);

}  // namespace strovia

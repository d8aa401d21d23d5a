/*
 * Converts between doubles and number texts in two forms: the user's, with the locale's decimal
 * point and thousands separator, and the stored form that textToDouble reads.
 * userNumberConventions returns a test override set by ScopedNumberConventions, or otherwise the
 * environment's LC_NUMERIC, which is read once. Output builds the stored text first and then
 * rewrites its separators in toUserForm. Input goes through fromUserForm and textToDouble, and the
 * stored form is tried when the user's form fails.
 */
#include "common/number_format.h"

#include <langinfo.h>
#include <locale.h>

#include <charconv>
#include <cmath>
#include <optional>

#include "common/number_text.h"
#include "platform/base/error.h"

namespace strovia {
namespace {

NumberConventions readEnvironment() {
  NumberConventions conventions;
  // An empty locale name takes LC_NUMERIC from the environment; when that names no installed
  // locale, the C defaults ("." and no separator) are returned.
  locale_t user = ::newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (user == static_cast<locale_t>(0)) return conventions;
  const char* point = ::nl_langinfo_l(RADIXCHAR, user);
  const char* separator = ::nl_langinfo_l(THOUSEP, user);
  // These texts belong to the locale object, so they are copied into strings before it is freed;
  // an empty radix keeps ".".
  if (point && *point) conventions.decimalPoint = point;
  if (separator) conventions.thousandsSeparator = separator;
  ::freelocale(user);
  return conventions;
}

std::optional<NumberConventions>& overridden() {
  static std::optional<NumberConventions> conventions;
  return conventions;
}

// The user's form of a number text in the stored form ("-1234.5" or "1e+20").
std::string toUserForm(const std::string& fixed, bool grouping) {
  const NumberConventions& conventions = userNumberConventions();
  // For "-1234.5" the sign is skipped, digitsEnd stops at the "." (5) and the integer part is
  // "1234".
  std::size_t digitsStart = fixed.empty() || fixed[0] != '-' ? 0 : 1;
  std::size_t digitsEnd = fixed.find_first_not_of("0123456789", digitsStart);
  if (digitsEnd == std::string::npos) digitsEnd = fixed.size();
  std::string integer = fixed.substr(digitsStart, digitsEnd - digitsStart);
  if (grouping && !conventions.thousandsSeparator.empty()) {
    // Inserts from the right so the earlier positions stay valid: "1234567" gets a separator at 4,
    // then at 1, giving "1,234,567".
    for (std::size_t at = integer.size(); at > 3;) {
      at -= 3;
      integer.insert(at, conventions.thousandsSeparator);
    }
  }
  std::string rest = fixed.substr(digitsEnd);
  if (!rest.empty() && rest[0] == '.') rest = conventions.decimalPoint + rest.substr(1);
  return fixed.substr(0, digitsStart) + integer + rest;
}

// The stored form of a text in the user's form, or nothing when its separators are misplaced.
std::optional<std::string> fromUserForm(std::string_view text) {
  const NumberConventions& conventions = userNumberConventions();
  std::string value(text);
  // With "de" conventions, "1.234,50" splits at "," into the integer "1.234" and the fraction
  // ".50", and the groups below join it to "1234.50".
  const std::size_t point = value.find(conventions.decimalPoint);
  std::string integer = value.substr(0, point);
  const std::string decimals = point == std::string::npos ? "" : value.substr(point + conventions.decimalPoint.size());
  const std::string fraction = point == std::string::npos ? "" : "." + decimals;
  const std::string& separator = conventions.thousandsSeparator;
  if (!separator.empty() && integer.find(separator) != std::string::npos) {
    if (decimals.find(separator) != std::string::npos) return std::nullopt;
    std::string joined;
    std::size_t start = integer.empty() || (integer[0] != '-' && integer[0] != '+') ? 0 : 1;
    joined = integer.substr(0, start);
    bool first = true;
    for (;;) {
      const std::size_t end = integer.find(separator, start);
      const std::string group = integer.substr(start, end == std::string::npos ? std::string::npos : end - start);
      // The first group holds one to three digits and each later group exactly three, so "12.34"
      // under "de" is refused here.
      if (group.empty() || group.size() > 3 || (!first && group.size() != 3) ||
          group.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
      joined += group;
      first = false;
      if (end == std::string::npos) break;
      start = end + separator.size();
    }
    integer = joined;
  }
  return integer + fraction;
}

}  // namespace

const NumberConventions& userNumberConventions() {
  // An override always wins; the environment is read only once, on the first call made without an
  // override.
  if (overridden()) return *overridden();
  static const NumberConventions fromEnvironment = readEnvironment();
  return fromEnvironment;
}

// Keeps the override it replaces, so nested scopes restore each other's in reverse order.
ScopedNumberConventions::ScopedNumberConventions(NumberConventions conventions)
    : previous_(overridden().value_or(NumberConventions{})), hadPrevious_(overridden().has_value()) {
  overridden() = std::move(conventions);
}

ScopedNumberConventions::~ScopedNumberConventions() {
  if (hadPrevious_)
    overridden() = previous_;
  else
    overridden().reset();
}

std::string fixedNumber(double value, int decimals) {
  // Half away from zero, as shown numbers round.
  const double scale = std::pow(10.0, decimals);
  const double rounded = std::round(value * scale) / scale;
  char buffer[64];
  // Zero is written as 0.0, so a negative value that rounds to zero, such as -0.001 with two
  // decimals, gives "0.00" and not "-0.00".
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, rounded == 0 ? 0.0 : rounded, std::chars_format::fixed, decimals);
  return std::string(buffer, result.ptr);
}

std::string formatDisplayNumber(double value, int decimals, bool grouping) {
  return toUserForm(fixedNumber(value, decimals), grouping);
}

// Fifteen significant digits in the general format: 12.5 gives "12.5", 1e20 gives "1e+20", and
// -0.0 gives "0".
std::string fixedDouble(double value) {
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value == 0 ? 0.0 : value, std::chars_format::general, 15);
  return std::string(buffer, result.ptr);
}

std::string displayDouble(double value) { return toUserForm(fixedDouble(value), false); }

double parseDisplayNumber(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // Under "de" the text "1.5" fails the grouping check and falls through to the stored form, which
  // reads it as 1.5; "1,5" becomes "1.5" and reads the same.
  if (const auto stored = fromUserForm(text)) {
    try {
      return textToDouble(*stored);
    } catch (const Error&) {
      // Not a number in the user's form after all: read as plain text below, which throws when
      // it is no number either.
    }
  }
  return textToDouble(text);
}

bool isNumericText(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.size() > 2 && text[0] == '&') {
    const char kind = text[1];
    const std::string_view digits = text.substr(2);
    const char* allowed = (kind == 'H' || kind == 'h') ? "0123456789abcdefABCDEF"
                          : (kind == 'O' || kind == 'o') ? "01234567"
                                                         : nullptr;
    return allowed && digits.size() <= 11 && digits.find_first_not_of(allowed) == std::string_view::npos;
  }
  try {
    // Only whether it throws matters; the value is discarded.
    parseDisplayNumber(text);
    return true;
  } catch (const Error& error) {
    // Too large to hold is still a number.
    return error.number() == kErrOverflow;
  }
}

}  // namespace strovia

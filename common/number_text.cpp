#include "common/number_text.h"

#include "platform/base/error.h"

#include <cctype>
#include <charconv>
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace strovia {
namespace {

[[noreturn]] void typeMismatch() { throw Error(kErrTypeMismatch, "Type mismatch"); }
[[noreturn]] void overflow() { throw Error(kErrOverflow, "Overflow"); }

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Whether a number text that does not fit a double is too large (rather than too small): its
// first significant digit stands before the decimal point once the exponent is applied.
bool hugeMagnitude(std::string_view text) {
  const std::size_t e = text.find_first_of("eE");
  const std::string_view mantissa = text.substr(0, e);
  long exponent = 0;
  if (e != std::string_view::npos) {
    std::string_view digits = text.substr(e + 1);
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
    for (char c : digits) exponent = std::min(exponent * 10 + (c - '0'), 100000L);
    if (negative) exponent = -exponent;
  }
  // The place of the first significant digit relative to the decimal point.
  const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  const std::size_t first = mantissa.find_first_not_of("0.");
  if (first == std::string_view::npos) return false;
  const long place = first < point ? static_cast<long>(point - first) : -static_cast<long>(first - point - 1);
  return place + exponent > 0;
}

template <class Whole>
Whole roundToWhole(double value) {
  // Half to even: stored whole numbers round this way.
  const double rounded = std::nearbyint(value);
  if (!(rounded >= static_cast<double>(std::numeric_limits<Whole>::min()) &&
        rounded <= static_cast<double>(std::numeric_limits<Whole>::max())))
    overflow();
  return static_cast<Whole>(rounded);
}

}  // namespace

double textToDouble(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // from_chars reads no sign of its own here, and neither "inf" nor "nan" are numbers in a stored text.
  if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '.')) typeMismatch();
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (end != text.data() + text.size()) typeMismatch();
  if (error == std::errc::result_out_of_range) {
    // A tiny value is 0; a huge one cannot be held.
    if (hugeMagnitude(text)) overflow();
    value = 0;
  } else if (error != std::errc()) {
    typeMismatch();
  }
  return negative ? -value : value;
}

std::int16_t textToInteger(std::string_view text) { return roundToWhole<std::int16_t>(textToDouble(text)); }

std::int32_t textToLong(std::string_view text) { return roundToWhole<std::int32_t>(textToDouble(text)); }

std::int32_t roundToLong(double value) { return roundToWhole<std::int32_t>(value); }

double leadingValue(std::string_view text) {
  // Blanks, tabs and line feeds are left out wherever they stand ("1 2" reads 12).
  std::string compact;
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') compact += c;
  std::string_view rest = compact;
  if (rest.size() >= 2 && rest[0] == '&' && (rest[1] == 'H' || rest[1] == 'h' || rest[1] == 'O' || rest[1] == 'o')) {
    const int base = (rest[1] == 'H' || rest[1] == 'h') ? 16 : 8;
    rest.remove_prefix(2);
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value, base);
    if (error == std::errc::result_out_of_range) overflow();
    if (end == rest.data()) return 0;
    // Eight hexadecimal digits are a 32-bit pattern: &HFFFFFFFF is -1.
    return static_cast<double>(static_cast<std::int32_t>(value));
  }
  // The longest beginning of the form [sign] digits [. digits] [E|D [sign] digits].
  std::size_t i = 0;
  if (i < rest.size() && (rest[i] == '+' || rest[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i]))) ++i, ++digits;
  if (i < rest.size() && rest[i] == '.') {
    ++i;
    while (i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i]))) ++i, ++digits;
  }
  if (digits == 0) return 0;
  std::string number(rest.substr(0, i));
  if (i < rest.size() && (rest[i] == 'e' || rest[i] == 'E' || rest[i] == 'd' || rest[i] == 'D')) {
    std::size_t k = i + 1;
    if (k < rest.size() && (rest[k] == '+' || rest[k] == '-')) ++k;
    if (k < rest.size() && std::isdigit(static_cast<unsigned char>(rest[k]))) {
      while (k < rest.size() && std::isdigit(static_cast<unsigned char>(rest[k]))) ++k;
      number += 'e';
      number += rest.substr(i + 1, k - i - 1);
    }
  }
  return textToDouble(number);
}

std::string wholeNumberText(double value) {
  char buffer[400];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, std::trunc(value), std::chars_format::fixed, 0);
  if (error != std::errc()) overflow();
  std::string text(buffer, end);
  return text == "-0" ? "0" : text;
}

float textToSingle(std::string_view text) {
  const double value = textToDouble(text);
  if (std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max())) overflow();
  return static_cast<float>(value);
}

}  // namespace strovia

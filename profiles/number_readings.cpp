/*
 * Reads the profile's number boxes the way a run does. A table of key, test and wanted range lets
 * unusableNumber say why a stored text cannot be used. The readers throw or return nothing; the
 * usable tests turn both outcomes into true or false.
 */
#include "profiles/number_readings.h"

#include "common/number_text.h"
#include "platform/base/error.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace strovia::profiles {
namespace {

// A text that is no number becomes nothing instead of an exception.
std::optional<double> number(std::string_view text) {
  try {
    return textToDouble(text);
  } catch (const Error&) {
    return std::nullopt;
  }
}

// The run's test of each number box: whether it can use the text.
bool usableAgeLimit(std::string_view text) {
  try {
    return ageLimitDays(text) >= 0;
  } catch (const Error&) {
    return false;
  }
}

bool usableDayLimit(std::string_view text) {
  try {
    return dayLimit(text) >= 0;
  } catch (const Error&) {
    return false;
  }
}

bool usablePartMegabytes(std::string_view text) { return partMegabytes(text).has_value(); }
bool usableMembersPerPart(std::string_view text) { return membersPerPart(text).has_value(); }

struct NumberBox {
  std::string_view key;
  bool (*usable)(std::string_view text);
  const char* wanted;
};

// unusableNumber looks a box up here by key; a key missing from this table is never refused.
constexpr NumberBox kNumberBoxes[] = {
    {"txtDeleteArchive", usableAgeLimit, "a whole number from 0 to 2147483647"},
    {"txtExclYoungDay", usableDayLimit, "a whole number of 0 or more"},
    {"txtMaxZIPsize", usablePartMegabytes, "a number above 0 and up to 2047"},
    {"txtMaxFiles", usableMembersPerPart, "a whole number from 1 to 65534"},
};

}  // namespace

std::int32_t ageLimitDays(std::string_view text) { return textToLong(text); }

double dayLimit(std::string_view text) {
  try {
    return std::nearbyint(textToDouble(text));
  } catch (const Error& e) {
    if (e.number() != kErrOverflow)
      throw Error(e.number(), "the day limit \"" + std::string(text) + "\" is no whole number");
    // Only an overflow reaches this point: a text whose first non-blank character is "-" becomes
    // minus infinity, and any other text becomes plus infinity.
    const std::size_t sign = text.find_first_not_of(" \t");
    const bool negative = sign != std::string_view::npos && text[sign] == '-';
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  }
}

std::optional<double> partMegabytes(std::string_view text) {
  const std::optional<double> megabytes = number(text);
  // The negated test also turns away a NaN, since a NaN fails every comparison.
  if (!megabytes || !(*megabytes > 0) || *megabytes > kLargestPartMegabytes) return std::nullopt;
  return megabytes;
}

std::optional<long> membersPerPart(std::string_view text) {
  const std::optional<double> count = number(text);
  if (!count) return std::nullopt;
  // Rounding comes before the range test, so "0.4" becomes 0 and is refused, while "0.6" becomes 1
  // and passes.
  const double whole = std::nearbyint(*count);
  if (!(whole >= 1) || whole > kMostMembersPerPart) return std::nullopt;
  return static_cast<long>(whole);
}

std::string unusableNumber(std::string_view key, std::string_view text) {
  for (const NumberBox& box : kNumberBoxes)
    if (box.key == key) return box.usable(text) ? std::string() : std::string("is not ") + box.wanted;
  return {};
}

}  // namespace strovia::profiles

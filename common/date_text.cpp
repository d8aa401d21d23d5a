#include "common/date_text.h"

#include "common/error_log.h"
#include "platform/clock.h"

#include <cctype>

namespace strovia {
namespace {

// Reads exactly `digits` decimal digits at `pos`.
bool number(std::string_view text, std::size_t& pos, int digits, int& value) {
  if (pos + static_cast<std::size_t>(digits) > text.size()) return false;
  value = 0;
  for (int i = 0; i < digits; ++i) {
    const char c = text[pos++];
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

bool expect(std::string_view text, std::size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

}  // namespace

std::string dateTimeText(std::chrono::system_clock::time_point instant) { return errorlog::dateTimeText(instant); }

std::optional<std::chrono::system_clock::time_point> parseDateText(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  std::size_t pos = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!number(text, pos, 4, year) || !expect(text, pos, '-') || !number(text, pos, 2, month) ||
      !expect(text, pos, '-') || !number(text, pos, 2, day))
    return std::nullopt;
  if (pos < text.size()) {
    if (text[pos] != ' ' && text[pos] != 'T') return std::nullopt;
    ++pos;
    if (!number(text, pos, 2, hour) || !expect(text, pos, ':') || !number(text, pos, 2, minute)) return std::nullopt;
    if (pos < text.size() && (!expect(text, pos, ':') || !number(text, pos, 2, second))) return std::nullopt;
    if (pos != text.size()) return std::nullopt;
  }
  const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                         std::chrono::day{static_cast<unsigned>(day)}};
  if (!date.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  return platform::fromLocalTime(year, month, day, hour, minute, second);
}

}  // namespace strovia

/*
 * Writes and reads the program's date texts. readFields splits a text into date, time and an
 * optional zone offset with the small readers number, expect and readOffset. parseDateText turns
 * those fields into an instant: in local time without an offset, or exactly through the offset.
 * zonedDateTimeText writes local time plus the zone's offset, and localDateText uses both
 * directions to show a stored offset text in the current zone.
 */
#include "common/date_text.h"

#include "common/error_log.h"
#include "platform/clock.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace strovia {
namespace {

// Reads exactly `digits` decimal digits at `pos`.
bool number(std::string_view text, std::size_t& pos, int digits, int& value) {
  // On failure `pos` may already have moved; callers then drop the whole text.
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

// The fields of a date text; `offsetMinutes` only when the text names its zone's offset.
struct DateFields {
  std::chrono::year_month_day date;
  int hour = 0, minute = 0, second = 0;
  std::optional<int> offsetMinutes;
};

// Reads " +hh:mm" or " -hh:mm" at `pos`, up to the end of the text.
bool readOffset(std::string_view text, std::size_t& pos, int& minutes) {
  // " +01:30" gives 90, " -05:00" gives -300.
  if (!expect(text, pos, ' ') || pos >= text.size() || (text[pos] != '+' && text[pos] != '-')) return false;
  const int sign = text[pos++] == '-' ? -1 : 1;
  int hours = 0, rest = 0;
  if (!number(text, pos, 2, hours) || !expect(text, pos, ':') || !number(text, pos, 2, rest)) return false;
  // The offset must close the text, so anything after it fails the parse.
  if (pos != text.size() || hours > 23 || rest > 59) return false;
  minutes = sign * (hours * 60 + rest);
  return true;
}

std::optional<DateFields> readFields(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  std::size_t pos = 0;
  int year = 0, month = 0, day = 0;
  DateFields fields;
  if (!number(text, pos, 4, year) || !expect(text, pos, '-') || !number(text, pos, 2, month) ||
      !expect(text, pos, '-') || !number(text, pos, 2, day))
    return std::nullopt;
  if (pos < text.size()) {
    if (text[pos] != ' ' && text[pos] != 'T') return std::nullopt;
    ++pos;
    if (!number(text, pos, 2, fields.hour) || !expect(text, pos, ':') || !number(text, pos, 2, fields.minute))
      return std::nullopt;
    // Seconds are read only when ':' has something after it. A trailing ':' is left at `pos` and
    // then fails in readOffset, which wants a blank.
    if (pos + 1 < text.size() && text[pos] == ':' && !number(text, ++pos, 2, fields.second)) return std::nullopt;
    if (pos < text.size()) {
      int offset = 0;
      if (!readOffset(text, pos, offset)) return std::nullopt;
      fields.offsetMinutes = offset;
    }
  }
  // ok() rejects impossible dates such as 2023-02-29 or month 13.
  fields.date = std::chrono::year_month_day{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                            std::chrono::day{static_cast<unsigned>(day)}};
  if (!fields.date.ok() || fields.hour > 23 || fields.minute > 59 || fields.second > 59) return std::nullopt;
  return fields;
}

}  // namespace

// Shares the error log's formatting, so logged and stored dates look alike.
std::string dateTimeText(std::chrono::system_clock::time_point instant) { return errorlog::dateTimeText(instant); }

std::string zonedDateTimeText(std::chrono::system_clock::time_point instant) {
  const std::tm local = platform::localTime(instant);
  // tm_gmtoff is in seconds east of Greenwich.
  long offset = local.tm_gmtoff;
  std::string text;
  // An offset that is no whole number of minutes falls back to Greenwich time formatted here, with
  // "+00:00".
  if (offset % 60 != 0) {
    offset = 0;
    const auto seconds = std::chrono::floor<std::chrono::seconds>(instant);
    const auto day = std::chrono::floor<std::chrono::days>(seconds);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss time{seconds - day};
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    text = buffer;
  } else {
    text = dateTimeText(instant);
  }
  // -19800 seconds gives 330 minutes and " -05:30"; 3600 gives " +01:00".
  const long minutes = std::labs(offset) / 60;
  char zone[48];
  std::snprintf(zone, sizeof zone, " %c%02ld:%02ld", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
  return text + zone;
}

std::optional<std::chrono::system_clock::time_point> parseDateText(std::string_view text) {
  const auto fields = readFields(text);
  if (!fields) return std::nullopt;
  if (!fields->offsetMinutes) {
    // Local time without an offset; platform::fromLocalTime decides the instant.
    return platform::fromLocalTime(static_cast<int>(fields->date.year()), static_cast<int>(unsigned(fields->date.month())),
                                   static_cast<int>(unsigned(fields->date.day())), fields->hour, fields->minute,
                                   fields->second);
  }
  using namespace std::chrono;
  // Subtracting the offset gives Greenwich time: "2024-03-05 10:00:00 +01:00" is 09:00 in
  // Greenwich.
  return system_clock::time_point{sys_days{fields->date} + hours{fields->hour} + minutes{fields->minute} +
                                  seconds{fields->second} - minutes{*fields->offsetMinutes}};
}

std::optional<std::string> localDateText(std::string_view text) {
  const auto fields = readFields(text);
  if (!fields) return std::nullopt;
  // Returns the text as passed, surrounding blanks included.
  if (!fields->offsetMinutes) return std::string(text);
  // Safe to dereference: the fields just read and have an offset, and that branch of parseDateText
  // always gives a value.
  return zonedDateTimeText(*parseDateText(text));
}

}  // namespace strovia

/*
 * Turns FTP directory listings and modification-time replies into ListedEntry values. parseListing
 * cuts the raw text into lines, hands each to the MLSD fact parser or the LIST parser, and keeps
 * an entry only when a parser returned one and its name passes isPlainEntryName. Both line parsers
 * return nothing for lines they cannot read and for kinds other than files and folders, so such
 * lines drop out silently. Times come from parseServerTime, which serves both the MLSD modify fact
 * and parseMdtmReply and reads fourteen digits as UTC.
 */
#include "platform/ftp_listing.h"

#include "platform/internet_transfer.h"

#include <cctype>
#include <ctime>
#include <utility>

namespace strovia::platform {
namespace {

std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// An MLSD line: "fact=value;fact=value; name".
// A size field: decimal digits that fit 64 bits.
std::optional<std::uint64_t> sizeValue(const std::string& text) {
  // At most 19 digits keeps the value below 2^64 (20 digits), so stoull cannot go out of range;
  // only digits are accepted, so there is no sign or blank for it to skip.
  if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return std::stoull(text);
}

std::optional<ListedEntry> parseMlsdLine(const std::string& line) {
  // Everything after the first space is the name, so names that contain spaces survive whole.
  const std::size_t space = line.find(' ');
  if (space == std::string::npos) return std::nullopt;
  const std::string facts = line.substr(0, space);
  ListedEntry entry;
  entry.name = line.substr(space + 1);
  std::string type;
  std::size_t start = 0;
  while (start < facts.size()) {
    std::size_t end = facts.find(';', start);
    if (end == std::string::npos) end = facts.size();
    const std::string fact = facts.substr(start, end - start);
    const std::size_t equals = fact.find('=');
    // A fact without '=' is ignored; keys and the type are compared in lower case, and a repeated
    // fact overrides the earlier one.
    if (equals != std::string::npos) {
      const std::string key = lowerCase(fact.substr(0, equals));
      if (key == "type") type = lowerCase(fact.substr(equals + 1));
      if (key == "modify") entry.modified = parseServerTime(fact.substr(equals + 1));
      if (key == "size") entry.size = sizeValue(fact.substr(equals + 1));
    }
    start = end + 1;
  }
  // A line with no type fact leaves `type` empty and is dropped like the other unknown types.
  if (type == "dir") {
    entry.folder = true;
  } else if (type != "file") {
    return std::nullopt;  // cdir, pdir, links and devices are no entries to fetch
  }
  return entry;
}

bool allDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

bool isMonthName(const std::string& text) {
  static constexpr const char* kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                            "jul", "aug", "sep", "oct", "nov", "dec"};
  const std::string lower = lowerCase(text);
  for (const char* month : kMonths) {
    if (lower == month) return true;
  }
  return false;
}

// "HH:MM" or "HH:MM:SS".
bool isClockTime(const std::string& text) {
  const std::size_t colon = text.find(':');
  // The colon must come after one or two digits: "9:05" has colon 1 and length 4 = 1 + 3;
  // "12:00:30" has colon 2 and length 8 = 2 + 6 with a second colon at 5.
  if (colon == std::string::npos || colon == 0 || colon > 2) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != ':' && !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return text.size() == colon + 3 || (text.size() == colon + 6 && text[colon + 3] == ':');
}

// "YYYY-MM-DD".
bool isIsoDate(const std::string& text) {
  return text.size() == 10 && text[4] == '-' && text[7] == '-' && allDigits(text.substr(0, 4)) &&
         allDigits(text.substr(5, 2)) && allDigits(text.substr(8, 2));
}

// A LIST line in the Unix form, with or without the group column, its date as "Jan 1 12:00",
// "Jan 1 2024" or "2024-01-01 12:00" ("drwxr-xr-x 2 user group 4096 Jan 1 12:00 name",
// "-rw-r--r-- 1 user 1234 2024-01-01 12:00 name"), or the DOS form ("01-01-24 12:00PM <DIR> name",
// "01-01-24 12:00PM 1234 name"). The size is the number just before the date, the name all that
// follows the date.
std::optional<ListedEntry> parseListLine(const std::string& line) {
  // Offsets rather than copies, so nameAfter can return the rest of the original line with its
  // inner blanks intact.
  std::vector<std::pair<std::size_t, std::size_t>> fields;  // start, end of the first fields
  std::size_t pos = 0;
  auto nextField = [&]() -> bool {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    if (pos >= line.size()) return false;
    const std::size_t start = pos;
    while (pos < line.size() && line[pos] != ' ') ++pos;
    fields.emplace_back(start, pos);
    return true;
  };
  auto field = [&](std::size_t index) { return line.substr(fields[index].first, fields[index].second - fields[index].first); };
  // The name: everything after field `last`, past the blanks that follow it.
  auto nameAfter = [&](std::size_t last) -> std::optional<std::string> {
    std::size_t at = fields[last].second;
    while (at < line.size() && line[at] == ' ') ++at;
    if (at >= line.size()) return std::nullopt;
    return line.substr(at);
  };
  if (line.empty()) return std::nullopt;
  const char kind = line[0];
  if (kind == 'd' || kind == '-' || kind == 'l') {
    // The mode, the link count, the owner, at most a group, the size, and a date of two or three
    // fields: eight fields at most before the name.
    constexpr std::size_t kMostFields = 8;
    while (fields.size() < kMostFields && nextField()) {
    }
    // The date starts at field 3 at the earliest (after mode, link count and owner), and the field
    // before it must be the all-digit size. For "drwxr-xr-x 2 user group 4096 Jan 1 12:00 name"
    // the loop skips dates 3 and 4 and matches at 5 ("4096" before "Jan 1 12:00"), so last = 7 and
    // the name follows "12:00".
    for (std::size_t date = 3; date + 1 < fields.size(); ++date) {
      if (!allDigits(field(date - 1))) continue;
      std::size_t last = 0;
      if (isIsoDate(field(date)) && isClockTime(field(date + 1))) {
        last = date + 1;
      } else if (date + 2 < fields.size() && isMonthName(field(date)) && field(date + 1).size() <= 2 &&
                 allDigits(field(date + 1)) && (isClockTime(field(date + 2)) || (allDigits(field(date + 2)) && field(date + 2).size() == 4))) {
        last = date + 2;
      } else {
        continue;
      }
      // Links are refused only once their date has been found, yet a link line yields nothing
      // either way.
      if (kind == 'l') return std::nullopt;
      const std::optional<std::string> name = nameAfter(last);
      if (!name) return std::nullopt;
      // LIST lines give no modification time; the size is the field just before the date.
      return ListedEntry{*name, kind == 'd', std::nullopt, sizeValue(field(date - 1))};
    }
    return std::nullopt;
  }
  if (std::isdigit(static_cast<unsigned char>(kind))) {
    // The DOS form has exactly three fields before the name: date, time and either "<DIR>" or the
    // size. "01-01-24 12:00PM 1234 name" gives size 1234; for "<DIR>" sizeValue returns nothing
    // and the entry is a folder.
    for (int i = 0; i < 3; ++i) {
      if (!nextField()) return std::nullopt;
    }
    const std::optional<std::string> name = nameAfter(2);
    if (!name) return std::nullopt;
    const std::string third = field(2);
    return ListedEntry{*name, third == "<DIR>", std::nullopt, sizeValue(third)};
  }
  return std::nullopt;
}

}  // namespace

std::vector<ListedEntry> parseListing(const std::string& raw, bool mlsd) {
  std::vector<ListedEntry> entries;
  std::size_t start = 0;
  while (start < raw.size()) {
    std::size_t end = raw.find('\n', start);
    if (end == std::string::npos) end = raw.size();
    std::string line = raw.substr(start, end - start);
    // Removing a trailing '\r' lets both CRLF and LF line ends parse alike.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    start = end + 1;
    const auto entry = mlsd ? parseMlsdLine(line) : parseListLine(line);
    if (entry && isPlainEntryName(entry->name)) entries.push_back(*entry);
  }
  return entries;
}

std::optional<std::int64_t> parseServerTime(const std::string& text) {
  constexpr std::size_t kDigits = 14;
  if (text.size() < kDigits) return std::nullopt;
  for (std::size_t i = 0; i < kDigits; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
  }
  // A fraction such as ".123" may follow the fourteen digits; it must be all digits and is
  // otherwise ignored.
  if (text.size() > kDigits) {
    if (text[kDigits] != '.') return std::nullopt;
    for (std::size_t i = kDigits + 1; i < text.size(); ++i) {
      if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    }
  }
  const auto number = [&](std::size_t at, std::size_t length) { return std::stoi(text.substr(at, length)); };
  std::tm time{};
  time.tm_year = number(0, 4) - 1900;
  time.tm_mon = number(4, 2) - 1;
  time.tm_mday = number(6, 2);
  time.tm_hour = number(8, 2);
  time.tm_min = number(10, 2);
  time.tm_sec = number(12, 2);
  // A second of 60 is let through for a leap second; timegm then reads the fields as UTC, so
  // "20240101120000" becomes the seconds since the epoch at noon UTC.
  if (time.tm_mon < 0 || time.tm_mon > 11 || time.tm_mday < 1 || time.tm_mday > 31 || time.tm_hour > 23 ||
      time.tm_min > 59 || time.tm_sec > 60) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(timegm(&time));
}

std::optional<std::int64_t> parseMdtmReply(const std::string& reply) {
  // Only a reply beginning with the code 213 and a space is read; trailing blanks are trimmed
  // before the time is parsed.
  if (reply.size() < 5 || reply.compare(0, 4, "213 ") != 0) return std::nullopt;
  std::string value = reply.substr(4);
  while (!value.empty() && value.back() == ' ') value.pop_back();
  return parseServerTime(value);
}

}  // namespace strovia::platform

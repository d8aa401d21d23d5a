/*
 * Splits the list into one flat sequence of fields and reads it in pairs: versionOfProduct takes
 * fields at even positions as product numbers and the next field as their version text,
 * parseVersion turns that text into three 16-bit parts, and newerVersionText compares two of them
 * from major down.
 */
#include "common/version_list.h"

#include "common/text_ids.h"
#include "platform/base/error.h"
#include "platform/base/text.h"

#include <charconv>

namespace strovia::versions {

std::vector<std::string> delimitedFields(const std::string& text) {
  std::vector<std::string> fields;
  std::size_t i = 0;
  const std::size_t n = text.size();
  auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  auto isLineEnd = [](char c) { return c == '\r' || c == '\n'; };
  // Stays true until a field starts on the current line, so "a\n\nb" gives "a", "", "b": only the
  // second line end meets a line with no field.
  bool lineStart = true;
  while (i < n) {
    while (i < n && isBlank(text[i])) ++i;
    if (i < n && isLineEnd(text[i])) {
      // A line end ends the field before it; a line that holds nothing is one empty field.
      if (lineStart) fields.emplace_back();
      i += (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') ? 2 : 1;
      lineStart = true;
      continue;
    }
    lineStart = false;
    if (i >= n) break;
    std::string field;
    // A quoted field keeps commas and line ends up to the next quote; without a closing quote it
    // takes the rest of the text.
    if (text[i] == '"') {
      ++i;
      while (i < n && text[i] != '"') field += text[i++];
      if (i < n) ++i;  // the closing quote
      while (i < n && isBlank(text[i])) ++i;
    } else {
      while (i < n && text[i] != ',' && !isLineEnd(text[i])) field += text[i++];
      field = trimBlanks(field);
    }
    fields.push_back(field);
    if (i < n && text[i] == ',') {
      ++i;
      // A comma at the end of a line leaves an empty field after it.
      std::size_t j = i;
      while (j < n && isBlank(text[j])) ++j;
      // So "a,\n" gives "a" and ""; i is left on the line end, which then adds no further field.
      if (j >= n || isLineEnd(text[j])) fields.emplace_back();
      i = j;
    }
  }
  return fields;
}

std::optional<std::string> versionOfProduct(const std::string& listText, const std::string& productNumber) {
  const std::vector<std::string> fields = delimitedFields(listText);
  for (std::size_t i = 0; i < fields.size(); i += 2) {
    const std::string& product = fields[i];
    // An empty or blank product field, such as an empty line, ends the search.
    if (trimBlanks(product).empty()) return std::nullopt;
    if (product == productNumber) {
      if (i + 1 >= fields.size()) return std::nullopt;
      return fields[i + 1];
    }
  }
  return std::nullopt;
}

namespace {

std::int16_t versionPart(const std::string& part, const std::string& whole) {
  const std::string digits = trimBlanks(part);
  int value = 0;
  const char* begin = digits.data();
  const char* end = digits.data() + digits.size();
  if (begin != end && *begin == '+') ++begin;
  const auto [rest, error] = std::from_chars(begin, end, value);
  // A leading plus is skipped above because from_chars rejects it; " 12 " gives 12, while "1a" or
  // an empty part throws error 13.
  if (digits.empty() || error != std::errc() || rest != end) {
    throw Error(13, "Type mismatch: version part \"" + part + "\" of \"" + whole + "\"");
  }
  // A number too large for an int, such as 99999999999, has already failed from_chars and thrown
  // error 13.
  if (value < -32768 || value > 32767) throw Error(6, "Overflow: version part \"" + part + "\" of \"" + whole + "\"");
  return static_cast<std::int16_t>(value);
}

}  // namespace

Version parseVersion(const std::string& text) {
  const auto first = text.find('.');
  const auto second = first == std::string::npos ? std::string::npos : text.find('.', first + 1);
  if (second == std::string::npos) {
    throw Error(5, "Invalid procedure call or argument: version \"" + text + "\" has not three parts");
  }
  Version version;
  version.major = versionPart(text.substr(0, first), text);
  version.minor = versionPart(text.substr(first + 1, second - first - 1), text);
  version.revision = versionPart(text.substr(second + 1), text);
  return version;
}

int newerVersionText(const Version& running, const Version& listed) {
  // The first part that differs decides: running 3.1.0 against listed 3.0.5 gives 0 although the
  // revision is lower.
  if (running.major != listed.major) return running.major < listed.major ? kTextNewMajorVersion : 0;
  if (running.minor != listed.minor) return running.minor < listed.minor ? kTextNewMinorVersion : 0;
  return running.revision < listed.revision ? kTextNewRevision : 0;
}

}  // namespace strovia::versions

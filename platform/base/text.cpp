/*
 * ASCII-only text helpers that never consult the locale; other bytes pass through unchanged.
 */
#include "platform/base/text.h"

namespace strovia {

std::string trimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  // A text of spaces only, or an empty one, gives an empty string.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

std::string upperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string lowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::size_t utf8PrefixBytes(std::string_view text, std::size_t characters) {
  std::size_t offset = 0;
  for (std::size_t seen = 0; offset < text.size(); ++offset) {
    if ((static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80) continue;  // a continuation byte
    // Only lead bytes are counted, and the cut is the offset of the lead byte that follows
    // `characters` of them. For "aéb" and 2 characters, the two bytes of é are passed and 3 is
    // returned.
    if (seen++ == characters) return offset;
  }
  return text.size();
}

}  // namespace strovia

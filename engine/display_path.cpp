#include "engine/display_path.h"

#include "common/error_log.h"
#include "platform/base/text.h"

namespace strovia::engine {
namespace {

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The byte offset at which character `index` begins (the text's size when it has fewer).
std::size_t offsetOfCharacter(std::string_view text, std::size_t index) { return utf8PrefixBytes(text, index); }

}  // namespace

std::size_t characterCount(std::string_view text) {
  std::size_t count = 0;
  for (char c : text) {
    if (!isContinuationByte(c)) ++count;
  }
  return count;
}

std::string firstCharacters(std::string_view text, std::size_t count) {
  return std::string(text.substr(0, offsetOfCharacter(text, count)));
}

std::string lastCharacters(std::string_view text, std::size_t count) {
  const std::size_t total = characterCount(text);
  if (count >= total) return std::string(text);
  return std::string(text.substr(offsetOfCharacter(text, total - count)));
}

std::string shorten_path(const std::string& path, int width) {
  try {
    const std::size_t length = characterCount(path);
    if (width < 0) width = 0;
    const auto limit = static_cast<std::size_t>(width);
    if (length <= limit) return path;
    if (limit <= 3) return firstCharacters("...", limit);
    // The "/" that ends the first folder: the first one after the root's.
    std::size_t keep = 0;  // characters kept from the beginning, that "/" included
    if (const auto slash = path.find('/', 1); slash != std::string::npos) keep = characterCount(path.substr(0, slash + 1));
    if (keep + 3 > limit) keep = 0;
    return firstCharacters(path, keep) + "..." + lastCharacters(path, limit - 3 - keep);
  } catch (...) {
    reportCurrentException("shorten_path of Formular frmMain_Strovia", 0);
    return firstCharacters(path, width > 0 ? static_cast<std::size_t>(width) : 0);
  }
}

}  // namespace strovia::engine

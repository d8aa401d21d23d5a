#pragma once
// Small text helpers with the meaning the program gives them: "blanks" are spaces only (tabs and line ends stay),
// and upper or lower case changes ASCII letters only, so UTF-8 text passes through unharmed.

#include <cstddef>
#include <string>
#include <string_view>

namespace strovia {

// The line end of the program's messages, logs and files.
inline constexpr const char* kCrLf = "\r\n";

std::string trimBlanks(std::string_view text);
std::string upperAscii(std::string_view text);
std::string lowerAscii(std::string_view text);
bool startsWith(std::string_view text, std::string_view prefix);
bool endsWith(std::string_view text, std::string_view suffix);
// The bytes that the first `characters` UTF-8 characters of `text` take (all of it when it has
// fewer): a cut there never splits a character.
std::size_t utf8PrefixBytes(std::string_view text, std::size_t characters);

}  // namespace strovia

#pragma once
// Small text helpers with the meaning the program gives them: "blanks" are spaces only (tabs and line ends stay),
// and upper or lower case changes ASCII letters only, so UTF-8 text passes through unharmed.

#include <string>
#include <string_view>

namespace strovia {

std::string trimBlanks(std::string_view text);
std::string upperAscii(std::string_view text);
std::string lowerAscii(std::string_view text);
bool startsWith(std::string_view text, std::string_view prefix);
bool endsWith(std::string_view text, std::string_view suffix);

}  // namespace strovia

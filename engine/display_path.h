#pragma once
// The display form of a path in news lines and logs (fMainForm.shorten_path), used with the widths
// 65 (archive writer), 71 (file copy) and 40 (folder synchronisation).
//
// A path of at most `width` characters comes back unchanged. A longer one keeps its beginning up
// to and including the "/" that ends its first folder (the first "/" after the root), then "...",
// then its end, `width` characters in all:
//   /home/anna/Projects/2005/Reports/Quarterly/Summary of the first quarter.doc   (75 characters)
//   /home/.../2005/Reports/Quarterly/Summary of the first quarter.doc             (width 65)
// When there is no such "/", or the first folder is so long that its beginning leaves no room,
// the result is "..." and the last `width` - 3 characters. Characters are UTF-8 characters: a
// character is never cut in two.

#include <cstddef>
#include <string>
#include <string_view>

namespace strovia::engine {

std::string shorten_path(const std::string& path, int width);

// UTF-8 helpers of the display texts: the number of characters, and the first / last `count`
// characters.
std::size_t characterCount(std::string_view text);
std::string firstCharacters(std::string_view text, std::size_t count);
std::string lastCharacters(std::string_view text, std::size_t count);

}  // namespace strovia::engine

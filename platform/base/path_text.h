#pragma once
// Paths taken by their text alone: no link is followed and nothing is looked up.

#include <string>
#include <string_view>

namespace strovia {

// Whether `path` lies at or below `folder`. Both are expected in the same form (both absolute and
// normalised); a trailing "/" of the folder is ignored, and "/" holds every absolute path.
//
//   isAtOrBelow("/home/bob/data", "/home/bob")   true
//   isAtOrBelow("/home/bobby", "/home/bob")      false
bool isAtOrBelow(std::string_view path, std::string_view folder);

// `path` without its trailing "/" characters; "/" stays "/".
std::string withoutTrailingSlash(std::string path);

}  // namespace strovia

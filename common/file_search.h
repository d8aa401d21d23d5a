#pragma once
// The name search behind FileExists, Findfile, GetFileCount and DeleteFiles: a pattern is a folder
// and a last component that may hold "*" and "?".

#include <string>
#include <string_view>
#include <vector>

namespace strovia::fileSearch {

bool hasWildcards(std::string_view name);
// "*" matches any run of characters (none too), "?" exactly one; case counts. A pattern ending in
// ".*" also matches the names without a dot ("*.*" matches every name).
bool matchesPattern(std::string_view pattern, std::string_view name);

struct Pattern {
  std::string prefix;  // the text before the last component, with its "/" ("" for a bare name)
  std::string name;    // the last component
  std::string folder() const { return prefix.empty() ? "." : prefix; }
  std::string pathOf(const std::string& entry) const { return prefix + entry; }
};
Pattern splitPattern(const std::string& pattern);

// The names of the folder's entries that match the pattern's last component, in name order ("."
// and ".." never). A last component without wildcards is looked up directly. Throws
// std::system_error when the folder cannot be listed.
std::vector<std::string> matchingNames(const Pattern& pattern);

}  // namespace strovia::fileSearch

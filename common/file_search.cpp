/*
 * Matches names against a last path component holding "*" and "?" and lists the matching entries
 * of a folder. splitPattern cuts a pattern at its last "/", and matchingNames checks a
 * wildcard-free name with lstat or else filters the folder's entries through matchesPattern.
 */
#include "common/file_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <system_error>

namespace strovia::fileSearch {
namespace {

// Backtracking matcher with one saved star: on a mismatch the last "*" swallows one more
// character. Example: "a*c" against "abc" saves the star at n=1, fails 'c' against 'b', retries
// from n=2 and matches.
bool matchFrom(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0;
  std::size_t starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool hasWildcards(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

bool matchesPattern(std::string_view pattern, std::string_view name) {
  if (matchFrom(pattern, name)) return true;
  // Example: "readme.*" fails on "readme", so "readme" is tried again; a name holding a dot gets
  // no second try.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos)
    return matchFrom(pattern.substr(0, pattern.size() - 2), name);
  return false;
}

Pattern splitPattern(const std::string& pattern) {
  const auto slash = pattern.rfind('/');
  if (slash == std::string::npos) return {"", pattern};
  return {pattern.substr(0, slash + 1), pattern.substr(slash + 1)};
}

std::vector<std::string> matchingNames(const Pattern& pattern) {
  std::vector<std::string> names;
  if (pattern.name.empty()) return names;
  if (!hasWildcards(pattern.name)) {
    struct stat status {};
    if (lstat(pattern.pathOf(pattern.name).c_str(), &status) == 0) names.push_back(pattern.name);
    return names;
  }
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(pattern.folder().c_str()), closedir);
  if (!dir) throw std::system_error(errno, std::generic_category(), "cannot list " + pattern.folder());
  while (const dirent* entry = readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (matchesPattern(pattern.name, name)) names.emplace_back(name);
  }
  // readdir gives no set order, so the sort makes the result byte-wise name order.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace strovia::fileSearch

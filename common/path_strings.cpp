/*
 * Splits, completes and checks POSIX path texts, with "/" as the separator and "/" as the root.
 * Each function catches any exception and reports it under its own place text; the first four then
 * return what they have so far, and IsValidFilename returns false.
 */
#include "common/path_strings.h"

#include "common/error_log.h"

#include <string_view>

namespace QVZ_File_Dir {
namespace {

constexpr char kSeparator = '/';
constexpr std::string_view kRoot = "/";
constexpr std::size_t kMaxFolderComponent = 254;
constexpr std::size_t kMaxLastComponent = 255;

// The control characters include NUL, so a name with an embedded zero byte is refused.
bool isForbidden(unsigned char c) {
  if (c < 0x20 || c == 0x7F) return true;
  switch (c) {
    case '\\':
    case ':':
    case '*':
    case '?':
    case '<':
    case '>':
    case '|':
    case '"':
      return true;
    default:
      return false;
  }
}

bool componentIsValid(std::string_view component, std::size_t maxBytes) {
  if (component.size() > maxBytes) return false;
  for (unsigned char c : component) {
    if (isForbidden(c)) return false;
  }
  return true;
}

}  // namespace

std::string sFixDirString(const std::string& path) {
  std::string result;
  try {
    result = path;
    if (result.empty() || result.back() != kSeparator) result += kSeparator;
  } catch (...) {
    strovia::reportCurrentException("sFixDirString of Modul QVZ_File_Dir", 0);
  }
  return result;
}

std::string sParsePath(const std::string& path) {
  std::string result;
  try {
    // kRoot is one character long, so only "", "/" and one-character paths go here, and each comes
    // back ending in "/".
    if (path.size() < kRoot.size() + 1) return sFixDirString(path);
    const std::size_t last = path.rfind(kSeparator);
    if (last == std::string::npos) return result;
    // A last "/" at position 0 means a path directly below the root, such as "/file.txt", which
    // gives "/" rather than the empty text.
    result = last == 0 ? std::string(kRoot) : path.substr(0, last);
  } catch (...) {
    strovia::reportCurrentException("sParsePath of Modul QVZ_File_Dir", 0);
  }
  return result;
}

std::string sParseFile(const std::string& path) {
  std::string result;
  try {
    const std::size_t last = path.rfind(kSeparator);
    result = last == std::string::npos ? path : path.substr(last + 1);
  } catch (...) {
    strovia::reportCurrentException("sParseFile of Modul QVZ_File_Dir", 0);
  }
  return result;
}

std::string sParseLastDir(std::string& path) {
  std::string result;
  try {
    if (path == kRoot) return path;
    // Changes the caller's text: "/a/b/" is left as "/a/b" and gives "b".
    if (!path.empty() && path.back() == kSeparator) path.pop_back();
    const std::size_t last = path.rfind(kSeparator);
    result = last == std::string::npos ? path : path.substr(last + 1);
  } catch (...) {
    strovia::reportCurrentException("sParseLastDir of Modul QVZ_File_Dir", 0);
  }
  return result;
}

bool IsValidFilename(const std::string& name) {
  try {
    if (name.empty() || name == "." || name == kRoot) return false;
    std::string_view rest = name;
    // Each component followed by a "/" is held to 254 bytes and the remainder after the last "/"
    // to 255; in "a//b" the empty middle component passes.
    for (std::size_t slash = rest.find(kSeparator); slash != std::string_view::npos;
         slash = rest.find(kSeparator)) {
      if (!componentIsValid(rest.substr(0, slash), kMaxFolderComponent)) return false;
      rest.remove_prefix(slash + 1);
    }
    return componentIsValid(rest, kMaxLastComponent);
  } catch (...) {
    strovia::reportCurrentException("IsValidFilename of Modul QVZ_File_Dir", 0);
    return false;
  }
}

}  // namespace QVZ_File_Dir

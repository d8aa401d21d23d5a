/*
 * Decides which texts may name a profile file: isValidProfileName holds the rules that every name
 * must meet, and refusedNewProfileName adds the characters that a new name may not contain.
 */
#include "profiles/profile_name.h"

#include "platform/base/text.h"

#include <algorithm>

namespace strovia::profiles {

bool isValidProfileName(const std::string& name) {
  if (name.empty()) return false;
  // Any ".." is refused, even inside a name such as "a..b", and so is "/", so the name cannot
  // reach outside the profile folder.
  if (name.find('/') != std::string::npos || name.find("..") != std::string::npos) return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    // The cast to unsigned makes bytes above 0x7F pass instead of reading as negative values below
    // 0x20.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

bool refusedNewProfileName(const std::string& name, bool blankInside) {
  if (trimBlanks(name).empty() || !isValidProfileName(name)) return true;
  // The blank is the only difference between the two sets: "my backup" is refused with
  // `blankInside` and accepted without it.
  return name.find_first_of(blankInside ? "\\/:?*<>|\" " : "\\/:?*<>|\"") != std::string::npos;
}

}  // namespace strovia::profiles

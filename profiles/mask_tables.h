#pragma once
// The three mask tables of the current profile: the file exclusions, the excluded folder names and
// the file inclusions. The profile store parses the profile's three mask boxes into them whenever a
// profile is loaded or a mask box is left; the file filters of a run test names against them.
//
// Each table has the slots 0 to 50: slot 0 (`count`) holds the number of masks in use, slots 1 to
// count (`mask[1]`...) the masks, upper-cased, in the order typed. Slots above the count keep what
// an earlier parse left there and are never read. A table never filled holds no masks.
//
// The masks follow the wildcard rules of common/like_pattern.h. The filters compare names without
// regard to the case of letters (ASCII and the Western code page's letters), so the parser's
// upper-casing only has to be upperAscii (platform/base/text.h).

#include <array>
#include <string>

namespace strovia::profiles {

struct MaskTable {
  static constexpr int kMaxMasks = 50;
  int count = 0;                             // slot 0
  std::array<std::string, kMaxMasks + 1> mask;  // slots 1..50; mask[0] is not used
};

}  // namespace strovia::profiles

extern strovia::profiles::MaskTable g_Exclusions;     // file masks; a matching file is left out
extern strovia::profiles::MaskTable g_DirExclusions;  // folder-name masks; a matching folder is left out
extern strovia::profiles::MaskTable g_Inclusions;     // file masks; a matching file counts as included

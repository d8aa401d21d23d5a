/*
 * Turns a mask box's text into a list of masks, then copies that list into a mask table whose
 * count becomes the list's length.
 */
#include "profiles/mask_lists.h"

#include <algorithm>

#include "platform/base/text.h"

namespace strovia::profiles {

std::vector<std::string> parseMaskList(const std::string& text, bool fileMasks) {
  std::vector<std::string> masks;
  std::string rest = text;
  for (;;) {
    for (const char separator : {',', ' ', ';'}) {
      if (!rest.empty() && rest.front() == separator) rest.erase(0, 1);
    }
    // The cap is tested after separators are dropped, so text after the fiftieth mask is ignored,
    // and a lone trailing separator ends the loop without adding a mask.
    if (static_cast<int>(masks.size()) >= MaskTable::kMaxMasks || rest.empty()) break;

    std::size_t end = rest.find(',');
    if (end == std::string::npos) end = rest.find(' ');
    if (end == std::string::npos) end = rest.find(';');
    // With no separator left, the mask runs to the end of the text, and the end+1 test below stops
    // the loop.
    if (end == std::string::npos) end = rest.size();

    std::string mask = upperAscii(rest.substr(0, end));
    if (fileMasks && mask.find('.') == std::string::npos) mask = "*." + mask;
    masks.push_back(std::move(mask));

    // A separator at the very end adds nothing.
    if (end + 1 >= rest.size()) break;
    rest.erase(0, end + 1);
  }
  return masks;
}

void storeMasks(MaskTable& table, const std::vector<std::string>& masks) {
  // More than fifty masks are cut to fifty; slot n takes masks[n-1], so three masks fill slots 1
  // to 3 and set count to 3.
  const int count = std::min(static_cast<int>(masks.size()), MaskTable::kMaxMasks);
  for (int slot = 1; slot <= count; ++slot)
    table.mask[static_cast<std::size_t>(slot)] = masks[static_cast<std::size_t>(slot - 1)];
  table.count = count;
}

}  // namespace strovia::profiles

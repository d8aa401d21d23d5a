#include "profiles/mask_matching.h"

#include "common/error_log.h"
#include "common/like_pattern.h"
#include "platform/base/product.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace strovia::profiles {
namespace {

constexpr long kErrInvalidPattern = 93;

// The compiled masks by their text. Every mask the user ever typed in this run is a handful of
// entries, so the cache is never trimmed.
const LikePattern& compiled(const std::string& mask, const std::string& place) {
  static std::unordered_map<std::string, std::unique_ptr<LikePattern>> cache;
  auto it = cache.find(mask);
  if (it == cache.end()) {
    it = cache.emplace(mask, std::make_unique<LikePattern>(mask, true)).first;
    if (!it->second->valid())
      QVZ_ErrorLog::ReportError(true, product::kProductName, place, 0, kErrInvalidPattern,
                                it->second->error() + " (mask \"" + mask + "\")");
  }
  return *it->second;
}

int masksInUse(const MaskTable& table) { return std::clamp(table.count, 0, MaskTable::kMaxMasks); }

}  // namespace

bool maskTableMatches(const MaskTable& table, std::string_view subject, const std::string& place) {
  const int count = masksInUse(table);
  if (count == 0) return false;
  const LikeText text(subject, true);  // prepared once for every mask
  for (int slot = 1; slot <= count; ++slot) {
    const LikePattern& pattern = compiled(table.mask[static_cast<std::size_t>(slot)], place);
    if (pattern.valid() && pattern.matches(text)) return true;
  }
  return false;
}

void checkMaskTable(const MaskTable& table, const std::string& place) {
  const int count = masksInUse(table);
  for (int slot = 1; slot <= count; ++slot) compiled(table.mask[static_cast<std::size_t>(slot)], place);
}

}  // namespace strovia::profiles

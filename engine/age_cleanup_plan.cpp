#include "engine/age_cleanup_plan.h"

#include "common/error_log.h"
#include "engine/archive_state_store.h"
#include "engine/run_state.h"

#include <sys/stat.h>

namespace strovia::engine {
namespace {

// Whether a recorded part (its location) that lies directly in the cleaned folder has gone from it.
bool goneFromFolder(AgeCleanUpPlan& plan, const std::string& part) {
  if (part.size() <= plan.folder.size() || !part.starts_with(plan.folder)) return false;
  if (part.find('/', plan.folder.size()) != std::string::npos) return false;
  auto known = plan.present.find(part);
  if (known == plan.present.end()) {
    struct stat status {};
    known = plan.present.emplace(part, lstat(part.c_str(), &status) == 0).first;
  }
  return !known->second;
}

}  // namespace

bool takenAgainForAgeCleanUp(const std::string& path) {
  AgeCleanUpPlan& plan = runState().ageCleanUp;
  if (!plan.on) return false;
  std::optional<std::string> part;
  try {
    part = archiveStateStore().latestCopy(path);
  } catch (...) {
    // A store that cannot be read knows no copy: the file is taken. Said once per run.
    if (!plan.storeFailed) reportCurrentException("takenAgainForAgeCleanUp", 0);
    plan.storeFailed = true;
    return true;
  }
  if (!part || part->empty()) return true;
  // A part recorded by an earlier version names its folder as it was typed then.
  const std::string location = plan.locations.of(*part);
  return plan.parts.count(location) != 0 || goneFromFolder(plan, location);
}

}  // namespace strovia::engine

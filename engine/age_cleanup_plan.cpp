#include "engine/age_cleanup_plan.h"

#include "common/error_log.h"
#include "engine/archive_state_store.h"
#include "engine/run_state.h"

#include <sys/stat.h>

namespace strovia::engine {
namespace {

// Whether a recorded part that lies directly in the cleaned folder has gone from it.
bool goneFromFolder(AgeCleanUpPlan& plan, const std::string& part) {
  if (part.size() <= plan.folder.size() || part.compare(0, plan.folder.size(), plan.folder) != 0) return false;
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
  return plan.parts.count(*part) != 0 || goneFromFolder(plan, *part);
}

}  // namespace strovia::engine

#include "engine/age_cleanup_plan.h"

#include "common/error_log.h"
#include "engine/archive_state_store.h"
#include "engine/run_state.h"

#include <sys/stat.h>

#include <cerrno>

namespace strovia::engine {
namespace {

// Whether nothing is at `path`, as far as the file system says (a path that cannot be tested
// counts as something there).
bool nothingAt(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) != 0 && errno == ENOENT;
}

// Whether a recorded part lay directly in the cleaned folder, however that folder was reached when
// it was recorded, and has gone from it.
bool isGoneFromFolder(const AgeCleanUpPlan& plan, const std::string& part) {
  if (!part.starts_with('/')) return false;
  const std::size_t slash = part.rfind('/');
  const std::string folder = slash == 0 ? std::string("/") : part.substr(0, slash);
  struct stat status {};
  if (plan.folderFile && stat(folder.c_str(), &status) == 0 &&
      std::pair(status.st_dev, status.st_ino) == *plan.folderFile) {
    return nothingAt(part);
  }
  // A part recorded by an earlier version names its folder as it was typed then.
  const std::string location = partLocation(part);
  if (location.size() <= plan.folder.size() || !location.starts_with(plan.folder)) return false;
  if (location.find('/', plan.folder.size()) != std::string::npos) return false;
  return nothingAt(location);
}

bool goneFromFolder(AgeCleanUpPlan& plan, const std::string& part) {
  auto known = plan.gone.find(part);
  if (known == plan.gone.end()) known = plan.gone.emplace(part, isGoneFromFolder(plan, part)).first;
  return known->second;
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
  return plan.deleting.includes(*part) || goneFromFolder(plan, *part);
}

}  // namespace strovia::engine

/*
 * Logs chosen files the run could not back up and counts each path once in the run state. The
 * first counted path and its reason are kept for the summary text. countNotBackedUp logs and then
 * counts; a caller that has already logged calls countLoggedNotBackedUp alone.
 */
#include "engine/files_not_backed_up.h"

#include "common/error_log.h"
#include "engine/run_state.h"
#include "platform/base/product.h"

namespace strovia::engine {

void logNotStored(const std::string& path, const std::string& reason, const std::string& place, long step) {
  QVZ_ErrorLog::ReportError(false, product::kProductName, place, step, 0, path + ": " + reason);
}

void countLoggedNotBackedUp(const std::string& path, const std::string& reason) {
  RunState& run = runState();
  // Each chosen path counts once, however many steps find it missing.
  if (!run.pathsNotBackedUp.insert(path).second) return;
  // The increment returns the old count, so only the first counted path sets firstNotBackedUp.
  if (run.filesNotBackedUp++ == 0) run.firstNotBackedUp = path + ": " + reason;
}

void countNotBackedUp(const std::string& path, const std::string& reason, const std::string& place, long step) {
  logNotStored(path, reason, place, step);
  countLoggedNotBackedUp(path, reason);
}

long filesNotBackedUp() { return runState().filesNotBackedUp; }

std::string notBackedUpText() {
  const RunState& run = runState();
  if (run.filesNotBackedUp == 0) return "";
  const std::string count = std::to_string(run.filesNotBackedUp);
  const std::string files = run.filesNotBackedUp == 1 ? " chosen file was" : " chosen files were";
  // Two counted files give "2 chosen files were not backed up (the first: PATH: REASON)".
  return count + files + " not backed up (the first: " + run.firstNotBackedUp + ")";
}

}  // namespace strovia::engine

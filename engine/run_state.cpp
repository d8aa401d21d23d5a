/*
 * Holds the program's single run state and the few operations over it. runState() hands every
 * caller the same object. resetRunState returns its fields to their start values, and
 * closeRunFiles shuts the log and the open part at clean-up. runOutcome weighs the stop request
 * and the failure fields above the outcome the run recorded.
 */
#include "engine/run_state.h"

#include "common/error_log.h"
#include "platform/instance_lock.h"
#include "platform/zip_archive.h"

namespace strovia::engine {

RunState& runState() {
  // A function-local static is built on the first call and shared by every later one.
  static RunState state;
  return state;
}

void closeRunFiles() noexcept {
  RunState& state = runState();
  // The log's close is noexcept and reports its own failures, so only the archive's Close needs
  // the guard.
  state.LogFileNo.close();
  try {
    if (state.Zip) state.Zip->Close();
  } catch (...) {
    reportCurrentException("closeRunFiles", 0, false);
  }
}

RunOutcome runOutcome() {
  const RunState& state = runState();
  // A stop wins over any failure: a stopped run whose delivery also failed is reported as Stopped.
  if (state.g_StopRequested) return RunOutcome::Stopped;
  if (state.deliveryFailed || state.specialBackupFailed || state.filesNotBackedUp > 0 ||
      !state.destinationNotAvailable.empty())
    return RunOutcome::Failed;
  return state.outcome;
}

platform::StopTest stopTestOfRun() {
  // The lambda reads the state at each call, so a stop requested after the test was handed out is
  // still seen.
  return [] { return runState().g_StopRequested; };
}

void resetRunState() {
  RunState& state = runState();
  state.LogFileNo.close();
  // Resetting drops the archive object without calling Close, unlike closeRunFiles.
  state.Zip.reset();
  state.g_StopRequested = false;
  state.g_RunStartTimer = 0;
  state.runStartTime = {};
  state.runStartMonotonic = {};
  state.g_LastBackupDate = {};
  state.g_MediaFreeSpace = 0;
  state.DestDir.clear();
  state.TempDir.clear();
  state.g_ZipTempPath.clear();
  state.g_ZipDestPath.clear();
  state.g_ZipLogPath.clear();
  state.g_ZipFileName.clear();
  state.partNumber = 0;
  state.partBaseName.clear();
  state.partContinued = false;
  state.partLock.reset();
  state.serverNotListed = false;
  state.partId.clear();
  state.ZipSize = 0;
  state.MaxZipSize = 0;
  state.partNumbersUsedUp = false;
  state.partAwaitingDelivery = false;
  state.deliveryFailed = false;
  state.specialBackupFailed = false;
  state.destinationNotAvailable.clear();
  state.filesNotBackedUp = 0;
  state.firstNotBackedUp.clear();
  state.pathsNotBackedUp.clear();
  state.filesFilteredOut = 0;
  state.tickedFolderLeftOut = false;
  state.leftoverCutOff = {};
  state.ageCleanUp = {};
  state.partsDelivered = 0;
  state.g_FoundFiles.clear();
  state.flatNames.start(false, nullptr);
  state.CurFileSize = 0;
  state.CurFileAttr = 0;
  state.ArchiveBitSet = false;
  state.resetArchiveBit = false;
  state.walkedPath.clear();
  state.walkedStatus.reset();
  state.TotalFiles = 0;
  state.TotalUncompressed = 0;
  state.TotalCompressed = 0;
  state.totalsAwaitingDelivery.clear();
  state.BackUpSeconds = 0;
  state.archiveTotals = true;
  state.anythingAdded = false;
  // The outcome starts as Failed, so a run that never sets it ends as failed.
  state.outcome = RunOutcome::Failed;
  state.lastDeliveredPart.clear();
  state.lastDeliveredSize = 0;
  state.lastDeliveredMembers = 0;
  state.deliveredFiles.clear();
}

}  // namespace strovia::engine

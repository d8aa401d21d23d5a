/*
 * Fills the run's table of destination calls with lambdas that forward to the disk, disc recorder,
 * file copy and age clean-up functions. The engine reaches these functions through that table.
 * Each call of plugRunCalls overwrites every slot it sets.
 */
#include "destinations/run_calls.h"

#include "destinations/age_cleanup.h"
#include "destinations/disc_image.h"
#include "destinations/disk.h"
#include "destinations/file_copy.h"
#include "engine/destination_calls.h"

namespace strovia::destinations {

void plugRunCalls(engine::DestinationCalls& calls) {
  calls.Update_Media = [] { return A_Strovia_Disk::Update_Media(); };
  calls.Get_DiskFree = [](const std::string& path) { return A_Strovia_Disk::Get_DiskFree(path); };
  // A failed OpenCopy2CD falls through to askForNextDisc, and the slot is true when either
  // succeeds. askForNextDisc is never reached once OpenCopy2CD succeeds.
  calls.OpenCopy2CD = [] { return discRecorder().OpenCopy2CD() || askForNextDisc(); };
  calls.recorderAddress = [] { return discRecorder().recorderAddress(); };
  calls.listDiscFiles = [] { return discRecorder().listDiscFiles(); };
  calls.burnDisc = [] { return burnDisc(); };
  calls.settleCopiedFiles = [] { return settleCopiedFiles(); };
  calls.copyAhead = [](const std::vector<engine::NamedCopy>& files) { copyAhead(files); };
  calls.forgetCopiesAhead = [] { forgetCopiesAhead(); };
  // The age clean-up reports under the delivery's place, where it ran after each part before.
  calls.planAgeCleanUp = [] { return planAgeCleanUp("Zip_Copy"); };
  // Runs the given plan under the same "Zip_Copy" place that its planning used.
  calls.runAgeCleanUp = [](const engine::AgeCleanUpPlan& plan) { runAgeCleanUp(plan, "Zip_Copy"); };
}

}  // namespace strovia::destinations

#pragma once
// The age clean-up of archive delivery: the archives, encrypted archives and run logs of one
// profile and archive period that have grown older than the profile's limit are deleted from the
// destination folder.
//
// Only names that are, literally, an archive name of this profile and period are touched: the
// profile name, the period's tag and a date text of its form, then an optional "__" and part number
// (no leading zero), then ".zip", ".zip.cry", ".zip.log" or ".zip.cry.log". No pattern is made of
// the profile name, so a name holding "*", "?" or "_Strovia_" finds only its own archives, and a
// file that merely begins like an archive ("Standard_Strovia_d_notes.zip") is never deleted.
//   daily    Standard_Strovia_d_20050215__3.zip        date text yyyymmdd
//   weekly   Standard_Strovia_w_200517.zip.cry         the year and the week number 1 to 54
//   monthly  Standard_Strovia_m_200502__1.zip.cry.log  yyyymm
//
// A file goes when the day of its last modification (local time; the time of day does not count)
// lies on or before today minus the limit in days; with 0, every such file not dated in the future.
// Regular files only: links, hidden files and folders stay. Files modified since the run began are
// never deleted, so a run never deletes the parts it has delivered itself.
//
// The clean-up is planned before the run's walk (engine/age_cleanup_plan.h: every backup type
// takes again what would lose its only copy) and runs once, after the run's last part, deleting
// only planned files that are still aged then.

#include "engine/age_cleanup_plan.h"
#include "engine/archive_names.h"

#include <chrono>
#include <ctime>
#include <set>
#include <string>

namespace strovia::destinations {

// Whether `fileName` is an archive, encrypted archive or run log of `profileName` and `period`.
bool isArchiveOfPeriod(const std::string& fileName, const std::string& profileName, engine::ArchivePeriod period);

// The aged archives of the profile and period in `folder` (see above), as the folder with a
// trailing "/" followed by the name, leaving out whatever was modified at or after `keepSince`.
// A folder that cannot be listed is reported to the error log under `place`.
std::set<std::string> agedArchives(const std::string& folder, const std::string& profileName, engine::ArchivePeriod period,
                                   long days, std::chrono::system_clock::time_point keepSince, const char* place);

// Deletes those of `paths` that are still aged regular files (see above). Failures are reported
// to the error log under `place`; the clean-up goes on with the next file. Returns how many files
// were deleted.
int deleteAgedArchives(const std::set<std::string>& paths, long days, std::chrono::system_clock::time_point keepSince,
                       const char* place);

// The age clean-up of the current run, from the main window's options: off unless "Delete
// archives older than (days)" is ticked, the destination is a folder (no CD recorder, no CD or
// DVD drive) and the age limit is a number of 0 or more (one that is no number is reported under
// `place`). The run's start (runState().runStartTime) is the time from which nothing is deleted.
engine::AgeCleanUpPlan planAgeCleanUp(const char* place);
// Deletes what is still aged of the plan's files, showing the clean-up's animation and status.
// Before it deletes anything, every file whose latest copy one of them holds loses its record of
// being backed up (ArchiveStateStore::forgetCopiesIn), whichever profile took it there, whether
// or not this run walked it and however the folder was reached when it was recorded
// (engine::PartsBeingDeleted): the next run of any profile that ticks it takes it again. When the
// record cannot be updated, nothing is deleted (reported under `place`).
void runAgeCleanUp(const engine::AgeCleanUpPlan& plan, const char* place);

// Removes the staged copies that a killed run left at the destination, those whose target <name>
// is an archive part or run log of `profileName`: of the marked form (common/staged_leftovers.h),
// by removeLeftover with the run's `cutOff` (runState().leftoverCutOff; a copy that another run
// still writes keeps its lock); of the older form ".<name>.XXXXXX", regular files (never links)
// modified before `runStart`. A copy of this run is never touched. Failures are reported under
// `place`. Returns how many files were removed.
int removeStagedLeftovers(const std::string& folder, const std::string& profileName,
                          std::chrono::system_clock::time_point runStart, const struct timespec& cutOff,
                          const char* place);

}  // namespace strovia::destinations

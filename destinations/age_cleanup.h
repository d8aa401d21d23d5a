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
// never deleted, so a run never deletes the parts it has just delivered itself.

#include "engine/archive_names.h"

#include <chrono>
#include <set>
#include <string>

namespace strovia::destinations {

// Whether `fileName` is an archive, encrypted archive or run log of `profileName` and `period`.
bool isArchiveOfPeriod(const std::string& fileName, const std::string& profileName, engine::ArchivePeriod period);

// Deletes the aged archives of the profile and period in `folder` (see above), keeping whatever was
// modified at or after `keepSince` and the files named in `keepNames`. Failures are reported to
// the error log under `place`; the clean-up goes on with the next file. Returns how many files
// were deleted.
int deleteAgedArchives(const std::string& folder, const std::string& profileName, engine::ArchivePeriod period,
                       long days, std::chrono::system_clock::time_point keepSince,
                       const std::set<std::string>& keepNames, const char* place);

// Removes the staged copies that a killed run left at the destination: regular files (never links)
// in `folder` named ".<name>.XXXXXX" where <name> is an archive part or run log of `profileName`,
// modified before `runStart` (a copy of this run is never touched). Failures are reported under
// `place`. Returns how many files were removed.
int removeStagedLeftovers(const std::string& folder, const std::string& profileName,
                          std::chrono::system_clock::time_point runStart, const char* place);

}  // namespace strovia::destinations

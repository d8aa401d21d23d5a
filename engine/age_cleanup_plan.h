#pragma once
// The age clean-up's plan for one run. With "Delete archives older than (days)" ticked, the run
// works out before its walk which archives (and run logs) at the destination its clean-up will
// delete. The backup types that take only some files (0, 1, 4 and 5) then take again every chosen
// file whose latest delivered copy (engine/archive_state_store.h) lies in one of them, has gone
// from the destination folder, or is not known, so that the clean-up never deletes a file's only
// copy; the first run that deletes archives may therefore take every chosen file once. The
// clean-up itself runs once, after the run's last part, and only when every part was delivered and
// every chosen file stored; it deletes no archive beyond the plan (destinations/age_cleanup.h).
//
// A recorded part is one the clean-up deletes by engine/part_location.h's PartsBeingDeleted, the
// test the clean-up itself clears records by: the same file however the destination folder is
// reached now, or a path that leads to no file under the name of a part it deletes. A recorded part
// has gone from the destination folder when the folder it was recorded in is the cleaned folder
// (by location, or the same folder by device and inode) and holds no such entry now.

#include "engine/part_location.h"

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace strovia::engine {

struct AgeCleanUpPlan {
  bool on = false;              // the clean-up is due at the end of this run
  std::string folder;           // the folder it cleans, resolved, with a trailing "/"
  std::optional<std::pair<dev_t, ino_t>> folderFile;  // that folder's device and inode, when it exists
  std::set<std::string> parts;  // what it will delete there: resolved locations
  long days = 0;                // the age limit
  std::chrono::system_clock::time_point keepSince;  // nothing modified since then is deleted
  PartsBeingDeleted deleting;   // the parts, to match recorded parts against
  // Whether a recorded part has gone from the folder, once asked (a few parts per run).
  std::map<std::string, bool> gone;
  bool storeFailed = false;  // the archive-state store could not be read (reported once)
};

// Whether the run takes `path` again because the planned clean-up would leave it without a copy.
// False while no clean-up is planned; true when the archive-state store cannot be read (reported
// to the error log once per run).
bool takenAgainForAgeCleanUp(const std::string& path);

}  // namespace strovia::engine

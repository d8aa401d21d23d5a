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
// Archive parts are matched by where they lie (engine/part_location.h), not by how the destination
// folder was typed: the plan's folder and parts are resolved locations, and so is a recorded part
// before it is compared with them.

#include "engine/part_location.h"

#include <chrono>
#include <map>
#include <set>
#include <string>

namespace strovia::engine {

struct AgeCleanUpPlan {
  bool on = false;              // the clean-up is due at the end of this run
  std::string folder;           // the folder it cleans, resolved, with a trailing "/"
  std::set<std::string> parts;  // what it will delete there: resolved locations
  long days = 0;                // the age limit
  std::chrono::system_clock::time_point keepSince;  // nothing modified since then is deleted
  // Whether a recorded part in the folder is still there, once asked (a few parts per run).
  std::map<std::string, bool> present;
  PartLocations locations;   // the recorded parts' folders, each resolved once
  bool storeFailed = false;  // the archive-state store could not be read (reported once)
};

// Whether the run takes `path` again because the planned clean-up would leave it without a copy.
// False while no clean-up is planned; true when the archive-state store cannot be read (reported
// to the error log once per run).
bool takenAgainForAgeCleanUp(const std::string& path);

}  // namespace strovia::engine

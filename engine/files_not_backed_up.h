#pragma once
// Chosen files that the run could not back up. A run may fail, but never silently: each such file
// (or folder, or ticked path) is written to the error log with its path and the reason, and counted
// in the run state. A run with any of them ends as failed with the count and the first reason, does
// not move its reference date, and keeps those files' archive bits set (no clear was recorded for
// them).
//
// Counted: a file the backup type took that the archive could not hold (no space, a write error,
// no part could be opened), a source that exists but cannot be read, a file that changed while it
// was read (the date types may never take it again), a folder that cannot be listed, a split file
// whose pieces could not all be stored, a file too large for a part while splitting is off, a
// ticked path that cannot be reached. Not counted (only logged): a file that vanished or stopped
// being a regular file between listing and adding, or the archive part itself.

#include <string>

namespace strovia::engine {

// Logs `path` and `reason` under `place` and step `step`, and counts the file as not backed up.
// A path counts once in a run, however many steps log it.
void countNotBackedUp(const std::string& path, const std::string& reason, const std::string& place, long step);
// Counts a file whose failure the caller has already logged.
void countLoggedNotBackedUp(const std::string& path, const std::string& reason);
// Logs `path` and `reason` only: the file is not counted against the run.
void logNotStored(const std::string& path, const std::string& reason, const std::string& place, long step);

// The files counted in this run.
long filesNotBackedUp();
// "3 chosen files were not backed up (the first: PATH: REASON)"; empty when none was counted.
std::string notBackedUpText();

}  // namespace strovia::engine

#pragma once
// Which of the result rows that name one file holds its newest version. The choice depends only on
// the versions themselves, never on where their rows lie in the grid, how it is sorted or which
// way the rows were selected:
// - A series is the parts of one profile, period and kind (plain or encrypted: a run numbers its
//   part after the highest of its own kind). Its parts follow each other by the date or period in
//   their names, then by their part number, both read as numbers (the unnumbered part first): part
//   10 of a day comes after part 9, week 10 after week 9, whatever order the names have as text.
//   Within one part a later member is the newer; two parts of one name (in two folders) follow
//   each other as below, by their files' writing and then their paths. A part whose name the
//   program does not make is a series of its own.
// - Of each series the newest version counts; among those, the one with the newest stored date;
//   on equal stored dates (they are kept in steps of two seconds) the one whose part file was
//   written later (a part whose writing could not be read counts as the earlier); then the one
//   whose part path comes later as text.

#include "engine/archive_names.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace strovia::restore {

// One row's version of a file.
struct StoredVersion {
  StoredVersion(std::string path, long at, std::chrono::system_clock::time_point date,
                std::optional<std::filesystem::file_time_type> partWritten);

  std::string archivePath;               // the part
  std::optional<engine::PartName> part;  // what its file name says, when the program could have made it
  long position = 0;                     // the member's position in the part
  std::chrono::system_clock::time_point modified;  // the member's stored date
  std::optional<std::filesystem::file_time_type> written;  // when the part's file was last written, if known
};

// When the file at `archivePath` was last written; none when that cannot be read (the part is gone).
std::optional<std::filesystem::file_time_type> partWrittenAt(const std::string& archivePath);

// The position in `versions` of the newest one (see above). `versions` is not empty.
std::size_t newestVersion(const std::vector<const StoredVersion*>& versions);

}  // namespace strovia::restore

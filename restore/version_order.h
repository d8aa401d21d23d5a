#pragma once
// Which of the result rows that name one file holds its newest version. The parts of one profile
// and period follow each other by the date or period in their names, then by their part number,
// both read as numbers (the unnumbered part first): part 10 of a day comes after part 9, week 10
// after week 9, whatever order the names have as text. Within one part a later member is the newer.
// Archive parts whose names cannot be ordered so (another profile's, another period's, an
// encrypted and a plain one, which are numbered apart, a name the program does not make) are
// ordered by the member's stored date, and on a tie the row further down the grid counts as the
// newer. Neither the selection's direction nor the overwrite answer plays a part.

#include "engine/archive_names.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace strovia::restore {

// One row's version of a file.
struct StoredVersion {
  StoredVersion(std::string path, long at, std::chrono::system_clock::time_point date, int gridRow);

  std::string archivePath;               // the part
  std::optional<engine::PartName> part;  // what its file name says, when the program could have made it
  long position = 0;                     // the member's position in the part
  std::chrono::system_clock::time_point modified;
  int row = 0;  // the grid row
};

// Whether `a` is a newer version than `b` (see above; on a tie the row further down the grid).
bool isNewerVersion(const StoredVersion& a, const StoredVersion& b);

// The position in `versions` of the newest one. Each version is weighed against the newest so
// far in grid row order, so that the choice is the same whichever way the rows were selected,
// also where versions of several profiles or periods cannot all be ordered among themselves.
// `versions` is not empty.
std::size_t newestVersion(const std::vector<const StoredVersion*>& versions);

}  // namespace strovia::restore

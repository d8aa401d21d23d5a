#pragma once
// The status of a path as the program's attribute reading takes it. Reading it is separate from
// making attributes of it, so that a walk can read the statuses of many files at once
// (platform/base/parallel_batch.h).

#include <sys/stat.h>

#include <string>

namespace strovia {

// What stat() said of a path (links followed). Where it says the path is missing (ENOENT,
// ENOTDIR), the entry's own status without following a link: `linkOnly` for a link whose target
// is missing, neither for a path that is not there at all.
struct PathStatus {
  int error = 0;  // errno of stat(); 0: `status` is the followed status
  bool linkOnly = false;
  struct ::stat status {};
};

PathStatus readPathStatus(const std::string& path);

}  // namespace strovia

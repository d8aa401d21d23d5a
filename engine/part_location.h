#pragma once
// Where an archive part lies, as the archive-state store records it and the age clean-up matches
// it: the part's folder as the file system resolves it (symbolic links followed, "//", "/./" and
// ".." removed), then "/" and the part's name. A destination folder typed another way between runs
// ("/backup", a link to it, "/backup//", "/backup/./") gives the same location for the same part,
// and a link moved to another folder later does not change what a recorded part was.
//
//   partLocation("/home/anna/link-to-backup//Standard_Strovia_d_20050215__1.zip")
//       -> "/media/backup/Standard_Strovia_d_20050215__1.zip"
//
// Only absolute paths are places in the file system: any other text (a part on the FTP server,
// "ftp:FOLDER/NAME", or an empty one) comes back as it is and matches no location.

#include <sys/types.h>

#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

namespace strovia::engine {

std::string partLocation(const std::string& path);

// partLocation for many recorded parts, each folder resolved once.
class PartLocations {
 public:
  std::string of(const std::string& path);

 private:
  std::unordered_map<std::string, std::string> folders_;  // folder as recorded -> resolved
};

// The archive parts that an age clean-up is about to delete, and the one test of whether a part
// named in the record of backed-up files is one of them. The folder that held a part may be
// reached by another path than the one recorded (renamed, mounted elsewhere, a bind mount, a link
// since removed), so a recorded part is one of them when
//   - its recorded path leads to the same file as one of them (device and inode), or lies at the
//     same location (partLocation) as one of them, or
//   - its recorded path leads to no file (the path, or a folder on it, does not exist) and its
//     file name is one of theirs: the name carries the profile, period, date and part number.
// A recorded path that cannot be tested (no permission, an input/output error) counts as leading
// to a file, so it matches only by location. A part away with its disk keeps its record unless its
// name is among the parts deleted: then its files are taken again once, an extra copy.
//
//   PartsBeingDeleted deleting({"/media/backup/Standard_Strovia_d_20050215__1.zip"});
//   deleting.includes("/media/old-name/Standard_Strovia_d_20050215__1.zip")  -> true (no such file)
//
// Each recorded path is tested once; what the parts are is read when the object is made.
class PartsBeingDeleted {
 public:
  PartsBeingDeleted() = default;
  // `locations`: the parts' paths as the clean-up found them (their locations).
  explicit PartsBeingDeleted(const std::set<std::string>& locations);

  bool includes(const std::string& recordedPart);
  bool empty() const { return locations_.empty(); }

 private:
  bool test(const std::string& recordedPart);

  std::set<std::string> locations_;
  std::set<std::string> names_;
  std::set<std::pair<dev_t, ino_t>> files_;
  std::map<std::string, bool> known_;  // recorded part -> whether it is one of them
  PartLocations resolve_;
};

}  // namespace strovia::engine

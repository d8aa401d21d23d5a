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

#include <string>
#include <unordered_map>

namespace strovia::engine {

std::string partLocation(const std::string& path);

// partLocation for many recorded parts, each folder resolved once.
class PartLocations {
 public:
  std::string of(const std::string& path);

 private:
  std::unordered_map<std::string, std::string> folders_;  // folder as recorded -> resolved
};

}  // namespace strovia::engine

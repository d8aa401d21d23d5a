#include "engine/file_filters.h"

#include "common/error_log.h"
#include "common/file_search.h"
#include "common/number_text.h"
#include "common/path_strings.h"
#include "engine/file_times.h"
#include "engine/files_not_backed_up.h"
#include "engine/folder_listings.h"
#include "engine/run_state.h"
#include "forms/main_form.h"
#include "platform/base/error.h"
#include "platform/base/folder_entries.h"
#include "platform/base/text.h"
#include "platform/clock.h"
#include "profiles/mask_matching.h"
#include "profiles/mask_tables.h"
#include "profiles/number_readings.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <system_error>


namespace strovia::engine {
namespace {

constexpr const char* kFindFilesPlace = "Find_Files of Formular fMainForm";
constexpr const char* kFileFilterPlace = "File_Filter of Formular fMainForm";

}  // namespace

namespace {

// The full paths of the files that `pattern` names, in byte order; nothing for a virtual file
// system. Raises std::system_error when the folder cannot be listed. The listing kept from the
// backup list's build serves while the folder is unchanged; `take` uses it up (the walk).
std::vector<std::string> matchingFiles(const std::string& pattern, bool take) {
  const std::string prefix = pattern.substr(0, pattern.size() - 3);
  const auto slash = pattern.rfind('/');
  const std::string namePattern = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  std::string folder = prefix;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::vector<std::string> files;
  if (folder.empty()) return files;
  // One look at the folder serves both questions.
  struct stat status {};
  const struct stat* now = ::stat(folder.c_str(), &status) == 0 ? &status : nullptr;
  if (onVirtualFileSystem(folder, now)) return files;
  std::optional<std::vector<std::string>> kept = keptFolderFiles(folder, take, now);
  for (const std::string& name : kept ? *kept : listFolderFiles(folder)) {
    if (fileSearch::matchesPattern(namePattern, name)) files.push_back(prefix + name);
  }
  return files;
}

}  // namespace

void appendFoundFiles(std::vector<std::string> files) {
  try {
    std::vector<std::string>& g_FoundFiles = runState().g_FoundFiles;
    if (g_FoundFiles.empty()) g_FoundFiles.emplace_back();
    g_FoundFiles.emplace_back();  // grown by one slot before the first match
    bool first = true;
    for (std::string& file : files) {
      if (first) {
        g_FoundFiles[g_FoundFiles.size() - 2] = std::move(file);
        first = false;
      } else {
        g_FoundFiles.back() = std::move(file);
        g_FoundFiles.emplace_back();
      }
    }
  } catch (...) {
    reportCurrentException(kFindFilesPlace, 0);
  }
}

void Find_Files(const std::string& pattern) {
  try {
    if (pattern.size() < 3) return;
    std::vector<std::string> files;
    try {
      files = matchingFiles(pattern, true);
    } catch (const std::system_error& e) {
      // A folder deleted since the list was built is no failure; one that cannot be read is not
      // "empty" either: the user learns that its files were not backed up.
      std::string folder = pattern.substr(0, pattern.size() - 3);
      while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
      if (!isMissingFolderError(e.code())) countNotBackedUp(folder, e.code().message(), kFindFilesPlace, 1);
    }
    appendFoundFiles(std::move(files));  // the list is grown also when nothing was found
  } catch (...) {
    reportCurrentException(kFindFilesPlace, 0);
  }
}

std::optional<std::vector<std::string>> filesOfFolderEntry(const std::string& pattern) {
  if (pattern.size() < 3) return std::nullopt;
  try {
    return matchingFiles(pattern, true);
  } catch (...) {
    return std::nullopt;  // Find_Files reports the folder when the walk reaches it
  }
}

namespace {

// Thrown when the file was deleted after it was listed: it is left out without a report.
struct Vanished {};

std::chrono::sys_days fileDay(const std::string& path) {
  const auto modified = modificationTime(path);
  if (!modified) {
    if (errno == ENOENT || errno == ENOTDIR) throw Vanished{};
    throw std::system_error(errno, std::generic_category(), path);
  }
  return std::chrono::sys_days(localDate(*modified));
}

// Why the tests failed on a file, without its path (the count names the path).
std::string filterFailure() {
  try {
    throw;
  } catch (const std::system_error& e) {
    return "the file filters could not test it: " + e.code().message();
  } catch (...) {
    return "the file filters could not test it: " + describeCurrentException().text;
  }
}

}  // namespace

FilterAnswer fileFilterAnswer(const std::string& path) {
  if (path.empty()) return FilterAnswer::NotTested;
  try {
    const forms::MainForm& form = fMainForm();
    if (form.chkUsingFilters.Value() != 1) return FilterAnswer::Kept;
    if (File_Excluded(path)) return FilterAnswer::FilteredOut;

    // The file's day is read once, when the first date test needs it.
    std::optional<std::chrono::sys_days> day;
    auto modifiedDay = [&] {
      if (!day) day = fileDay(path);
      return *day;
    };
    const auto limit = std::chrono::sys_days(form.DTPicker1.Value());
    if (form.chkExclOldFiles.Value() == 1 && modifiedDay() < limit) return FilterAnswer::FilteredOut;
    if (form.chkExclYoungFiles.Value() == 1 && modifiedDay() > limit) return FilterAnswer::FilteredOut;
    if (form.chkExclYoungDayFiles.Value() == 1) {
      const double days = profiles::dayLimit(form.txtExclYoungDay.Text());
      const auto today = std::chrono::sys_days(localDate(platform::clock().wallNow()));
      const auto age = static_cast<double>(std::llabs((modifiedDay() - today).count()));
      if (age < days) return FilterAnswer::FilteredOut;
    }
    return FilterAnswer::Kept;
  } catch (const Vanished&) {
    return FilterAnswer::NotTested;
  } catch (...) {
    // A file the filters cannot test is not known to be left out by them: it was chosen and is
    // not backed up, and the run says so.
    try {
      countNotBackedUp(path, filterFailure(), kFileFilterPlace, 0);
    } catch (...) {
      reportCurrentException(kFileFilterPlace, 0);
    }
    return FilterAnswer::NotTested;
  }
}

bool File_Filter(const std::string& path) { return fileFilterAnswer(path) != FilterAnswer::Kept; }

bool File_Excluded(const std::string& path) {
  return profiles::maskTableMatches(g_Exclusions, upperAscii(QVZ_File_Dir::sParseFile(path)),
                          "File_Excluded of Formular fMainForm");
}

bool File_Included(const std::string& path) {
  return profiles::maskTableMatches(g_Inclusions, upperAscii(QVZ_File_Dir::sParseFile(path)),
                          "File_Included of Formular fMainForm");
}

bool File_DirExcluded(const std::string& path) {
  std::string folder = path;
  return profiles::maskTableMatches(g_DirExclusions, upperAscii(QVZ_File_Dir::sParseLastDir(folder)),
                          "File_DirExcluded of Formular fMainForm");
}

}  // namespace strovia::engine

#pragma once
// Which files and folders enter a backup: the file listing of one backup-list entry and the four
// predicates over the main window's current profile values and the three mask tables. They are the
// main window's procedures (fMainForm.Find_Files ...); each reads the window's controls at the
// moment of the call, nothing is cached.
//
// Linux meaning:
// - Find_Files lists the regular files of one folder, hidden ones included; never a folder, a
//   symbolic link (links are not followed), a FIFO, socket or device, and nothing in a virtual file
//   system. The names come in byte order. A folder that no longer exists ends the listing quietly;
//   a folder that cannot be read (no permission) is logged and counted as not backed up
//   (engine/files_not_backed_up.h).
// - The date filters compare the local calendar date of the file's last modification with the
//   user's local dates (DTPicker1, today on the program's clock).
// - Names are compared with the masks without regard to letter case.

#include <optional>
#include <string>
#include <vector>

namespace strovia::engine {

// `pattern` is a folder followed by "/*.*" ("/*.*" for the root). Appends to the run's
// g_FoundFiles (engine/run_state.h) the full paths of the
// folder's files that match the pattern's last component: the list is first grown by one slot, the
// first match goes into the slot below the upper bound, each further one into the next slot and the
// list grows again, so exactly one empty slot ends the list (two when nothing was found).
void Find_Files(const std::string& pattern);
// The same files as a list, for looking ahead at the folders the walk reaches next: the folder's
// kept listing is used up as by Find_Files, and the walk hands the list to appendFoundFiles instead
// of listing the folder again. Nothing (std::nullopt) when the folder cannot be listed: Find_Files
// says why when the walk reaches it.
std::optional<std::vector<std::string>> filesOfFolderEntry(const std::string& pattern);
// Appends to g_FoundFiles what Find_Files would append for a folder whose files are `files`.
void appendFoundFiles(std::vector<std::string> files);

// What the file filter makes of a file.
enum class FilterAnswer {
  Kept,         // it passes
  FilteredOut,  // an exclusion mask or a date test leaves it out
  // There is nothing to test: an empty path, or a file deleted since it was listed (left out
  // quietly); or a test failed on the file (its date cannot be read, the day limit is no number),
  // which is logged and counts the file as not backed up (engine/files_not_backed_up.h).
  NotTested,
};
FilterAnswer fileFilterAnswer(const std::string& path);

// True when the file is left out: an empty path; otherwise, with "Use the file filters" on, a file
// that an exclusion mask matches, is older or younger than DTPicker1 (when those are ticked), or is
// younger than txtExclYoungDay days (when ticked; the limit is any whole number). A file the tests
// fail on is left out and counted as not backed up.
bool File_Filter(const std::string& path);

// True when an exclusion / inclusion mask matches the file name of `path` (the text after its last
// "/").
bool File_Excluded(const std::string& path);
bool File_Included(const std::string& path);
// True when an excluded-folder mask matches the last folder name of `path` (one trailing "/"
// dropped); a bare folder name is its own last name.
bool File_DirExcluded(const std::string& path);

}  // namespace strovia::engine

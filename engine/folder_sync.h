#pragma once
// A_Strovia_FileSync: the "File sync" mode. Brings a destination folder up to date with a source
// folder (one way) or makes the two equal (both ways), comparing files by name, modification time
// (to the whole second), size and attributes. Nothing is ever deleted or moved on either side:
// files and folders are only copied, overwriting the target.
//
// Progress goes to the top of the main window's news box as pair lines (the left path shortened
// and padded to 40 characters, "  -->>  " or "  <<--  ", the right path in full) and sub-folder
// headings ("Synchronyze Dir: " and the folder's name); txtBackUpTime shows the elapsed run time.
// The Stop button ends the sync between entries; copies already made stay.
//
// How files are handled on Linux:
//   - names match exactly (the file system tells "README.txt" from "readme.txt"), for files and
//     sub-folders alike;
//   - a symbolic link is copied as a link (its target text), never followed; FIFOs, sockets and
//     devices are never listed; below the pair passed in, a link in the destination where the
//     source has a folder is an error, never a way into another folder;
//   - a copy keeps the source's modification time and permission bits and is written under a
//     temporary name in the target folder, then renamed into place: an interrupted copy leaves the
//     target as it was and never looks newer than its source;
//   - temporary names have a form of their own (common/staged_leftovers.h): they are never compared
//     or copied, either way; what a killed run left is removed by the next run's comparison of
//     that folder, in the destination and, both ways, in the source (a one-way sync never writes
//     into its source);
//   - a source-only sub-folder (or a missing top destination) is copied whole; a destination that
//     exists but cannot be read is an error, never a reason to copy the tree onto it;
//   - a pair of which one folder lies inside the other (or both are one folder) is refused before
//     anything is copied, also where only the file system tells it (a bind mount of a folder
//     inside the source as the destination); below the pair, a folder that the other side has
//     entered, shown a second time by a mount, is not entered (engine/sync_loops.h).
//
// Every failure goes to the error log with the step in which it happened. The failures that left
// something uncopied (a copy, a folder that cannot be read, a refused pair) are counted in
// syncFailures(): the run ends as failed when it is not 0.

#include <string>
#include <vector>

namespace A_Strovia_FileSync {

// Result codes of the comparison.
inline constexpr int kOnlyInSource = -2;
inline constexpr int kOnlyInDestination = -1;
inline constexpr int kSameTime = 0;
inline constexpr int kSourceNewer = 1;
inline constexpr int kDestinationNewer = 2;
inline constexpr int kSizeDiffers = 4;       // joined by Or
inline constexpr int kAttributesDiffer = 8;  // joined by Or

// One entry of the comparison table: a file name (no folder) and its result code.
struct CompareEntry {
  std::string name;
  int code = 0;
  bool operator==(const CompareEntry&) const = default;
};

enum class Direction { None, ToDestination, ToSource };

// Which way an entry with `code` is copied.
Direction directionOf(int code);

// The comparison table of the files of one folder pair: first every file of the source folder
// (in listing order), then every file found only in the destination. Empty when neither holds a
// file, or when a folder cannot be read (reported). Temporary files of copies are left out; this
// comparison removes none (the sync's own does).
std::vector<CompareEntry> CompareDirectories(const std::string& source, const std::string& destination);

// The files of one folder pair, without sub-folders.
void SynchronizeDirectories(const std::string& source, const std::string& destination, bool bothWays);

// One folder pair and, recursively, every sub-folder pair below it.
void SynchronizeDirectoryTrees(const std::string& source, const std::string& destination, bool bothWays);

// Why the pair cannot be synchronised ("" when it can): one folder lies inside the other.
std::string syncPairRefusal(const std::string& source, const std::string& destination);

// The failures counted since the last reset (see above).
int syncFailures();
void resetSyncFailures();

// The left part of the last progress line.
extern std::string g_SyncShortPath;

}  // namespace A_Strovia_FileSync

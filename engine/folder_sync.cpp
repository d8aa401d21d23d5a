#include "engine/folder_sync.h"

#include "common/error_log.h"
#include "common/file_attributes.h"
#include "common/path_strings.h"
#include "common/staged_leftovers.h"
#include "common/temp_folder_guard.h"
#include "common/unchanged_copy.h"
#include "engine/display_path.h"
#include "engine/news_box.h"
#include "engine/run_totals.h"
#include "engine/run_state.h"
#include "engine/sync_loops.h"
#include "platform/base/error.h"
#include "platform/base/file_io.h"
#include "platform/base/folder_entries.h"
#include "platform/base/product.h"
#include "platform/event_pump.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace A_Strovia_FileSync {

std::string g_SyncShortPath;

namespace {

namespace fs = std::filesystem;
using strovia::ErrorDescription;
using strovia::isStagedCopyName;
using strovia::kStagedCopyMark;
using strovia::leftoverCutOff;
using strovia::removeLeftover;
using strovia::stagedLinkPath;

constexpr const char* kTreePlace = "SynchronizeDirectoryTrees of Modul A_Strovia_FileSync";
constexpr const char* kFolderPlace = "SynchronizeDirectories of Modul A_Strovia_FileSync";
constexpr const char* kComparePlace = "CompareDirectories of Modul A_Strovia_FileSync";

constexpr const char* kToRight = "  -->>  ";
constexpr const char* kToLeft = "  <<--  ";
constexpr std::size_t kLeftWidth = 40;

// The attribute word of a symbolic link: the bit with which the other system marks a link.
constexpr std::int32_t kAttrLink = 0x400;

int g_Failures = 0;

// The start of the synchronisation: a temporary file older than this was left by a killed run.
struct timespec g_RunStart {};

// One entry of a folder, as lstat sees it (links are not followed).
struct FileInfo {
  std::string name;
  long long modifiedSecond = 0;  // the modification time cut to the whole second
  long long size = 0;
  std::int32_t attributes = 0;
};

struct Listing {
  std::vector<FileInfo> files;      // regular files and symbolic links
  std::vector<std::string> folders;  // real sub-folders (a link to a folder is a file)
  std::vector<std::string> temporaryNames;  // copies' temporary files, never compared or copied
};

std::int32_t attributeWord(const std::string& name, const struct stat& status) {
  std::int32_t word = 0;
  if ((status.st_mode & S_IWUSR) == 0) word |= strovia::kAttrReadOnly;
  if (!name.empty() && name[0] == '.') word |= strovia::kAttrHidden;
  if (S_ISLNK(status.st_mode)) word |= kAttrLink;
  return word;
}

bool statNoFollow(const fs::path& path, struct stat& status) { return ::lstat(path.c_str(), &status) == 0; }

bool isFileEntry(const struct stat& status) { return S_ISREG(status.st_mode) || S_ISLNK(status.st_mode); }

FileInfo fileInfo(const std::string& name, const struct stat& status) {
  FileInfo info;
  info.name = name;
  info.modifiedSecond = static_cast<long long>(status.st_mtim.tv_sec);
  info.size = static_cast<long long>(status.st_size);
  info.attributes = attributeWord(name, status);
  return info;
}

// The entries of `folder` in the file system's listing order, each with the status read while
// listing. Throws std::system_error when the folder cannot be read.
Listing listFolder(const fs::path& folder) {
  std::vector<strovia::FolderEntryStatus> entries;
  try {
    entries = strovia::listFolderStatuses(folder.string());
  } catch (const std::system_error& error) {
    throw std::system_error(error.code(), "cannot read the folder " + folder.string());
  }
  Listing listing;
  for (const strovia::FolderEntryStatus& entry : entries) {
    if (S_ISDIR(entry.status.st_mode)) {
      listing.folders.push_back(entry.name);
    } else if (isFileEntry(entry.status)) {
      if (isStagedCopyName(entry.name))
        listing.temporaryNames.push_back(entry.name);
      else
        listing.files.push_back(fileInfo(entry.name, entry.status));
    }
  }
  return listing;
}

// The listings of one folder pair, read once for the comparison of its files and the walk into
// its sub-folders.
struct PairListing {
  Listing source;
  Listing destination;
};

// The statuses of a sub-folder pair, read once when the walk reaches it (links not followed): its
// source is still a real folder, and its destination is whatever entry has the name, or nothing.
struct KnownPair {
  struct stat source {};
  std::optional<struct stat> destination;
};

// The statuses of a sub-folder pair, when its source is still a real folder and its destination's
// entry could be looked at; nothing otherwise (a source gone or now a link, a destination that
// cannot be looked at): the walk then reads each status on its own, as for the top pair.
const KnownPair* readPair(const std::string& source, const std::string& destination, KnownPair& pair) {
  if (::lstat(source.c_str(), &pair.source) != 0 || !S_ISDIR(pair.source.st_mode)) return nullptr;
  struct stat status {};
  if (::lstat(destination.c_str(), &status) == 0) {
    pair.destination = status;
  } else if (errno != ENOENT) {
    return nullptr;
  }
  return &pair;
}

// Gives `path` (a link is not followed) the modification and access times of `status`.
void keepTimes(const fs::path& path, const struct stat& status) {
  const struct timespec times[2] = {status.st_atim, status.st_mtim};
  if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
    throw std::system_error(errno, std::generic_category(), "cannot set the time of " + path.string());
}

// Copies one file or symbolic link over `to`: written under a temporary name beside it, given the
// source's time and permission bits, then renamed into place. Throws std::system_error; the
// target is then as it was.
void copyEntry(const fs::path& from, const fs::path& to) {
  struct stat status {};
  if (!statNoFollow(from, status))
    throw std::system_error(errno, std::generic_category(), "cannot read " + from.string());
  if (S_ISLNK(status.st_mode)) {
    const fs::path target = fs::read_symlink(from);
    fs::path temporary;
    for (int attempt = 0;; ++attempt) {
      temporary = stagedLinkPath(to);
      std::error_code ec;
      fs::create_symlink(target, temporary, ec);
      if (!ec) break;
      if (ec != std::errc::file_exists || attempt > 100) throw std::system_error(ec, "cannot create " + to.string());
    }
    try {
      keepTimes(temporary, status);
      strovia::fileio::renameFile(temporary, to);
    } catch (...) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      throw;
    }
    return;
  }
  if (!S_ISREG(status.st_mode)) throw std::system_error(EINVAL, std::generic_category(), from.string() + " is no file");
  strovia::fileio::ReplacingFile output(to, kStagedCopyMark);
  std::vector<char> buffer(1 << 20);
  // The copy takes the times and permissions of the file as it was copied.
  const std::optional<struct stat> copied = strovia::copyUnchanged(from, output, buffer, true);
  if (!copied) throw strovia::Error(0, from.string() + ": " + strovia::kChangedWhileCopied);
  if (::chmod(output.temporaryPath().c_str(), copied->st_mode & 07777) != 0)
    throw std::system_error(errno, std::generic_category(), "cannot set the permissions of " + to.string());
  keepTimes(output.temporaryPath(), *copied);
  output.commit(strovia::fileio::replacesAFile(to));
}

void reportCurrent(const char* place, long step, bool showBox, const std::vector<std::string>& details) {
  const ErrorDescription error = strovia::describeCurrentException();
  QVZ_ErrorLog::ReportError(showBox, strovia::product::kProductName, place, step, error.number, error.text);
  std::vector<QVZ_ErrorLog::DetailValue> values(details.begin(), details.end());
  QVZ_ErrorLog::writeErrorDetailsLine(values);
}

// A failure that left something uncopied: reported (with the box) and counted.
void reportFailure(const char* place, long step, const std::vector<std::string>& details) {
  ++g_Failures;
  reportCurrent(place, step, true, details);
}

bool stopRequested() { return strovia::engine::runState().g_StopRequested; }

// Copies the folder `from` (on side `side`) with everything below it to `to`, overwriting; each
// failure is reported under `place` and `step` and the copy goes on with the next entry.
void copyTree(Side side, const fs::path& from, const fs::path& to, const char* place, long step,
              const std::vector<std::string>& details) {
  const EnteredFolder fromEntered(side, from);
  std::optional<EnteredFolder> toEntered;
  Listing listing;
  try {
    if (!fromEntered.refusal().empty()) throw strovia::Error(0, fromEntered.refusal());
    struct stat status {};
    if (!statNoFollow(from, status))
      throw std::system_error(errno, std::generic_category(), "cannot read " + from.string());
    std::error_code ec;
    fs::create_directory(to, ec);
    if (ec || !fs::is_directory(fs::symlink_status(to)))
      throw std::system_error(ec ? ec : std::make_error_code(std::errc::not_a_directory),
                              "cannot create the folder " + to.string());
    toEntered.emplace(otherSide(side), to);
    if (!toEntered->refusal().empty()) throw strovia::Error(0, toEntered->refusal());
    ::chmod(to.c_str(), (status.st_mode & 07777) | S_IRWXU);
    listing = listFolder(from);
  } catch (...) {
    reportFailure(place, step, details);
    return;
  }
  // The Stop button ends a long copy between files too; what is copied stays.
  for (const FileInfo& file : listing.files) {
    if (stopRequested()) return;
    try {
      copyEntry(from / file.name, to / file.name);
    } catch (...) {
      reportFailure(place, step, details);
    }
  }
  for (const std::string& folder : listing.folders) {
    if (stopRequested()) return;
    copyTree(side, from / folder, to / folder, place, step, details);
  }
}

// Which folders of a pair the comparison rids of the temporary files that killed runs left: the
// destination always, the source only when the sync writes there (both ways).
struct CleanUp {
  bool source = false;
  bool destination = false;
};

// Removes the temporary files that killed runs left in `folder` (listed as `names`). One that
// cannot be removed is noted in the error log; it stays left out of the comparison.
void removeLeftovers(const std::string& folder, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    try {
      static_cast<void>(removeLeftover(fs::path(folder) / name, g_RunStart));  // kept: another copy still runs
    } catch (...) {
      reportCurrent(kComparePlace, 40, false, {folder, name});
    }
  }
}

// The comparison table of a pair from its listings: a file of both sides is compared by the
// statuses read while listing, so that each entry's status is read once per side.
std::vector<CompareEntry> compareListings(const std::string& source, const std::string& destination,
                                          const PairListing& listings, CleanUp cleanUp) {
  if (cleanUp.source) removeLeftovers(source, listings.source.temporaryNames);
  if (cleanUp.destination) removeLeftovers(destination, listings.destination.temporaryNames);
  std::unordered_map<std::string_view, const FileInfo*> destinationFiles;
  destinationFiles.reserve(listings.destination.files.size());
  for (const FileInfo& file : listings.destination.files) destinationFiles.emplace(file.name, &file);
  std::vector<CompareEntry> table;
  table.reserve(listings.source.files.size() + listings.destination.files.size());
  std::unordered_set<std::string_view> names;
  names.reserve(listings.source.files.size());
  for (const FileInfo& file : listings.source.files) {
    CompareEntry entry{file.name, kOnlyInSource};
    names.insert(file.name);
    if (const auto found = destinationFiles.find(file.name); found != destinationFiles.end()) {
      const FileInfo& other = *found->second;
      entry.code = kSameTime;
      const long long difference = other.modifiedSecond - file.modifiedSecond;
      if (difference < 0) entry.code = kSourceNewer;
      if (difference > 0) entry.code = kDestinationNewer;
      if (other.attributes != file.attributes) entry.code |= kAttributesDiffer;
      if (other.size != file.size) entry.code |= kSizeDiffers;
    }
    table.push_back(entry);
  }
  for (const FileInfo& file : listings.destination.files) {
    if (!names.count(file.name)) table.push_back({file.name, kOnlyInDestination});
  }
  DoEvents();
  return table;
}

// The comparison table of a pair; with `known`, the listings the tree walk read of it just before.
std::vector<CompareEntry> compareFolders(const std::string& source, const std::string& destinationIn, CleanUp cleanUp,
                                         const PairListing* known = nullptr) {
  const std::string destination = QVZ_File_Dir::sFixDirString(destinationIn);
  if (known != nullptr) return compareListings(source, destination, *known, cleanUp);
  PairListing listings;
  long step = 20;
  try {
    listings.source = listFolder(source);
    step = 30;
    listings.destination = listFolder(destination);
  } catch (...) {
    reportFailure(kComparePlace, step, {source, destination});
    DoEvents();
    return {};
  }
  return compareListings(source, destination, listings, cleanUp);
}

// A pair line, or with `arrow` empty, a heading: the left part shortened and padded to 40
// characters goes into g_SyncShortPath first.
std::string leftPart(const std::string& path) {
  g_SyncShortPath = strovia::engine::shorten_path(path, static_cast<int>(kLeftWidth));
  std::string padded = g_SyncShortPath;
  const std::size_t count = strovia::engine::characterCount(padded);
  if (count < kLeftWidth) padded.append(kLeftWidth - count, ' ');
  return padded;
}

void pairLine(const std::string& left, const char* arrow, const std::string& right) {
  strovia::engine::putNewsLine(leftPart(left) + arrow + right);
}

void showTime() { strovia::engine::showBackUpTime(); }

std::string word(bool flag) { return flag ? "True" : "False"; }

// With `known`, the pair's listings that the tree walk has read.
void folderSync(const std::string& sourceIn, const std::string& destinationIn, bool bothWays,
                const PairListing* known = nullptr) {
  std::string source = sourceIn;
  std::string destination = destinationIn;
  std::vector<CompareEntry> table;
  const auto details = [&] {
    return std::vector<std::string>{source, destination, word(bothWays), std::to_string(table.size())};
  };
  long step = 20;
  try {
    showTime();
    step = 30;
    pairLine(source, kToRight, destination);
    step = 60;
    DoEvents();
    step = 70;
    table = compareFolders(source, destination, CleanUp{bothWays, true}, known);
    step = 80;
    DoEvents();
    if (stopRequested()) return;
    source = QVZ_File_Dir::sFixDirString(source);
    destination = QVZ_File_Dir::sFixDirString(destination);
  } catch (...) {
    reportCurrent(kFolderPlace, step, true, details());
    return;
  }
  for (const CompareEntry& entry : table) {
    const Direction direction = directionOf(entry.code);
    step = 270;
    showTime();
    const std::string left = leftPart(source + entry.name);
    const std::string right = destination + entry.name;
    if (direction == Direction::ToDestination) {
      step = 300;
      strovia::engine::putNewsLine(left + kToRight + right);
      DoEvents();
      try {
        copyEntry(source + entry.name, right);
      } catch (...) {
        reportFailure(kFolderPlace, 330, details());
      }
    } else if (direction == Direction::ToSource && bothWays) {
      step = 340;
      strovia::engine::putNewsLine(left + kToLeft + right);
      DoEvents();
      try {
        copyEntry(right, source + entry.name);
      } catch (...) {
        reportFailure(kFolderPlace, 370, details());
      }
    }
    DoEvents();
    if (stopRequested()) return;
  }
  DoEvents();
}

// `top`: the pair the run passed in, whose folders may be links; below it a link is never followed.
void treeSync(const std::string& sourceIn, const std::string& destinationIn, bool bothWays, bool top) {
  std::string source = sourceIn;
  std::string destination = destinationIn;
  const auto details = [&] { return std::vector<std::string>{source, destination, word(bothWays)}; };

  // A missing source has nothing to give; a missing destination receives the whole source. A
  // sub-folder pair's statuses are read once each here (it is reached after all that the walk did
  // before it); the top pair's, whose source or destination may be a link, one check at a time.
  KnownPair read;
  const KnownPair* known = top ? nullptr : readPair(source, destination, read);
  std::error_code ec;
  if (!known && !fs::is_directory(source, ec)) return;
  const bool destinationIsLink = known ? known->destination && S_ISLNK(known->destination->st_mode)
                                       : fs::is_symlink(fs::symlink_status(destination, ec));
  if (!top && destinationIsLink) {
    // A link where the source has a folder: the folder is not synchronized into wherever it leads.
    try {
      throw std::system_error(ENOTDIR, std::generic_category(), destination + " is a link, not a folder");
    } catch (...) {
      reportFailure(kTreePlace, 30, details());
    }
    return;
  }
  bool destinationExists = false;
  bool destinationIsFolder = false;
  if (known) {
    // Not a link (see above): its own status is what the link-following one would be.
    destinationExists = known->destination.has_value();
    destinationIsFolder = destinationExists && S_ISDIR(known->destination->st_mode);
  } else {
    const fs::file_status destinationStatus = fs::status(destination, ec);
    destinationExists = fs::exists(destinationStatus);
    destinationIsFolder = fs::is_directory(destinationStatus);
  }
  if (!destinationExists) {
    if (!known && fs::exists(fs::symlink_status(destination, ec))) {
      // A link that leads nowhere: never replaced by a folder.
      try {
        throw std::system_error(ENOENT, std::generic_category(), destination + " is a link that leads nowhere");
      } catch (...) {
        reportFailure(kTreePlace, 30, details());
      }
      return;
    }
    copyTree(Side::Source, source, destination, kTreePlace, 50, details());
    return;
  }

  // A folder that the other side has entered, shown here a second time, is not entered again.
  const EnteredFolder sourceEntered(Side::Source, source, known ? &known->source : nullptr);
  std::optional<EnteredFolder> destinationEntered;
  if (sourceEntered.refusal().empty())
    destinationEntered.emplace(Side::Destination, destination, known ? &*known->destination : nullptr);
  const std::string loop = !sourceEntered.refusal().empty() ? sourceEntered.refusal() : destinationEntered->refusal();
  if (!loop.empty()) {
    try {
      throw strovia::Error(0, loop);
    } catch (...) {
      reportFailure(kTreePlace, 30, details());
    }
    return;
  }

  PairListing listings;
  long step = 20;
  try {
    listings.source = listFolder(source);
    step = 30;
    if (!destinationIsFolder)
      throw std::system_error(ENOTDIR, std::generic_category(), destination + " is no folder");
    listings.destination = listFolder(destination);
  } catch (...) {
    reportFailure(kTreePlace, step, details());
    return;
  }

  step = 90;
  try {
    showTime();
    step = 100;
    pairLine(source, kToRight, destination);
    step = 130;
    DoEvents();
    step = 140;
    folderSync(source, destination, bothWays, &listings);
    step = 150;
    DoEvents();
    if (stopRequested()) return;
    source = QVZ_File_Dir::sFixDirString(source);
    destination = QVZ_File_Dir::sFixDirString(destination);
  } catch (...) {
    reportCurrent(kTreePlace, step, true, details());
    return;
  }

  std::set<std::string> names;
  for (const std::string& folder : listings.source.folders) {
    showTime();
    strovia::engine::putNewsLine("Synchronyze Dir: " + folder);
    DoEvents();
    names.insert(folder);
    DoEvents();
    if (stopRequested()) return;
    showTime();
    pairLine(source + folder, kToRight, destination + folder);
    DoEvents();
    treeSync(source + folder, destination + folder, bothWays, false);
    DoEvents();
    if (stopRequested()) return;
  }

  if (bothWays) {
    for (const std::string& folder : listings.destination.folders) {
      if (names.count(folder)) continue;
      // The folder is new on the destination's side: noted in the log (no box: it is the normal
      // case, and an unattended run must not wait on it) and copied whole to the source.
      try {
        throw strovia::Error(5, "Invalid procedure call or argument: no source folder " + source + folder);
      } catch (...) {
        reportCurrent(kTreePlace, 370, false, details());
      }
      showTime();
      pairLine(destination + folder, kToRight, source + folder);
      DoEvents();
      copyTree(Side::Destination, destination + folder, source + folder, kTreePlace, 430, details());
      DoEvents();
      if (stopRequested()) return;
    }
  }
  DoEvents();
}

// The pair is refused (reported and counted) when one folder lies inside the other, by their paths
// or on the disk.
bool refused(const char* place, const std::string& source, const std::string& destination, bool bothWays) {
  forgetEnteredFolders();
  std::string why = syncPairRefusal(source, destination);
  if (why.empty()) why = diskPairRefusal(source, destination);
  if (why.empty()) return false;
  try {
    throw std::system_error(EINVAL, std::generic_category(), why);
  } catch (...) {
    reportFailure(place, 10, {source, destination, word(bothWays)});
  }
  return true;
}

}  // namespace

Direction directionOf(int code) {
  if (code == kSameTime) return Direction::None;
  if (code == kOnlyInSource) return Direction::ToDestination;
  if (code == kOnlyInDestination) return Direction::ToSource;
  if (code == kAttributesDiffer) return Direction::None;
  if ((code & 3) == kDestinationNewer) return Direction::ToSource;
  return Direction::ToDestination;
}

std::vector<CompareEntry> CompareDirectories(const std::string& source, const std::string& destination) {
  return compareFolders(source, destination, CleanUp{});
}

void SynchronizeDirectories(const std::string& source, const std::string& destination, bool bothWays) {
  g_RunStart = leftoverCutOff();
  if (refused(kFolderPlace, source, destination, bothWays)) return;
  folderSync(source, destination, bothWays);
}

void SynchronizeDirectoryTrees(const std::string& source, const std::string& destination, bool bothWays) {
  g_RunStart = leftoverCutOff();
  if (refused(kTreePlace, source, destination, bothWays)) return;
  treeSync(source, destination, bothWays, true);
}

std::string syncPairRefusal(const std::string& source, const std::string& destination) {
  if (strovia::liesWithin(destination, source))
    return "The destination folder " + destination + " is or lies inside the source folder " + source +
           ": the folders are not synchronized.";
  if (strovia::liesWithin(source, destination))
    return "The source folder " + source + " lies inside the destination folder " + destination +
           ": the folders are not synchronized.";
  return {};
}

int syncFailures() { return g_Failures; }

void resetSyncFailures() { g_Failures = 0; }

}  // namespace A_Strovia_FileSync

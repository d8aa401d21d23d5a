#include "destinations/file_copy.h"

#include "common/error_log.h"
#include "common/file_attributes.h"
#include "common/file_operations.h"
#include "common/language.h"
#include "common/number_format.h"
#include "common/path_strings.h"
#include "common/staged_copy.h"
#include "common/staged_leftovers.h"
#include "common/text_ids.h"
#include "common/unchanged_copy.h"
#include "destinations/copies_ahead.h"
#include "destinations/copy_folders.h"
#include "destinations/disc_image.h"
#include "destinations/disk.h"
#include "destinations/medium_room.h"
#include "engine/archive_opening.h"
#include "engine/archive_state_store.h"
#include "engine/display_path.h"
#include "engine/files_not_backed_up.h"
#include "engine/news_box.h"
#include "engine/run_display.h"
#include "engine/run_log.h"
#include "engine/run_state.h"
#include "engine/run_totals.h"
#include "forms/main_form.h"
#include "platform/base/error.h"
#include "platform/base/product.h"
#include "platform/base/text.h"
#include "platform/clock.h"
#include "platform/event_pump.h"
#include "platform/ui_services.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <system_error>
#include <vector>

namespace strovia::destinations {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCopyNowPlace = "Copy_Now of Formular frmMain_Strovia";
constexpr const char* kSettlePlace = "settleCopiedFiles of Formular frmMain_Strovia";
constexpr const char* kCancelPlace = "cmdCancelStrovia_Click of Formular frmMain_Strovia";

constexpr int kPathWidth = 71;

// What became of one file's copy.
enum class Copy {
  Made,
  // Not copied: reported and counted against the run (engine/files_not_backed_up.h).
  Failed,
  // Not copied because the file went away, or stopped being a regular file, since the walk found
  // it: nothing of the user's was there to copy, and, as in ZIP mode, it is only reported.
  SourceGone,
};

bool sourceGone(const std::string& file) {
  struct stat status {};
  if (::stat(file.c_str(), &status) == 0) return !S_ISREG(status.st_mode);
  return errno == ENOENT || errno == ENOTDIR;
}

// A file that was not copied, and why: a line on top of the news box and in the error log, and
// counted unless its source is gone.
Copy reportNotCopied(const std::string& file, const std::string& why, long step, const std::string& cause) {
  const std::string because = cause.empty() ? "" : " (" + cause + ")";
  engine::putNewsLine(engine::pathField(file) + why);
  QVZ_ErrorLog::ReportError(false, product::kProductName, kCopyNowPlace, step, 0, why + ": " + file + because);
  if (sourceGone(file)) return Copy::SourceGone;
  engine::countLoggedNotBackedUp(file, why + because);
  return Copy::Failed;
}

Copy reportNotCopied(const std::string& file, int text, long step, const std::string& cause) {
  return reportNotCopied(file, langText(text), step, cause);
}

// What Copy_Now answers for a file that was not copied: False when it was counted.
bool answerFor(Copy copy) { return copy != Copy::Failed; }

// A copy buffer for the whole run: a new one per file would cost an allocation and page faults
// for every small file.
std::vector<char>& copyBuffer() {
  static std::vector<char> buffer(std::size_t{1} << 20);
  return buffer;
}

// "File copy" mode with the drive destination ticked: only then is a file copied.
bool copiesToTheDrive(const forms::MainForm& form) {
  return form.optBuMode.contains(1) && form.optBuMode(1).Value() && form.chkDrive.ticked();
}

// The run's pending part of archive-bit clears; it also tells one run from the next.
std::string folderCopyPart() {
  return "file copy@" + std::to_string(engine::runState().runStartTime.time_since_epoch().count());
}

// The files copied into the destination folder whose archive-bit clears wait for the sync of its
// file system: one pending part per run, and the file system the copies went to.
struct CopiedFiles {
  std::string part;
  std::string folder;
  std::uint64_t device = 0;
  bool any = false;
};

CopiedFiles& copiedFiles() {
  static CopiedFiles copied;
  return copied;
}

// The folder that the run's last copy went to: the next copy into the same folder does not make
// it again; the folders the run has made or checked; and those it has rid of the staged copies
// that killed runs left. Keyed by the run, so a new run makes, checks and cleans its folders
// afresh.
struct MadeFolder {
  std::string run;
  std::string folder;
  CopyFolders folders;
  std::set<std::string> cleaned;
};

MadeFolder& madeFolder() {
  static MadeFolder made;
  return made;
}

// Removes, once per run, the staged copies in `folder` that a killed run left: marked, older than
// this run's start and not locked by a copy still under way (common/staged_leftovers.h). The
// user's own hidden files, and staged copies of the older unmarked form, stay. What cannot be
// removed is noted in the error log; the copy goes on.
void removeLeftoversOnce(MadeFolder& made, const std::string& folder) {
  if (!made.cleaned.insert(folder).second) return;
  const auto failed = [](const std::string& path, const std::system_error& error) {
    QVZ_ErrorLog::ReportError(false, product::kProductName, kCopyNowPlace, 3, error.code().value(),
                              std::string(error.what()) + " (" + path + ")");
  };
  try {
    static_cast<void>(removeLeftoversIn(folder, engine::runState().leftoverCutOff, failed));
  } catch (const std::system_error& error) {
    failed(folder, error);
  }
}

void makeTargetFolder(const std::string& target, const std::string& destination) {
  MadeFolder& made = madeFolder();
  const std::string run = folderCopyPart();
  std::string folder = QVZ_File_Dir::sParsePath(target);
  if (made.run == run && made.folder == folder) return;
  if (made.run != run) {
    made.folders.forget();
    made.cleaned.clear();
  }
  made.run = run;
  made.folder.clear();
  made.folders.make(destination, folder);
  removeLeftoversOnce(made, folder);
  made.folder = std::move(folder);
}

// Whether `destination` is still a folder on the file system that the run's copies went to (true
// before the first copy of the run).
bool onTheCopiesMedium(const std::string& destination) {
  const CopiedFiles& copied = copiedFiles();
  struct stat status {};
  if (::stat(destination.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return false;
  return !copied.any || copied.part != folderCopyPart() || copied.folder != destination ||
         static_cast<std::uint64_t>(status.st_dev) == copied.device;
}

// The copy's temporary file beside the target. A folder made earlier in the run that is gone
// (removed while the run went on) is made again, once, but only on the medium that holds the
// run's copies: an unplugged medium leaves its mount point empty, and nothing may land there.
StagedCopy stageCopy(const std::string& file, const std::string& target, const std::string& destination) {
  try {
    return StagedCopy(file, target);
  } catch (const std::system_error& error) {
    if (error.code() != std::errc::no_such_file_or_directory || !onTheCopiesMedium(destination)) throw;
    madeFolder().folder.clear();
    madeFolder().folders.forget();
    makeTargetFolder(target, destination);
    return StagedCopy(file, target);
  }
}

// The copy made ahead is named as the target when it was made from the file as the walk read it
// (`identity`); otherwise the file is copied now.
// `copied`, when given, gets the status of the copy that bears the target's name.
Copy copyToFolder(const std::string& file, const std::string& target, const std::string& destination,
                  const std::optional<engine::FileIdentity>& identity, struct stat* copied) {
  try {
    if (identity) {
      const std::unique_ptr<StagedCopy> ahead = copiesAhead().take(file, target, *identity);
      if (ahead && ahead->commitMadeAhead(copied)) return Copy::Made;
    }
    StagedCopy copy = stageCopy(file, target, destination);
    if (!copy.writeUnchanged(copyBuffer())) return reportNotCopied(file, kChangedWhileCopied, 4, "");
    copy.keepPermissions();  // a script stays executable
    copy.commit(fileio::replacesAFile(target), true, copied);
    return Copy::Made;
  } catch (const std::exception& error) {
    return reportNotCopied(file, kTextCopyFailed, 4, error.what());
  }
}

// Into the disc image below the target's folder; a full disc is burnt with what it held before
// and the next one asked for. False when the file reached no image (Cancel, or no recorder).
Copy copyToImage(const std::string& file, const std::string& target) {
  DiscRecorder& writer = discRecorder();
  if (!discImageAvailable()) return reportNotCopied(file, kTextRecorderUnavailable, 4, "");
  const std::string folder = target.empty() ? std::string() : QVZ_File_Dir::sParsePath(target);
  bool nextDisc = false;  // the disc in the recorder was opened as the next, empty one
  for (;;) {
    const bool imageWasEmpty = imageIsEmpty();
    if (!writer.AddImage2CD(folder, file)) return reportNotCopied(file, kTextCopyFailed, 4, "");
    if (imageFitsDisc()) return Copy::Made;
    writer.RemoveImage2CD(folder, file);
    if (imageWasEmpty && (nextDisc || writer.discIsBlank())) {
      // Alone on an empty disc it does not fit either: asking for more discs cannot help.
      return reportNotCopied(file, kTextFileLargerThanMedium, 4, "");
    }
    if (!imageWasEmpty) static_cast<void>(burnDisc());  // a failed burn fails the run itself
    if (!askForNextDisc()) return reportNotCopied(file, "no next disc was inserted", 4, "");
    nextDisc = true;
  }
}



// A file was copied into `destination`: its file system is synced by settleCopiedFiles. The first
// copy of a run notes where the copies go (what an earlier run left was settled or discarded by
// its end).
void noteFolderCopy(const std::string& destination) {
  CopiedFiles& copied = copiedFiles();
  const std::string part = folderCopyPart();
  if (copied.any && copied.part == part && copied.folder == destination) return;
  struct stat status {};
  if (::stat(destination.c_str(), &status) != 0) throw std::system_error(errno, std::generic_category(), destination);
  copied = CopiedFiles{part, destination, static_cast<std::uint64_t>(status.st_dev), true};
}

// The archive bit of a copied file: a clear recorded, in the copy's `part`, as the file was read,
// committed once the copies are on the disk (settleCopiedFiles) for a folder copy and with the
// burn for a disc. A record that cannot be written leaves the copy as it is: the file keeps its
// bit (the next run takes it again), the error log says why and the run's summary that its record
// was not updated.
void clearArchiveBit(const std::string& file, const std::optional<engine::FileIdentity>& identity,
                     const std::string& part, long step) {
  try {
    engine::archiveStateStore().recordPendingClear(part, file, identity);
  } catch (...) {
    reportCurrentException(kCopyNowPlace, step);
  }
}

// Without the sub-folder structure the store notes whose copy the destination's file now is.
void recordFlatCopy(const std::string& file, const struct stat& copied, long step) {
  try {
    engine::archiveStateStore().recordFlatCopy(file, engine::fileIdentity(copied));
  } catch (...) {
    reportCurrentException(kCopyNowPlace, step);
  }
}

// A copy about to be written over the name that `file` holds: the files whose copy it replaces
// lose their records first, so that each is taken again when it holds the name again. A record
// that cannot be cleared leaves the copy to be made (the store's own record of the new copy tells
// those files that it is not theirs).
void forgetReplacedCopies(const std::string& file, const std::string& target, long step) {
  try {
    const std::vector<std::string> replaced = engine::othersCopiedAs(target, file);
    if (!replaced.empty()) engine::archiveStateStore().forgetRecordsOf(replaced);
  } catch (...) {
    reportCurrentException(kCopyNowPlace, step);
  }
}

// The destination's free space after a copy. Measuring the file system costs a probe per file;
// between measurements the space is counted down by what each copy takes (its size in whole
// 4 KiB blocks). It is measured again on the run's first copy, a quarter of a second after the
// last measurement, and whenever less than 64 MiB are counted left, so the new-medium test works
// on a measured figure when room runs short. The walk measures it again for every folder.
struct FreeSpaceMeasure {
  std::string run;
  std::chrono::steady_clock::time_point at;
};

FreeSpaceMeasure& lastMeasure() {
  static FreeSpaceMeasure measure;
  return measure;
}

void updateFreeSpace(double size, bool recorder) {
  constexpr double kBlock = 4096;
  constexpr double kShortRoom = 64.0 * 1048576;
  constexpr auto kInterval = std::chrono::milliseconds(250);
  engine::RunState& run = engine::runState();
  FreeSpaceMeasure& last = lastMeasure();
  const std::string runKey = folderCopyPart();
  const auto now = platform::clock().monotonicNow();
  const double taken = std::ceil(size / kBlock) * kBlock;
  if (recorder || last.run != runKey || now - last.at >= kInterval || run.g_MediaFreeSpace - taken < kShortRoom) {
    refreshFreeSpace();
    last = FreeSpaceMeasure{runKey, now};
    return;
  }
  run.g_MediaFreeSpace -= taken;
  fMainForm().txtRemainSpace.setText(formatDisplayNumber(run.g_MediaFreeSpace / 1048576.0, 1, false));
}

// The copy counts in the totals with the copies of its `part`, that wait for the same sync or disc:
// they count as backed up once they are on the disk or the disc, and leave the totals when they
// never get there.
void countCopiedFile(const std::string& file, double size, const std::string& part, bool recorder) {
  engine::countBackedUpFile(part);
  engine::countBackedUpBytes(part, size, 0);
  updateFreeSpace(size, recorder);
  engine::putNewsLine(engine::shorten_path(file, kPathWidth));
  DoEvents();
}

// Whether an absolute path is already in normal form: no "." or ".." component and no doubled
// "/" (the walk's paths are), so that its relative form is the text after the leading "/".
bool isNormalAbsolute(const std::string& path) {
  if (path.size() < 2 || path[0] != '/' || path[1] == '/' || path.back() == '/') return false;
  for (std::size_t slash = 0; slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::size_t end = std::min(path.find('/', slash + 1), path.size());
    const std::size_t length = end - slash - 1;
    if (length == 0 || (path[slash + 1] == '.' && (length == 1 || (length == 2 && path[slash + 2] == '.')))) return false;
  }
  return true;
}

// The file's path below the destination: the text after the leading "/" of a path in normal
// form (the walk's), else the path made normal, which must not leave the destination.
std::string relativeTarget(const std::string& file) {
  if (isNormalAbsolute(file)) return file.substr(1);
  const fs::path relative = fs::path(file).lexically_normal().relative_path();
  if (!relative.empty() && *relative.begin() == "..") throw Error(52, "Bad file name or number: " + file);
  return relative.string();
}

}  // namespace

std::string copyTarget(const std::string& file, const std::string& destination, bool keepStructure, bool recorder) {
  if (!keepStructure) return recorder ? std::string() : QVZ_File_Dir::sFixDirString(destination) + QVZ_File_Dir::sParseFile(file);
  const std::string relative = relativeTarget(file);
  return recorder ? relative : QVZ_File_Dir::sFixDirString(destination) + relative;
}

bool Copy_Now(const std::string& file) {
  long step = 1;
  try {
    auto& form = fMainForm();
    engine::RunState& run = engine::runState();
    if (!copiesToTheDrive(form)) return true;

    step = 2;
    const std::string destination = form.txtPathBackUp.Text();
    const bool recorder = form.chkUseCDRecorder.ticked();
    // The file as the walk read it, just before: a change made since, or while it is copied, leaves
    // its archive bit set.
    const std::optional<struct stat> walked = run.takeWalkedStatus(file);
    const std::optional<engine::FileIdentity> identity =
        walked ? std::optional<engine::FileIdentity>(engine::fileIdentity(*walked)) : engine::fileIdentity(file);
    const double size = identity ? static_cast<double>(identity->size) : QVZ_File_Dir::filelenDbl(file);
    // A file that fits the free space fits an empty medium: the medium is measured only for one
    // that does not.
    if (size > run.g_MediaFreeSpace && largerThanEmptyMedium(size, destination))
      return answerFor(reportNotCopied(file, kTextFileLargerThanMedium, step, ""));
    while (run.g_MediaFreeSpace < size) {
      // The copies on the full medium are made durable and their bits committed before it goes.
      // Nothing made ahead on it is taken any more.
      copiesAhead().forget();
      if (!recorder) static_cast<void>(settleCopiedFiles());  // a failed sync fails the run itself
      engine::playAnimation("insertcd.avi");
      if (!engine::Insert_new_media(false)) return false;  // the run stops
      run.g_MediaFreeSpace = A_Strovia_Disk::Get_DiskFree(destination);
    }

    step = 3;
    const std::string target = copyTarget(file, destination, form.chkInclSubDirStruct.ticked(), recorder);
    // Into a folder without the sub-folder structure the copy may replace another file's copy.
    const bool flat = !recorder && !form.chkInclSubDirStruct.ticked();
    if (!recorder) {
      try {
        makeTargetFolder(target, destination);
      } catch (const std::system_error& error) {
        return answerFor(reportNotCopied(file, kTextCopyFailed, step, error.what()));
      }
    }
    if (flat) forgetReplacedCopies(file, target, step);
    engine::showStatus(kTextCopyingFile);

    step = 4;
    std::optional<struct stat> copied;
    if (flat) copied.emplace();
    const Copy copy = recorder ? copyToImage(file, target)
                               : copyToFolder(file, target, destination, identity, copied ? &*copied : nullptr);
    if (copy != Copy::Made) return answerFor(copy);
    // The copies that wait for the same sync, or for the burn of the disc image they ride on: the
    // copy's archive-bit clear and its place in the totals take effect with them.
    const std::string part = recorder ? fileCopyImagePart() : folderCopyPart();
    if (recorder) addedToImage(part);

    step = 5;
    bool result = true;
    try {
      if (!recorder) noteFolderCopy(destination);
      if (copied) recordFlatCopy(file, *copied, step);
      if (run.resetArchiveBit && run.ArchiveBitSet) clearArchiveBit(file, identity, part, step);
    } catch (...) {
      reportCurrentException(kCopyNowPlace, step);
      result = false;
    }

    step = 6;
    countCopiedFile(file, size, part, recorder);
    return result;
  } catch (...) {
    reportCurrentException(kCopyNowPlace, step);
    // Up to the copy the file was not copied (a path that would leave the destination, a status
    // that cannot be read); after it only its bit or totals were not recorded.
    if (step <= 4) engine::countLoggedNotBackedUp(file, describeCurrentException().text);
    return false;
  }
}

void copyAhead(const std::vector<engine::NamedCopy>& files) {
  // Copies made ahead take room on the medium before the walk counts it: they are made only
  // while it has plenty, so that the new-medium test works on the files the walk has copied.
  constexpr double kRoomForCopiesAhead = 4.0 * CopiesAhead::kMostBytesWaiting;
  try {
    auto& form = fMainForm();
    if (!copiesToTheDrive(form) || form.chkUseCDRecorder.ticked()) return;
    if (engine::runState().g_MediaFreeSpace < kRoomForCopiesAhead) return;
    copiesAhead().make(files, form.txtPathBackUp.Text(), form.chkInclSubDirStruct.ticked());
  } catch (const std::exception&) {
    // Copying ahead only saves time: Copy_Now copies each file that has no copy made ahead.
  }
}

void forgetCopiesAhead() { copiesAhead().forget(); }

bool settleCopiedFiles() {
  CopiedFiles& copied = copiedFiles();
  if (!copied.any) return true;
  const CopiedFiles settling = copied;
  copied = CopiedFiles{};
  try {
    const int fd = ::open(settling.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), settling.folder);
    struct stat status {};
    int failure = 0;
    if (::fstat(fd, &status) != 0) {
      failure = errno;
    } else if (static_cast<std::uint64_t>(status.st_dev) != settling.device) {
      failure = ENODEV;  // the medium that holds the copies is gone
    } else if (::syncfs(fd) != 0) {
      failure = errno;
    }
    ::close(fd);
    if (failure != 0) throw std::system_error(failure, std::generic_category(), settling.folder);
  } catch (...) {
    // The copies may not be on the disk: their archive bits stay set, and the run has failed.
    reportCurrentException(kSettlePlace, 1);
    engine::runState().deliveryFailed = true;
    engine::takePartOutOfTotals(settling.part);
    try {
      const int count = engine::archiveStateStore().discardPart(settling.part);
      const std::string text = std::to_string(count) + (count == 1 ? " copied file" : " copied files") +
                               " could not be made safe on the disk in " + settling.folder +
                               "; they are copied again by the next run";
      QVZ_ErrorLog::ReportError(false, product::kProductName, kSettlePlace, 2, 0, text);
      engine::putNewsLine(text);
    } catch (...) {
      reportCurrentException(kSettlePlace, 3);
    }
    return false;
  }
  // The copies are on the disk. A record that cannot be written only means that they are taken
  // again by the next run: the run's summary says so.
  engine::keepPartInTotals(settling.part);
  try {
    engine::archiveStateStore().commitPart(settling.part);
  } catch (...) {
    reportCurrentException(kSettlePlace, 4);
  }
  return true;
}

void cmdCancelBackUp_Click() {
  try {
    engine::runState().g_StopRequested = true;
  } catch (...) {
    reportCurrentException(kCancelPlace, 1);
  }
}

}  // namespace strovia::destinations

#include "engine/zip_writer.h"

#include "common/error_log.h"
#include "common/file_attributes.h"
#include "common/file_operations.h"
#include "common/language.h"
#include "common/number_text.h"
#include "common/path_strings.h"
#include "common/temp_folder_guard.h"
#include "common/text_ids.h"
#include "crypto/file_split.h"
#include "crypto/join_script.h"
#include "crypto/posix_cksum.h"
#include "engine/archive_opening.h"
#include "engine/archive_state_store.h"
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
#include "platform/event_pump.h"
#include "platform/zip/member_name.h"
#include "platform/zip_archive.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace strovia::engine {
namespace {

namespace fs = std::filesystem;
using controls::vbChecked;
using platform::ZipErrc;
using platform::ZipError;

constexpr const char* kWriteToZipPlace = "WriteToZip of Formular fmainform";
constexpr const char* kSplitFolder = "splitfile";
constexpr double kPieceMargin = 10000;  // bytes a piece stays below the maximum part size

// Headers of one member: the local header and the central directory record, each with the name.
constexpr std::uint64_t kLocalHeader = 30;
constexpr std::uint64_t kCentralHeader = 46;
constexpr std::uint64_t kEndRecord = 22;

// The line on top of the news box and, when the run log is kept and the line is not empty, in the
// run log.
void finishLine(const std::string& line) {
  putNewsLine(line);
  if (fMainForm().chkWriteLog.ticked() && !trimBlanks(line).empty()) {
    try {
      runState().LogFileNo.writeLine(line);
    } catch (...) {
      reportCurrentException(kWriteToZipPlace, 10);
    }
  }
  DoEvents();
}

long memberLimit() {
  const double limit = std::nearbyint(textToDouble(fMainForm().txtMaxFiles.Text()));
  if (!(limit >= 1)) throw Error(5, "The maximum number of files in one archive is not a whole number above 0");
  return static_cast<long>(std::min(limit, static_cast<double>(std::numeric_limits<long>::max())));
}

bool archiveOpen() { return runState().Zip && runState().Zip->isOpen(); }

// The file went away, stopped being a regular file, or is the part itself: nothing of the user's
// was there to back up, and it is left out without failing the run. Every other failure to add it
// (a file that changed while it was read, a source that cannot be read, an archive that cannot be
// written) leaves a chosen file without a backup: a date type may never take a changed file again.
bool leftOutQuietly(const ZipError& error) {
  switch (error.code()) {
    case ZipErrc::SourceNotFound:
    case ZipErrc::SourceNotRegular:
    case ZipErrc::SourceIsArchive:
      return true;
    default:
      return false;
  }
}

// A file that could not be added: logged with its reason, and counted unless it was left out
// quietly.
void reportFailedAdd(const std::string& path, long step, bool isPiece) {
  const ErrorDescription error = describeCurrentException();
  try {
    throw;
  } catch (const ZipError& zipError) {
    if (leftOutQuietly(zipError)) {
      logNotStored(path, error.text, kWriteToZipPlace, step);
      return;
    }
  } catch (...) {
    // Any other failure is logged and counted below, like a ZIP error that is not left out.
  }
  // A piece's failure counts once, against the split file (storePieces).
  if (isPiece) {
    logNotStored(path, error.text, kWriteToZipPlace, step);
  } else {
    countNotBackedUp(path, error.text, kWriteToZipPlace, step);
  }
}

constexpr const char* kNoNewPart = "no new archive part could be opened";

// The run was asked to stop (the Stop button, a refused medium): the file waits for the next run,
// unreported. A run ended by its part numbers running out has not stored the file: that is counted.
bool stopRequested() { return runState().g_StopRequested && !runState().partNumbersUsedUp; }

// The folder of its own that holds a split file's pieces beside the original, "<name>.split", with
// a number added while the original's folder has an entry of that name: the pieces never share a
// name with a real file there.
std::string splitMemberFolderName(const std::string& path) {
  const std::string base = QVZ_File_Dir::sParseFile(path) + ".split";
  const fs::path folder = fs::path(path).parent_path();
  std::string name = base;
  for (int n = 2; n < 1000; ++n) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(folder / name, ec))) break;
    name = base + std::to_string(n);
  }
  return name;
}

// One file to store: where it is read, the name it is stored under (empty: its own path) and the
// path its lines show; a piece of a split file is read from its byte range of the file.
struct StoreRequest {
  std::string path;
  std::string memberName;
  std::string shownPath;
  bool isPiece = false;
  std::optional<platform::ZipFileRange> range;
  // A piece's log lines name it where the user finds it in the archive.
  const std::string& loggedPath() const { return isPiece ? shownPath : path; }
};

bool storeFile(const StoreRequest& request, bool NewPart);

// The step of the archive bit's clear, in WriteToZip's error-log lines.
constexpr long kStepArchiveBit = 91;

// The part being written holds the file: recorded as pending for the part, it becomes the file's
// latest copy once the part has been delivered. When "Reset archive bit" is ticked and the file's
// archive bit was set, the record is also the pending clear of the bit. A file split over several
// parts names the part of its first piece. A record that cannot be written is logged; the file is
// stored all the same.
void recordStoredCopy(const std::string& path, const std::optional<FileIdentity>& identity,
                      const std::string& firstPartId = "") {
  try {
    const std::optional<FileIdentity> read = identity ? identity : fileIdentity(path);
    if (!read) return;
    const bool clears = runState().resetArchiveBit && runState().ArchiveBitSet;
    archiveStateStore().recordPendingCopy(runState().partId, path, *read, clears, firstPartId);
  } catch (...) {
    reportCurrentException(kWriteToZipPlace, kStepArchiveBit);
  }
}

// A file the archive could not take: counted, unless it is a piece (the split file is counted
// once, by storePieces).
void notStored(const StoreRequest& request, const std::string& reason, long step) {
  if (request.isPiece) {
    logNotStored(request.loggedPath(), reason, kWriteToZipPlace, step);
  } else {
    countNotBackedUp(request.path, reason, kWriteToZipPlace, step);
  }
}

// The pieces, each compressed straight from its byte range of the file, then the script, each in
// the member folder of their own. A piece that could not be stored fails the file; a file that
// changed while its pieces were read (they would join to no version of it) is left out as any
// file that changed while it was read. The script is then left out: it must never join an
// incomplete or mixed set. The file's archive bit is cleared with the part that holds its script,
// once every part with its pieces has been delivered (a part delivered in between that failed
// keeps it set).
void storePieces(const StoreRequest& request, const QVZ_FileSplit::SplitPlan& plan, const std::string& splitFolder,
                 const std::string& memberFolder, const std::string& shownFolder,
                 const std::optional<FileIdentity>& identity) {
  auto& form = fMainForm();
  RunState& run = runState();
  form.ProgressBar2.setMax(static_cast<float>(plan.partCount + 2));
  struct BarReset {
    ~BarReset() { fMainForm().ProgressBar2.setMax(100); }
  } barReset;
  const bool failedBefore = run.deliveryFailed;
  std::string firstPartId;  // the part that holds the first piece
  std::vector<crypto::PartCheck> checks;
  for (std::uint64_t k = 1; k <= plan.partCount; ++k) {
    form.ProgressBar2.setValue(static_cast<float>(k));
    const std::string name = plan.partName(k);
    auto sum = std::make_shared<crypto::PosixCksum>();
    platform::ZipFileRange range{plan.partOffset(k), plan.partSize(k),
                                 [sum](const unsigned char* data, std::size_t size) { sum->add(data, size); }};
    const bool stored = storeFile({request.path, memberFolder + name, shownFolder + name, true, std::move(range)}, false);
    if (!stored && stopRequested()) return;  // the file is left for the next run, which takes it whole again
    const std::optional<FileIdentity> now = fileIdentity(request.path);
    if (now != identity) {
      // A file still there that changed while its pieces were read fails the run, as any file that
      // changed while it was read; one that vanished meanwhile is only logged.
      if (now) {
        countNotBackedUp(request.path, "it changed while its pieces were stored", kWriteToZipPlace, 4);
      } else {
        logNotStored(request.path, "it changed while its pieces were stored", kWriteToZipPlace, 4);
      }
      return;
    }
    if (!stored) {
      countNotBackedUp(request.path, "the piece " + name + " of the split file could not be stored", kWriteToZipPlace, 4);
      return;
    }
    checks.push_back({sum->size(), sum->value()});
    if (k == 1) firstPartId = run.partId;
  }
  form.ProgressBar2.setValue(static_cast<float>(plan.partCount + 1));
  const std::string script = plan.scriptName();
  if (!QVZ_FileSplit::WriteJoinScript(plan, checks, splitFolder) ||
      !storeFile({splitFolder + "/" + script, memberFolder + script, shownFolder + script, true, std::nullopt}, false)) {
    if (stopRequested()) return;
    countNotBackedUp(request.path, "the piece " + script + " of the split file could not be stored", kWriteToZipPlace, 4);
    return;
  }
  if (!failedBefore && !run.deliveryFailed) recordStoredCopy(request.path, identity, firstPartId);
}

// The large file in pieces: each piece and the joining script stored in a member folder of their
// own beside the file's path. Only the script is written into the temporary folder.
void storeInPieces(const StoreRequest& request) {
  auto& form = fMainForm();
  RunState& run = runState();
  const std::string memberName = platform::zip::memberNameForPath(request.path, true);
  const std::string ownFolder = splitMemberFolderName(request.path) + "/";
  const std::string memberFolder = memberName.substr(0, memberName.rfind('/') + 1) + ownFolder;
  const std::string shownFolder = QVZ_File_Dir::sFixDirString(QVZ_File_Dir::sParsePath(request.path)) + ownFolder;
  const std::string splitFolder = QVZ_File_Dir::sFixDirString(form.txtPathTemp.Text()) + kSplitFolder;

  if (!tempFolderUsable(form.txtPathTemp.Text(), form.txtPathBackUp.Text(), {})) {
    // The split folder is deleted with everything in it: only ever below a proper temporary folder.
    QVZ_ErrorLog::ReportError(true, product::kProductName, kWriteToZipPlace, 4, 5,
                              tempFolderRefusal(form.txtPathTemp.Text(), form.txtPathBackUp.Text(), {}));
    countLoggedNotBackedUp(request.path, "too large for an archive part, and it could not be split");
    finishLine(skippedFileLine(request.shownPath));
    return;
  }
  playAnimation("splitdisk.avi");
  showStatus(kTextSplitting);
  form.Refresh();
  // A script of another file must never be stored under this name.
  static_cast<void>(QVZ_File_Dir::DelDir(splitFolder));
  const std::optional<FileIdentity> identity = fileIdentity(request.path);  // as it was when read
  const std::int32_t pieceSize = splitPieceSize(run.MaxZipSize, memberFolder.size() + QVZ_File_Dir::sParseFile(request.path).size() + 6);
  const std::optional<QVZ_FileSplit::SplitPlan> plan =
      pieceSize > 0 ? QVZ_FileSplit::PlanSplit(request.path, pieceSize) : std::nullopt;
  if (!plan) {
    countNotBackedUp(request.path, "too large for an archive part, and it could not be split", kWriteToZipPlace, 4);
    finishLine(skippedFileLine(request.shownPath));
  } else {
    finishLine(splitFileLine(request.shownPath));
    storePieces(request, *plan, splitFolder, memberFolder, shownFolder, identity);
    static_cast<void>(QVZ_File_Dir::DelDir(splitFolder));  // the script is stored
  }
  playAnimation("compress.avi");
}

// What a check before the add leaves: the file goes in, the checks run again (a new part or
// medium), or the file's line is written and it is not stored.
enum class Room { Ready, CheckAgain, Finished };

// One file stored as a member of the part, in its steps. A failure anywhere is reported with the
// number of the step it happened in (step_), the error log's line number of WriteToZip.
class FileStoring {
 public:
  explicit FileStoring(const StoreRequest& request) : request_(request), form_(fMainForm()), run_(runState()) {}

  bool store(bool NewPart) {
    std::string line;
    bool stored = false;
    try {
      if (NewPart && !openNextPart()) return false;
      if (!makeRoom()) return false;
      showAdding();
      if (!add()) return false;
      recordWithPart();
      countInTotals();
      line = storedLine();
      stored = true;
    } catch (...) {
      line = reportFailure();
    }
    finishLine(line);
    return stored;
  }

 private:
  static constexpr long kStepNewPart = 1;
  // The part before is full: the file goes into the next one.
  bool openNextPart() {
    step_ = kStepNewPart;
    if (Open_Zip(true)) return true;
    if (stopRequested()) return false;  // no part follows a Stop
    notStored(request_, kNoNewPart, step_);
    finishLine("");
    return false;
  }

  // Each limit opens at most one new part for this file: a fresh part has room for any file that
  // is not too large, so a second one would only pile up empty parts.
  bool makeRoom() {
    nameLength_ = request_.memberName.empty() ? request_.path.size() : request_.memberName.size();
    for (;;) {
      const Room room = checkRoom();
      if (room != Room::CheckAgain) return room == Room::Ready;
    }
  }

  Room checkRoom() {
    if (const Room room = checkMemberLimit(); room != Room::Ready) return room;
    measureFile();
    if (const Room room = checkTooLarge(); room != Room::Ready) return room;
    if (const Room room = checkSizeLimit(); room != Room::Ready) return room;
    return checkMediaRoom();
  }

  static constexpr long kStepMemberLimit = 2;
  // A closed part counts as full.
  Room checkMemberLimit() {
    step_ = kStepMemberLimit;
    DoEvents();
    if (archiveOpen() && run_.Zip->Files.Count() < memberLimit()) return Room::Ready;
    if (newPartsForMembers_++ > 0 || !Open_Zip(true)) return noNewPart(kTextFileLimitOfPartReached);
    return Room::CheckAgain;
  }

  static constexpr long kStepMeasureFile = 3;
  void measureFile() {
    step_ = kStepMeasureFile;
    // The walk has just read the file's status: it is taken instead of stat'ing the file again (a
    // second measure, after a new part or medium, reads the file anew).
    if (request_.range) {
      run_.CurFileSize = static_cast<double>(request_.range->length);
    } else {
      walked_ = run_.takeWalkedStatus(request_.path);
      run_.CurFileSize = walked_ ? static_cast<double>(walked_->st_size) : QVZ_File_Dir::filelenDbl(request_.path);
    }
    fileSize_ = static_cast<std::uint64_t>(std::max(0.0, run_.CurFileSize));
    bound_ = static_cast<double>(memberSizeBound(fileSize_, nameLength_));
  }

  static constexpr long kStepTooLarge = 4;
  // A file too large for any part is split when "Split" is ticked, else skipped.
  Room checkTooLarge() {
    step_ = kStepTooLarge;
    if (!fitsNoPart(fileSize_, nameLength_, run_.MaxZipSize)) return Room::Ready;
    if (request_.isPiece || !form_.chkSplit.ticked()) {
      notStored(request_, "too large for an archive part, and splitting is off", step_);
      finishLine(skippedFileLine(request_.shownPath));
      return Room::Finished;
    }
    storeInPieces(request_);
    return Room::Finished;
  }

  static constexpr long kStepSizeLimit = 5;
  Room checkSizeLimit() {
    step_ = kStepSizeLimit;
    if (run_.ZipSize + bound_ < run_.MaxZipSize) return Room::Ready;
    if (newPartsForSize_++ > 0 || !Open_Zip(true)) return noNewPart(kTextSizeLimitOfPartReached);
    return Room::CheckAgain;
  }

  // No part could be opened for the file: it is not stored, and the status says which limit.
  Room noNewPart(int statusText) {
    if (stopRequested()) return Room::Finished;
    notStored(request_, kNoNewPart, step_);
    showStatus(statusText);
    finishLine("");
    return Room::Finished;
  }

  static constexpr long kStepMediaRoom = 6;
  // The medium is full: the part is closed and a new medium asked for; the limits count afresh on it.
  Room checkMediaRoom() {
    step_ = kStepMediaRoom;
    if (run_.g_MediaFreeSpace >= run_.CurFileSize) return Room::Ready;
    run_.Zip->Close();
    run_.LogFileNo.close();
    playAnimation("insertcd.avi");
    const bool goOn = Insert_new_media(true);
    playAnimation("compress.avi");
    if (!goOn || run_.g_StopRequested) {
      finishLine("");
      return Room::Finished;
    }
    newPartsForMembers_ = newPartsForSize_ = 0;
    return Room::CheckAgain;
  }

  static constexpr long kStepShowAdding = 7;
  void showAdding() {
    step_ = kStepShowAdding;
    showStatus(kTextAddingFile);
  }

  static constexpr long kStepAdd = 8;
  // The file goes into the part; one that cannot be added is skipped with its line.
  bool add() {
    step_ = kStepAdd;
    identity_ = walked_ ? std::optional<FileIdentity>(fileIdentity(*walked_)) : fileIdentity(request_.path);  // as it was when read
    // Data compressed ahead is taken only from the file whose identity the run records.
    std::optional<platform::ZipFileFound> found;
    if (identity_) found = platform::ZipFileFound{identity_->device, identity_->inode};
    try {
      const long level = form_.Slider1.Value();
      const bool replace = form_.chkOverwriteFile.ticked();
      if (request_.range) {
        run_.Zip->Files.AddRangeAs(request_.path, *request_.range, request_.memberName, level, replace);
      } else if (request_.memberName.empty()) {
        run_.Zip->Files.AddFileByName(request_.path, level, true, replace, found);
      } else {
        run_.Zip->Files.AddFileAs(request_.path, request_.memberName, level, replace, found);
      }
      // The system would not start the compression threads: the archive goes on with those it
      // could start, or on this thread alone. Said once.
      if (const std::string shortage = run_.Zip->TakeWorkerShortage(); !shortage.empty()) {
        QVZ_ErrorLog::ReportError(false, product::kProductName, kWriteToZipPlace, step_, 0,
                                  "The archive is compressed on fewer threads than the machine has: " + shortage);
      }
    } catch (const platform::WorkStopped&) {
      return false;  // the Stop button ended the add: nothing is said, and the file waits for the next run
    } catch (...) {
      reportFailedAdd(request_.loggedPath(), step_, request_.isPiece);
      finishLine(lockedFileLine(request_.shownPath));
      return false;
    }
    return true;
  }

  // The file's record in the archive-state store: its copy (and the clear of its archive bit) take
  // effect once this part has been delivered (a piece's file: with its script).
  void recordWithPart() {
    step_ = kStepArchiveBit;
    if (!request_.isPiece) recordStoredCopy(request_.path, identity_);
  }

  static constexpr long kStepCountFile = 92;
  static constexpr long kStepCountSizes = 93;
  // The file in the run's totals and the part's figures.
  void countInTotals() {
    step_ = kStepCountFile;
    lastIndex_ = run_.Zip->Files.Count() - 1;
    countBackedUpFile(run_.partId);
    form_.txtAnzFiles.setText(std::to_string(lastIndex_ + 1));

    step_ = kStepCountSizes;
    const platform::ZipMember member = run_.Zip->Files.Item(lastIndex_);
    lastCompressed_ = member.CompressedSize();
    lastUncompressed_ = member.UncompressedSize();
    countBackedUpBytes(run_.partId, static_cast<double>(lastUncompressed_), static_cast<double>(lastCompressed_));
    run_.ZipSize = static_cast<double>(run_.Zip->finishedSize());
    form_.txtZipSize.setText(partSizeText(run_.ZipSize));
  }

  static constexpr long kStepStoredLine = 94;
  std::string storedLine() {
    step_ = kStepStoredLine;
    return storedFileLine(request_.shownPath, lastUncompressed_, lastCompressed_);
  }

  // A failure of the archive itself: logged with the file's details and counted (a piece counts
  // against its split file). Gives the file's line: the error's number and text.
  std::string reportFailure() {
    const ErrorDescription error = describeCurrentException();
    reportCurrentException(kWriteToZipPlace, step_);
    if (!request_.isPiece) countLoggedNotBackedUp(request_.path, error.text);
    try {
      QVZ_ErrorLog::WriteErrorDetails(request_.path, request_.memberName, totalFilesText(), form_.txtAnzFiles.Text(),
                                      lastCompressed_, lastUncompressed_, totalSizeText(), compressedSizeText(),
                                      lastIndex_, request_.isPiece ? 1 : 0);
    } catch (...) {
      // The details only add to the failure reported above.
    }
    return std::to_string(error.number) + ":" + error.text;
  }

  const StoreRequest& request_;
  forms::MainForm& form_;
  RunState& run_;
  long step_ = kStepNewPart;
  std::size_t nameLength_ = 0;
  std::uint64_t fileSize_ = 0;
  double bound_ = 0;               // the most the file can add to the part
  int newPartsForMembers_ = 0;     // parts opened for this file by each limit
  int newPartsForSize_ = 0;
  std::optional<FileIdentity> identity_;
  std::optional<struct stat> walked_;  // the file's status as the walk read it
  long lastIndex_ = -1;
  std::uint64_t lastCompressed_ = 0;
  std::uint64_t lastUncompressed_ = 0;
};

bool storeFile(const StoreRequest& request, bool NewPart) { return FileStoring(request).store(NewPart); }

}  // namespace

std::uint64_t memberSizeBound(std::uint64_t fileSize, std::size_t nameLength) {
  // zlib's bound for raw deflate (stored blocks included), with room for the block ends that a
  // change between compressed and stored blocks adds.
  const std::uint64_t data = fileSize + (fileSize >> 12) + (fileSize >> 14) + (fileSize >> 25) + 64;
  return data + kLocalHeader + kCentralHeader + 2 * static_cast<std::uint64_t>(nameLength);
}

std::uint64_t emptyPartSize() { return kEndRecord + archiveComment().size(); }

bool fitsNoPart(std::uint64_t fileSize, std::size_t nameLength, double maxZipSize) {
  if (static_cast<double>(fileSize) > maxZipSize) return true;
  return static_cast<double>(emptyPartSize() + memberSizeBound(fileSize, nameLength)) >= maxZipSize;
}

std::int32_t splitPieceSize(double maxZipSize, std::size_t nameLength) {
  double piece = std::floor(std::min(maxZipSize - kPieceMargin, static_cast<double>(std::numeric_limits<std::int32_t>::max())));
  while (piece > 0) {
    const double taken = static_cast<double>(emptyPartSize() + memberSizeBound(static_cast<std::uint64_t>(piece), nameLength));
    if (taken < maxZipSize) return static_cast<std::int32_t>(piece);
    piece -= taken - maxZipSize + 1;
  }
  return 0;
}

bool WriteToZip(const std::string& file, bool NewPart) { return storeFile({file, "", file, false, std::nullopt}, NewPart); }

}  // namespace strovia::engine

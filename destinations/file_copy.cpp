#include "destinations/file_copy.h"

#include "common/error_log.h"
#include "common/file_operations.h"
#include "common/language.h"
#include "common/number_format.h"
#include "common/number_text.h"
#include "common/path_strings.h"
#include "common/staged_copy.h"
#include "common/text_ids.h"
#include "destinations/disc_image.h"
#include "destinations/disk.h"
#include "destinations/medium_room.h"
#include "engine/archive_opening.h"
#include "engine/archive_state_store.h"
#include "engine/display_path.h"
#include "engine/news_box.h"
#include "engine/run_display.h"
#include "engine/run_log.h"
#include "engine/run_state.h"
#include "forms/main_form.h"
#include "platform/base/error.h"
#include "platform/base/product.h"
#include "platform/base/text.h"
#include "platform/event_pump.h"
#include "platform/ui_services.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

namespace strovia::destinations {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPlace = "Copy_Now of Formular frmMain_Strovia";
constexpr const char* kSettlePlace = "settleCopiedFiles of Formular frmMain_Strovia";
constexpr const char* kCancelPlace = "cmdCancelStrovia_Click of Formular frmMain_Strovia";

constexpr int kPathWidth = 71;

// A file that was not copied: a line on top of the news box and in the error log.
void reportNotCopied(const std::string& file, int text, long step, const std::string& cause) {
  engine::putNewsLine(engine::pathField(file) + langText(text));
  QVZ_ErrorLog::ReportError(false, product::kProductName, kPlace, step, 0,
                            langText(text) + ": " + file + (cause.empty() ? "" : " (" + cause + ")"));
}

// A copy buffer for the whole run: a new one per file would cost an allocation and page faults
// for every small file.
std::vector<char>& copyBuffer() {
  static std::vector<char> buffer(std::size_t{1} << 20);
  return buffer;
}

bool copyToFolder(const std::string& file, const std::string& target) {
  try {
    StagedCopy copy(file, target);
    copy.write(copyBuffer());
    copy.keepPermissions();  // a script stays executable
    copy.commit(false, true);
    return true;
  } catch (const std::exception& error) {
    reportNotCopied(file, kTextCopyFailed, 4, error.what());
    return false;
  }
}

// Into the disc image below the target's folder; a full disc is burnt with what it held before
// and the next one asked for. False when the file reached no image (Cancel, or no recorder).
bool copyToImage(const std::string& file, const std::string& target) {
  using namespace A_Strovia_CDWriterXP;
  if (!discImageAvailable()) {
    reportNotCopied(file, kTextRecorderUnavailable, 4, "");
    return false;
  }
  const std::string folder = target.empty() ? std::string() : QVZ_File_Dir::sParsePath(target);
  bool nextDisc = false;  // the disc in the recorder was opened as the next, empty one
  for (;;) {
    const bool imageWasEmpty = imageIsEmpty();
    if (!AddImage2CD(folder, file)) {
      reportNotCopied(file, kTextCopyFailed, 4, "");
      return false;
    }
    if (imageFitsDisc()) return true;
    RemoveImage2CD(folder, file);
    if (imageWasEmpty && (nextDisc || discIsBlank())) {
      // Alone on an empty disc it does not fit either: asking for more discs cannot help.
      reportNotCopied(file, kTextFileLargerThanMedium, 4, "");
      return false;
    }
    if (!imageWasEmpty) burnDisc();
    if (!askForNextDisc()) return false;
    nextDisc = true;
  }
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

std::string folderCopyPart() {
  return "file copy@" + std::to_string(engine::runState().runStartTime.time_since_epoch().count());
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

// The archive bit of a copied file: a clear recorded as the file was read, committed once the
// copies are on the disk (settleCopiedFiles) for a folder copy and with the burn for a disc.
void clearArchiveBit(const std::string& file, const std::optional<engine::FileIdentity>& identity, bool recorder) {
  engine::ArchiveStateStore& store = engine::archiveStateStore();
  const std::string part = recorder ? fileCopyImagePart() : folderCopyPart();
  if (identity) {
    store.recordPendingClear(part, file, *identity);
  } else {
    store.recordPendingClear(part, file);
  }
  if (recorder) addedToImage(part);
}

double countIn(const controls::TextBox& box) {
  try {
    return trimBlanks(box.Text()).empty() ? 0 : textToDouble(box.Text());
  } catch (const Error&) {
    return 0;
  }
}

void countCopiedFile(const std::string& file, double size) {
  auto& form = fMainForm();
  engine::RunState& run = engine::runState();
  run.TotalUncompressed += size;
  form.txtTotalSize.setText(formatDisplayNumber(run.TotalUncompressed / 1048576.0, 2, false));
  form.txtTotalFiles.setText(std::to_string(static_cast<long long>(countIn(form.txtTotalFiles) + 1)));
  refreshFreeSpace();
  engine::putNewsLine(engine::shorten_path(file, kPathWidth));
  DoEvents();
}

}  // namespace

std::string copyTarget(const std::string& file, const std::string& destination, bool keepStructure, bool recorder) {
  if (!keepStructure) return recorder ? std::string() : QVZ_File_Dir::sFixDirString(destination) + QVZ_File_Dir::sParseFile(file);
  const fs::path relative = fs::path(file).lexically_normal().relative_path();
  if (!relative.empty() && *relative.begin() == "..") throw Error(52, "Bad file name or number: " + file);
  return recorder ? relative.string() : QVZ_File_Dir::sFixDirString(destination) + relative.string();
}

bool Copy_Now(const std::string& file) {
  long step = 1;
  try {
    auto& form = fMainForm();
    engine::RunState& run = engine::runState();
    const bool fileCopyMode = form.optBuMode.contains(1) && form.optBuMode(1).Value();
    if (!fileCopyMode || !form.chkDrive.ticked()) return true;

    step = 2;
    const std::string destination = form.txtPathBackUp.Text();
    const bool recorder = form.chkUseCDRecorder.ticked();
    // The file as it is read: a change made while it is copied leaves its archive bit set.
    const std::optional<engine::FileIdentity> identity = engine::fileIdentity(file);
    const double size = identity ? static_cast<double>(identity->size) : QVZ_File_Dir::filelenDbl(file);
    if (largerThanEmptyMedium(size, destination)) {
      reportNotCopied(file, kTextFileLargerThanMedium, step, "");
      return false;
    }
    while (run.g_MediaFreeSpace < size) {
      // The copies on the full medium are made durable and their bits committed before it goes.
      if (!recorder) settleCopiedFiles();
      engine::playAnimation("insertcd.avi");
      if (!engine::Insert_new_media(false)) return false;  // the run stops
      run.g_MediaFreeSpace = A_Strovia_Disk::Get_DiskFree(destination);
    }

    step = 3;
    const std::string target = copyTarget(file, destination, form.chkInclSubDirStruct.ticked(), recorder);
    if (!recorder) QVZ_File_Dir::CreateDirectoryStruct(QVZ_File_Dir::sParsePath(target));
    engine::showStatus(kTextCopyingFile);

    step = 4;
    if (!(recorder ? copyToImage(file, target) : copyToFolder(file, target))) return false;

    step = 5;
    bool result = true;
    try {
      if (!recorder) noteFolderCopy(destination);
      if (form.chkResetArchiveBit.ticked() && form.ArchiveBitSet) clearArchiveBit(file, identity, recorder);
    } catch (...) {
      reportCurrentException(kPlace, step);
      result = false;
    }

    step = 6;
    countCopiedFile(file, size);
    return result;
  } catch (...) {
    reportCurrentException(kPlace, step);
    return false;
  }
}

bool settleCopiedFiles() {
  CopiedFiles& copied = copiedFiles();
  if (!copied.any) return true;
  const CopiedFiles settling = copied;
  copied = CopiedFiles{};
  engine::ArchiveStateStore& store = engine::archiveStateStore();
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
    store.commitPart(settling.part);
    return true;
  } catch (...) {
    // The copies may not be on the disk: their archive bits stay set, and the run has failed.
    reportCurrentException(kSettlePlace, 1);
    engine::runState().deliveryFailed = true;
    try {
      const int count = store.discardPart(settling.part);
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
}

void cmdCancelBackUp_Click() {
  try {
    engine::runState().g_StopRequested = true;
  } catch (...) {
    reportCurrentException(kCancelPlace, 1);
  }
}

}  // namespace strovia::destinations

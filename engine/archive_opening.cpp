#include "engine/archive_opening.h"

#include "common/error_log.h"
#include "common/file_operations.h"
#include "common/language.h"
#include "common/path_strings.h"
#include "common/program_values.h"
#include "common/staged_copy.h"
#include "common/text_ids.h"
#include "crypto/archive_key.h"
#include "crypto/cls_blowfish.h"
#include "crypto/cry_failure.h"
#include "engine/archive_names.h"
#include "engine/destination_calls.h"
#include "engine/news_box.h"
#include "engine/run_display.h"
#include "engine/run_state.h"
#include "forms/main_form.h"
#include "platform/base/error.h"
#include "platform/base/product.h"
#include "platform/base/text.h"
#include "platform/clock.h"
#include "platform/drives.h"
#include "platform/event_pump.h"
#include "platform/instance_lock.h"
#include "platform/ui_services.h"
#include "platform/zip_archive.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace strovia::engine {
namespace {

namespace fs = std::filesystem;
using controls::vbChecked;
using platform::MsgBox;

constexpr const char* kOpenZipPlace = "Open_Zip of Formular frmMain_Strovia";
constexpr const char* kInsertMediaPlace = "Insert_new_media of Formular frmMain_Strovia";
constexpr const char* kPromptTitle = "qvz Strovia XP";

ArchivePeriod chosenPeriod() {
  auto& form = fMainForm();
  for (int index : {0, 1, 2}) {
    if (form.optArchive.contains(index) && form.optArchive(index).Value()) return static_cast<ArchivePeriod>(index);
  }
  throw Error(5, "No archive period (daily, weekly, monthly) is chosen");
}

std::string currentBaseName() {
  const std::tm today = platform::localTime(platform::clock().wallNow());
  return archiveBaseName(fMainForm().cmbProfiles.Text(), chosenPeriod(), today);
}

// The four names of part `number` (0: the unnumbered part) of `baseName`.
void nameThePart(RunState& run, const std::string& baseName, int number, bool encrypted) {
  const std::string file = archiveFileName(baseName, number);
  run.partNumber = number;
  run.partBaseName = baseName;
  run.g_ZipFileName = file + (encrypted ? ".cry" : "");
  run.g_ZipDestPath = QVZ_File_Dir::sFixDirString(run.DestDir) + file;
  run.g_ZipTempPath = QVZ_File_Dir::sFixDirString(run.TempDir) + file;
  run.g_ZipLogPath = run.g_ZipTempPath + (encrypted ? ".cry.log" : ".log");
}

bool fileExists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

void removeIfThere(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

// A copy into the temporary folder that could not be written there (no room, a read-only folder,
// no permission): what the restore window says of the same fault, "the copy of NAME cannot be
// written in the temporary folder FOLDER (REASON)".
struct TemporaryFolderFault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void throwTemporaryFolderFault(const std::system_error& error, const std::string& to) {
  const crypto::CryFailure failure = crypto::outputFailure(error);
  const std::string name = QVZ_File_Dir::sParseFile(to);
  const std::string folder = QVZ_File_Dir::sParsePath(to);
  const std::string reason = " (" + failure.reason + ")";
  if (failure.kind == crypto::CryFailureKind::NoRoom)
    throw TemporaryFolderFault("no room for the copy of " + name + " in the temporary folder " + folder + reason);
  throw TemporaryFolderFault("the copy of " + name + " cannot be written in the temporary folder " + folder + reason);
}

// Copies a file into the temporary folder: written under a temporary name and renamed into place,
// letting window events run between blocks. Throws TemporaryFolderFault when the copy cannot be
// made or named there, or the temporary folder is full; std::system_error for any other failure
// (the file cannot be read).
void copyFile(const std::string& from, const std::string& to) {
  std::optional<StagedCopy> copy;
  try {
    copy.emplace(from, to);
  } catch (const std::system_error& error) {
    throwTemporaryFolderFault(error, to);
  }
  try {
    copy->write();
  } catch (const std::system_error& error) {
    if (isMediumFull(error)) throwTemporaryFolderFault(error, to);
    throw;
  }
  try {
    copy->commit(false, false);
  } catch (const std::system_error& error) {
    throwTemporaryFolderFault(error, to);
  }
}

// The highest part of the period among `names`; a number past the limit throws.
void takeHighestPart(const std::vector<std::string>& names, const std::string& baseName, bool encrypted, long& highest,
                     std::string& highestName) {
  for (const std::string& name : names) {
    const ListedPart part = listedPart(name, baseName, encrypted);
    if (!part.isPart) continue;
    if (part.tooLarge) throw Error(6, "Overflow: the archive part " + name + " has a number above 32767");
    if (part.number > highest) {
      highest = part.number;
      highestName = name;
    }
  }
}

// The names of the regular files in `folder`; an error ends the listing with what it has.
std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code statusError;
    if (it->symlink_status(statusError).type() == fs::file_type::regular) names.push_back(it->path().filename().string());
  }
  return names;
}

// Decrypts `from`, the part `partName`, into `to` with the profile's archive key; the cipher's
// progress moves ProgressBar3. Nothing when it is decrypted; otherwise the box text that says why
// not: a part that decrypts into no archive asks to check the password, and a part cut short or
// unreadable, or a temporary folder without room or that cannot be written, says so.
std::optional<std::string> decryptPart(const std::string& from, const std::string& to, const std::string& partName) {
  clsBlowfish Cypher;
  Cypher.setProgressHandler([](std::int32_t percent) { cypher_Progress(percent); });
  if (Cypher.DecryptFile(from, to, true, crypto::archiveKey(fMainForm().txtEncryptPassword.Text()), false))
    return std::nullopt;
  const std::string why = crypto::decryptionFailureText(Cypher.lastFailure(), partName, QVZ_File_Dir::sParsePath(to));
  if (why.empty()) return langText(kTextPartNotDecrypted);
  return "The latest archive part could not be decrypted: " + why + ". The backup goes on in a new archive part.";
}

// The part numbers of the period are used up: said once per run, and no further part is opened.
// Logged as the step that numbers the next part, wherever the limit was met.
constexpr long kStepPartNumbersUsedUp = 9;
void reportPartNumbersUsedUp(RunState& run, bool newPart) {
  if (!run.partNumbersUsedUp) {
    run.partNumbersUsedUp = true;
    QVZ_ErrorLog::ReportError(false, product::kProductName, kOpenZipPlace, kStepPartNumbersUsedUp, 6,
                              langText(kTextPartNumbersUsedUp));
    MsgBox(langText(kTextPartNumbersUsedUp), platform::vbCritical, langText(kTextErrorTitle));
  }
  // In the middle of a walk the run ends, as no further file can be stored.
  if (newPart) run.g_StopRequested = true;
}

}  // namespace

std::string archiveComment() {
  return "Archiv created with qvz Strovia XP " + std::to_string(product::kVersionMajor) + "." +
         std::to_string(product::kVersionMinor);
}

void cypher_Progress(std::int32_t Percent) {
  try {
    fMainForm().ProgressBar3.setValue(static_cast<float>(Percent > 100 ? 100 : Percent));
  } catch (...) {
    // Errors are ignored: a progress display never stops the cipher.
  }
}

namespace {

// Where the choice of the part leaves the opening.
enum class Chosen {
  AfterCurrent,  // the number after the current part's
  Number,        // the number in `number_`
  Named,         // the part named now (the period's part brought over, or the unnumbered one)
};

// One opening of an archive part, in its steps. A failure anywhere is reported with the number
// of the step it happened in (step_), the error log's line number of Open_Zip.
class PartOpening {
 public:
  explicit PartOpening(bool newPart) : newPart_(newPart), run_(runState()), form_(fMainForm()) {}

  bool open() {
    try {
      // Once the Stop button is pressed, no part is delivered and no new one is begun.
      if (newPart_ && run_.g_StopRequested) return false;
      if (!begin()) return false;
      std::optional<Chosen> chosen = newPart_ ? afterDelivery() : firstPart();
      if (!chosen) return false;
      // Choosing and opening repeat when a part brought over cannot be opened.
      for (;;) {
        if (*chosen == Chosen::AfterCurrent) numberAfterCurrent();
        if (*chosen != Chosen::Named && !nameNumberedPart()) return false;
        if (openOrCreate()) break;
        chosen = Chosen::AfterCurrent;
      }
      finish();
      return true;
    } catch (...) {
      try {
        stopAnimation();
      } catch (...) {
        // The animation is only shown; the failure is reported next.
      }
      reportCurrentException(kOpenZipPlace, step_);
      QVZ_ErrorLog::WriteErrorDetails(newPart_, run_.g_ZipTempPath, run_.g_ZipDestPath, run_.g_ZipFileName,
                                      run_.partNumber);
      return false;
    }
  }

 private:
  static constexpr long kStepStart = 1;  // the settings; the delivery of a full part
  // False when the part numbers of the period are used up (reported).
  bool begin() {
    step_ = kStepStart;
    form_.Refresh();
    DoEvents();
    if (run_.partNumbersUsedUp) {
      reportPartNumbersUsedUp(run_, newPart_);
      return false;
    }
    if (run_.DestDir.empty()) run_.DestDir = form_.txtPathBackUp.Text();
    if (run_.TempDir.empty()) run_.TempDir = form_.txtPathTemp.Text();
    encrypted_ = form_.chkEncrypt.ticked();
    drive_ = form_.chkDrive.ticked();
    ftp_ = form_.chkFTP.ticked();
    ftpOnly_ = ftp_ && !drive_;
    return true;
  }

  // The current part is full: it is delivered, and the next number follows; nothing when the Stop
  // button was pressed meanwhile.
  std::optional<Chosen> afterDelivery() {
    form_.Zip_Copy(true, false);
    if (run_.g_StopRequested) return std::nullopt;
    return Chosen::AfterCurrent;
  }

  // The run's first part: the latest part of the period continued when "append" is ticked, else
  // the number after it. Nothing when the parts could not be listed (reported).
  std::optional<Chosen> firstPart() {
    nameThePeriodsPart();
    prepareTempFolder();
    if (!highestOnDrive() || !highestOnFtpServer()) return std::nullopt;
    nameTheHighestPart();
    return continueOrNext();
  }

  static constexpr long kStepNameThePeriodsPart = 2;
  void nameThePeriodsPart() {
    step_ = kStepNameThePeriodsPart;
    baseName_ = currentBaseName();
    nameThePart(run_, baseName_, 0, encrypted_);
  }

  static constexpr long kStepPrepareTempFolder = 3;
  void prepareTempFolder() {
    step_ = kStepPrepareTempFolder;
    QVZ_File_Dir::CreateDirectoryStruct(run_.TempDir);
    showStatus(kTextLookingForParts);
  }

  static constexpr long kStepHighestOnDrive = 5;
  // The highest part of the period in the destination folder or on the disc. False when a number
  // is past the limit (reported).
  bool highestOnDrive() {
    step_ = kStepHighestOnDrive;
    if (!drive_) return true;
    playAnimation("newfiletree.avi");
    if (!form_.chkUseCDRecorder.ticked() && platform::destinationReady(run_.DestDir))
      QVZ_File_Dir::CreateDirectoryStruct(run_.DestDir);
    try {
      // On a disc the parts are the files of its last session, which shows every earlier one.
      const std::vector<std::string> names =
          form_.chkUseCDRecorder.ticked() ? destinationCalls().listDiscFiles() : filesIn(run_.DestDir);
      takeHighestPart(names, baseName_, encrypted_, driveHighest_, driveHighestName_);
    } catch (const Error&) {
      stopAnimation();
      reportPartNumbersUsedUp(run_, false);
      return false;
    }
    highest_ = driveHighest_;
    highestName_ = driveHighestName_;
    stopAnimation();
    return true;
  }

  static constexpr long kStepHighestOnFtpServer = 6;
  // With FTP ticked, the highest part on the server. False when a number is past the limit, or
  // when the listing failed with FTP as the only destination (both reported); with the drive
  // ticked too a failed listing is logged and the drive's numbers count.
  bool highestOnFtpServer() {
    step_ = kStepHighestOnFtpServer;
    if (!ftp_) return true;
    playAnimation("earthspin.avi");
    if (ftpOnly_) form_.txtZipArchive.setText("ftp:// ... " + form_.txtFTPdir.Text() + " ..." + (encrypted_ ? ".cry" : ""));
    if (!destinationCalls().FTPListDirectory("", true)) {
      stopAnimation();
      if (!ftpOnly_) {
        run_.serverNotListed = true;
        QVZ_ErrorLog::ReportError(false, product::kProductName, kOpenZipPlace, step_, 0,
                                  "The parts on the FTP server could not be listed: the part numbers come from the "
                                  "drive alone, and the upload replaces no file on the server");
        return true;
      }
      form_.RtbNews1.setText(langText(kTextFtpConnectionFailed));
      form_.Refresh();
      MsgBox(langText(kTextFtpConnectionFailed), platform::vbCritical, langText(kTextTransferErrorTitle));
      MsgBox(langText(kTextFtpPartsNotListed) + "\r\n" + langText(kTextCheckFtpSettings), platform::vbCritical,
             langText(kTextInfoTitle));
      return false;
    }
    for (int i = 0; i < form_.lstServerFiles.ListCount(); ++i) serverNames_.push_back(form_.lstServerFiles.List(i));
    long serverHighest = 0;
    std::string serverHighestName;
    try {
      takeHighestPart(serverNames_, baseName_, encrypted_, serverHighest, serverHighestName);
    } catch (const Error&) {
      stopAnimation();
      reportPartNumbersUsedUp(run_, false);
      return false;
    }
    serverHighest_ = serverHighest;
    if (serverHighest > highest_) {
      highest_ = serverHighest;
      highestName_ = serverHighestName;
    }
    return true;
  }

  static constexpr long kStepNameTheHighestPart = 7;
  void nameTheHighestPart() {
    step_ = kStepNameTheHighestPart;
    if (highest_ <= 0) return;
    showStatus(kTextPartsFound);
    nameThePart(run_, baseName_, static_cast<int>(highest_), encrypted_);
    run_.g_ZipFileName = highestName_;
  }

  static constexpr long kStepContinueOrNext = 8;
  Chosen continueOrNext() {
    step_ = kStepContinueOrNext;
    if (!form_.chkAppendArchive.ticked()) {
      number_ = static_cast<int>(highest_) + 1;
      return Chosen::Number;
    }
    if (drive_) {
      if (driveAndServerAgree()) return bringOverFromDrive();
      number_ = static_cast<int>(highest_) + 1;
      return Chosen::Number;
    }
    if (ftpOnly_) return fetchFromFtpServer();
    return Chosen::Named;
  }

  // Appending with the drive and the FTP server ticked: the drive's latest part (named now) may be
  // continued only when it is the latest everywhere and the server's copy of it is absent or has
  // the same size. The server is asked for that name itself (a line of its listing that the
  // program cannot read hides nothing); a server that cannot tell keeps the part as it is. What it
  // said is kept: the upload replaces only that copy. Without a listing of the server only the
  // drive counts.
  bool driveAndServerAgree() {
    if (!ftp_ || run_.serverNotListed) return true;
    if (serverHighest_ > driveHighest_) return false;
    const std::string name = run_.g_ZipFileName;
    const platform::RemoteFile onServer = destinationCalls().FTPask_file(name);
    if (onServer.absent()) {
      serverCopy_ = onServer;
      return true;
    }
    if (!onServer.present()) return false;
    const std::string onDrive = run_.g_ZipDestPath + (encrypted_ ? ".cry" : "");
    std::error_code ec;
    if (!fileExists(onDrive)) return false;
    const std::uintmax_t driveSize = fs::file_size(onDrive, ec);
    const std::optional<std::uint64_t> serverSize = onServer.size ? onServer.size : destinationCalls().FTPListedSize(name);
    if (ec || !serverSize || *serverSize != driveSize) return false;
    serverCopy_ = onServer;
    return true;
  }

  static constexpr long kStepBringOverFromDrive = 81;
  // Appending to a part in the destination folder: it is copied into the temporary folder and
  // decrypted there. One that cannot be brought over stays as it is, and the next number follows.
  Chosen bringOverFromDrive() {
    playAnimation("copy_from_sourcesafe.avi");
    step_ = kStepBringOverFromDrive;
    bool broughtOver = true;
    const std::string onDrive = run_.g_ZipDestPath + (encrypted_ ? ".cry" : "");
    if (fileExists(onDrive) && !lockThePart(onDrive)) {
      stopAnimation();
      return Chosen::AfterCurrent;
    }
    try {
      if (!encrypted_) {
        form_.txtZipArchive.setText(run_.g_ZipDestPath);
        if (fileExists(run_.g_ZipDestPath)) {
          copyFile(run_.g_ZipDestPath, run_.g_ZipTempPath);
          continuing_ = true;
        }
      } else if (fileExists(run_.g_ZipDestPath + ".cry")) {
        copyFile(run_.g_ZipDestPath + ".cry", run_.g_ZipTempPath + ".cry");
        const auto notDecrypted =
            decryptPart(run_.g_ZipTempPath + ".cry", run_.g_ZipTempPath, QVZ_File_Dir::sParseFile(run_.g_ZipDestPath) + ".cry");
        removeIfThere(run_.g_ZipTempPath + ".cry");
        if (notDecrypted) {
          stopAnimation();
          MsgBox(*notDecrypted, platform::vbCritical, langText(kTextErrorTitle));
          removeIfThere(run_.g_ZipTempPath);
          broughtOver = false;
        } else {
          continuing_ = true;
        }
      }
    } catch (const TemporaryFolderFault& fault) {
      // Nothing can be written into the temporary folder: the box says so, and promises no new part,
      // which would have to be written there too.
      reportCurrentException(kOpenZipPlace, step_);
      stopAnimation();
      removeIfThere(run_.g_ZipTempPath);
      MsgBox("The latest archive part could not be brought into the temporary folder: " + std::string(fault.what()) +
                 ". It is left unchanged.",
             platform::vbExclamation, langText(kTextErrorTitle));
      broughtOver = false;
    } catch (const std::exception&) {
      // The part could not be brought over: it stays as it is at the destination.
      reportCurrentException(kOpenZipPlace, step_);
      stopAnimation();
      removeIfThere(run_.g_ZipTempPath);
      MsgBox(langText(kTextLatestPartNotOpened), platform::vbExclamation, langText(kTextErrorTitle));
      broughtOver = false;
    }
    if (broughtOver && form_.chkWriteLog.ticked()) bringOverRunLog();
    stopAnimation();
    return broughtOver ? Chosen::Named : Chosen::AfterCurrent;
  }

  // Only one run continues a part: it holds the part locked until the part is delivered. A part
  // that another run holds, or that cannot be locked, is left alone (said in the news box).
  bool lockThePart(const std::string& path) {
    auto lock = std::make_shared<platform::InstanceLock>(path, true);
    if (lock->state() == platform::InstanceLock::State::Acquired) {
      run_.partLock = std::move(lock);
      return true;
    }
    putNewsLine("The latest part " + path + " is not continued (" + lock->failure() + "): a new part is started");
    return false;
  }

  static constexpr long kStepBringOverRunLog = 82;
  // The part's run log goes on where it was; when it cannot be copied, it starts afresh.
  void bringOverRunLog() {
    const std::string destinationLog = run_.g_ZipDestPath + (encrypted_ ? ".cry.log" : ".log");
    if (!fileExists(destinationLog)) return;
    try {
      copyFile(destinationLog, run_.g_ZipLogPath);
    } catch (const std::exception&) {
      reportCurrentException(kOpenZipPlace, kStepBringOverRunLog);
    }
  }

  static constexpr long kStepFetchFromFtpServer = 83;
  // Appending with FTP as the only destination: the part is fetched from the server and decrypted
  // in place. The server is asked for the part's name first (its size and time, kept to check
  // before the continuation replaces it); nothing there: the part begins here. A part the server
  // holds but that could not be fetched is left alone, and the next number follows.
  Chosen fetchFromFtpServer() {
    playAnimation("ftpdownload.avi");
    step_ = kStepFetchFromFtpServer;
    const platform::RemoteFile onServer = destinationCalls().FTPask_file(run_.g_ZipFileName);
    if (onServer.absent()) {
      stopAnimation();
      form_.txtZipArchive.setText("... " + form_.txtFTPdir.Text() + "/" + run_.g_ZipFileName);
      return Chosen::Named;
    }
    if (!destinationCalls().FTPretrieve_files("", run_.g_ZipFileName, QVZ_File_Dir::sParsePath(run_.g_ZipTempPath),
                                              QVZ_File_Dir::sParseFile(run_.g_ZipTempPath))) {
      stopAnimation();
      return Chosen::AfterCurrent;
    }
    form_.txtZipArchive.setText("... " + form_.txtFTPdir.Text() + "/" + run_.g_ZipFileName);
    continuing_ = fileExists(run_.g_ZipTempPath);
    if (!continuing_ && onServer.present()) {
      stopAnimation();
      putNewsLine("The latest part " + run_.g_ZipFileName + " on the FTP server could not be fetched: a new part is started");
      return Chosen::AfterCurrent;
    }
    serverCopy_ = onServer;
    const auto notDecrypted = continuing_ && encrypted_
                                  ? decryptPart(run_.g_ZipTempPath, run_.g_ZipTempPath, run_.g_ZipFileName)
                                  : std::nullopt;
    if (notDecrypted) {
      // A failure leaves the download encrypted, so it goes.
      stopAnimation();
      MsgBox(*notDecrypted, platform::vbCritical, langText(kTextErrorTitle));
      removeIfThere(run_.g_ZipTempPath);
      continuing_ = false;
      return Chosen::AfterCurrent;
    }
    if (form_.chkWriteLog.ticked()) {
      destinationCalls().FTPretrieve_files("", run_.g_ZipFileName + ".log",
                                           QVZ_File_Dir::sParsePath(run_.g_ZipLogPath),
                                           QVZ_File_Dir::sParseFile(run_.g_ZipLogPath));
    }
    stopAnimation();
    return Chosen::Named;
  }

  static constexpr long kStepNumberAfterCurrent = 9;
  void numberAfterCurrent() {
    step_ = kStepNumberAfterCurrent;
    showStatus(kTextCreatingPart);
    number_ = run_.partNumber + 1;
  }

  static constexpr long kStepNameNumberedPart = 10;
  // False when the number is past the limit (reported).
  bool nameNumberedPart() {
    step_ = kStepNameNumberedPart;
    if (number_ > kMaxPartNumber) {
      reportPartNumbersUsedUp(run_, newPart_);
      return false;
    }
    if (!skipNamesTheServerHolds()) return false;
    nameThePart(run_, currentBaseName(), number_, encrypted_);
    if (drive_ || form_.chkSendEmail.ticked()) form_.txtZipArchive.setText(run_.g_ZipTempPath);
    if (ftpOnly_) form_.txtZipArchive.setText("... " + form_.txtFTPdir.Text() + "/" + run_.g_ZipFileName);
    continuing_ = false;
    serverCopy_.reset();
    run_.partLock.reset();
    return true;
  }

  // A new part never takes a name that the FTP server holds: each name is asked for itself (a line
  // of the folder's listing that the program cannot read hides nothing), and a name the server
  // holds moves the part to the next number. A server that cannot tell leaves the number as it is:
  // the upload asks again before its rename. False when the numbers are used up (reported).
  bool skipNamesTheServerHolds() {
    if (!ftp_ || run_.serverNotListed) return true;
    for (;;) {
      const std::string name = archiveFileName(currentBaseName(), number_) + (encrypted_ ? ".cry" : "");
      if (!destinationCalls().FTPask_file(name).present()) return true;
      if (++number_ > kMaxPartNumber) {
        reportPartNumbersUsedUp(run_, newPart_);
        return false;
      }
    }
  }

  static constexpr long kStepOpenOrCreate = 11;
  // The named part is opened when it is in the temporary folder, else created empty. False when a
  // part brought over cannot be opened: it is never replaced by an empty part of its name (reported).
  bool openOrCreate() {
    step_ = kStepOpenOrCreate;
    showStatus(kTextOpeningArchive);
    if (!run_.Zip) run_.Zip = std::make_shared<platform::ZipArchive>();
    run_.Zip->Close();
    // The part in the temporary folder is kept only through its copies, which are flushed where
    // they are delivered; flushing it as well would write every part to the disk twice.
    run_.Zip->setFlushToDisk(false);
    // The Stop button ends an add between its blocks.
    run_.Zip->setStopTest(stopTestOfRun());
    run_.LogFileNo.close();
    if (fileExists(run_.g_ZipTempPath)) {
      try {
        run_.Zip->Open(run_.g_ZipTempPath);
        return true;
      } catch (...) {
        if (continuing_) {
          reportCurrentException(kOpenZipPlace, step_);
          removeIfThere(run_.g_ZipTempPath);
          removeIfThere(run_.g_ZipLogPath);
          MsgBox(langText(kTextLatestPartNotOpened), platform::vbExclamation, langText(kTextErrorTitle));
          return false;
        }
      }
    }
    showStatus(kTextCreatingPart);
    run_.Zip->Close();
    removeIfThere(run_.g_ZipTempPath);
    run_.Zip->Create(run_.g_ZipTempPath);
    run_.Zip->Comment(archiveComment());
    return true;
  }

  static constexpr long kStepMeasure = 12;
  static constexpr long kStepShowName = 13;
  static constexpr long kStepOpenRunLog = 14;
  static constexpr long kStepDone = 15;
  // The open part's size and name in the archive-state store, its name shown, its run log open.
  void finish() {
    step_ = kStepMeasure;
    run_.ZipSize = static_cast<double>(run_.Zip->finishedSize());
    run_.partId = run_.g_ZipTempPath + "@" + std::to_string(run_.runStartTime.time_since_epoch().count());
    run_.partAwaitingDelivery = true;
    // Only a part brought over is replaced at its destination; a new one never replaces a file.
    run_.partContinued = continuing_;
    if (!continuing_) run_.partLock.reset();
    run_.continuedServerCopy.reset();
    if (continuing_ && serverCopy_) run_.continuedServerCopy = serverCopy_;

    step_ = kStepShowName;
    if (drive_) form_.txtZipArchive.setText(run_.g_ZipDestPath + (encrypted_ ? ".cry" : ""));

    step_ = kStepOpenRunLog;
    if (form_.chkWriteLog.ticked()) run_.LogFileNo.open(run_.g_ZipLogPath);

    step_ = kStepDone;
    DoEvents();
  }

  const bool newPart_;
  RunState& run_;
  forms::MainForm& form_;
  long step_ = kStepStart;
  bool encrypted_ = false;
  bool drive_ = false;
  bool ftp_ = false;
  bool ftpOnly_ = false;
  bool continuing_ = false;  // the part to open was brought over from the destination
  // The server's copy of the part brought over, as the server described it before it was fetched.
  std::optional<platform::RemoteFile> serverCopy_;
  std::string baseName_;
  long highest_ = 0;         // the highest part number of the period found at any destination
  std::string highestName_;
  long driveHighest_ = 0;    // the same in the destination folder or on the disc
  std::string driveHighestName_;
  long serverHighest_ = 0;   // the same on the FTP server
  std::vector<std::string> serverNames_;  // the names the server listed
  int number_ = 0;           // the number of the part to name
};

}  // namespace

bool Open_Zip(bool NewPart) { return PartOpening(NewPart).open(); }

void renumberPart(int number) {
  RunState& run = runState();
  const std::string file = archiveFileName(run.partBaseName, number);
  const bool encryptedName = endsWith(run.g_ZipFileName, ".cry");
  const bool encryptedPath = endsWith(run.g_ZipDestPath, ".cry");
  run.partNumber = number;
  run.g_ZipFileName = file + (encryptedName ? ".cry" : "");
  run.g_ZipDestPath = QVZ_File_Dir::sFixDirString(run.DestDir) + file + (encryptedPath ? ".cry" : "");
}

bool Insert_new_media(bool StartNewPart) {
  RunState& run = runState();
  long step = 1;
  bool answeredOk = false;
  if (g_RunMode) {
    // Nobody can change the medium: the run ends as if Cancel had been pressed.
    try {
      QVZ_ErrorLog::ReportError(false, product::kProductName, kInsertMediaPlace, step, 0,
                                langText(kTextUnattendedMediumFull));
    } catch (...) {
      // Only the language text can fail here (ReportError itself never throws); the run ends
      // as if Cancel had been pressed and says so at its end.
    }
  } else {
    try {
      const std::string prompt = langText(kTextMediumFull) + "\r\n" + langText(kTextInsertNewMedium) + "\r\n" +
                                 langText(kTextOrMakeRoom) + "\r\n" + langText(kTextThenPressOk) + "\r\n" +
                                 langText(kTextPressCancelToStop) + "\r\n" + langText(kTextProgramThenCloses);
      answeredOk = MsgBox(prompt, platform::vbOKCancel, kPromptTitle) == platform::vbOK;
    } catch (...) {
      reportCurrentException(kInsertMediaPlace, step);
    }
  }
  if (answeredOk) {
    step = 2;
    try {
      // A new medium may be in the drive now: what the run knew of the old one no longer holds.
      platform::forgetKnownVolumes();
      // A part that cannot be opened is reported by Open_Zip itself.
      if (destinationCalls().Update_Media() && StartNewPart) static_cast<void>(Open_Zip(true));
    } catch (...) {
      reportCurrentException(kInsertMediaPlace, step);
    }
    return true;
  }
  step = 3;
  try {
    if (!g_RunMode) {
      MsgBox(langText(kTextCancelled) + "\r\n" + langText(kTextStoppedNoNewMedium) + "\r\n" +
                 langText(kTextProgramWillClose),
             platform::vbInformation, kPromptTitle);
    }
  } catch (...) {
    reportCurrentException(kInsertMediaPlace, step);
  }
  // Stops the run as the Stop button does; the exit takes place once the run has cleaned up.
  run.g_StopRequested = true;
  try {
    fMainForm().mnuExit_Click();
  } catch (...) {
    reportCurrentException(kInsertMediaPlace, 4);
  }
  return false;
}

}  // namespace strovia::engine

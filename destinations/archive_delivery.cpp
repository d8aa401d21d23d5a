#include "destinations/archive_delivery.h"

#include "common/error_log.h"
#include "common/file_operations.h"
#include "common/language.h"
#include "common/number_text.h"
#include "common/path_strings.h"
#include "common/staged_copy.h"
#include "common/temp_folder_guard.h"
#include "common/text_ids.h"
#include "crypto/archive_key.h"
#include "crypto/cls_blowfish.h"
#include "destinations/age_cleanup.h"
#include "destinations/disc_image.h"
#include "destinations/disk.h"
#include "destinations/ftp_upload.h"
#include "destinations/medium_room.h"
#include "engine/archive_names.h"
#include "engine/archive_opening.h"
#include "engine/archive_state_store.h"
#include "engine/part_location.h"
#include "engine/run_display.h"
#include "engine/run_state.h"
#include "engine/run_totals.h"
#include "forms/main_form.h"
#include "platform/base/file_io.h"
#include "platform/base/file_status.h"
#include "platform/base/product.h"
#include "platform/base/text.h"
#include "platform/clock.h"
#include "platform/instance_lock.h"
#include "platform/test_pause.h"
#include "platform/ui_services.h"
#include "platform/zip_archive.h"

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <system_error>

namespace strovia::destinations {
namespace {

namespace fs = std::filesystem;
using engine::playAnimation;
using engine::RunState;
using engine::showStatus;
using engine::stopAnimation;
using platform::MsgBox;

constexpr const char* kZipCopyPlace = "Zip_Copy";
constexpr const char* kArchiveCheckPlace = "Zip_Copy error_zip";
constexpr const char* kUploadPlace = "Zip_Copy error_ftp";

enum class CopyResult { Delivered, MediumFull, Failed, Stopped };

// How often one upload moves to another number because the server holds its name.
constexpr int kMostRenumberings = 3;

class Delivery {
 public:
  Delivery(bool cleanTemp, bool burnNow) : form_(fMainForm()), run_(engine::runState()), cleanTemp_(cleanTemp), burnNow_(burnNow) {}

  bool run() {
    try {
      step_ = 1;
      stopAnimation();
      if (stopped()) return finishStopped();
      if (!isRegularFile(run_.g_ZipTempPath)) {
        settlePendingClears(false);
        // A part this run opened has gone from the temporary folder (the folder was removed or
        // emptied): its files reached no destination.
        if (run_.partAwaitingDelivery) return finish(reportMissingPart());
        return true;
      }
      plainArchive_ = run_.g_ZipTempPath;
      runLog_ = run_.g_ZipLogPath;
      drive_ = form_.chkDrive.ticked();
      recorder_ = form_.chkUseCDRecorder.ticked();

      step_ = 3;
      showName();
      showStatus(kTextDelivering);

      step_ = 4;
      if (!checkArchive()) return finish(false);
      if (members_ == 0) {
        // A part without members holds nothing to deliver, and its delivery starts no clean-up; no
        // archive was written, so none is named.
        form_.txtZipArchive.setText("");
        settlePendingClears(false);
        return finish(true);
      }

      step_ = 5;
      // Nothing to deliver when the run has added nothing since its walk began (the run state's
      // flag, whatever the news box shows in whatever language).
      if (!run_.anythingAdded) {
        form_.txtZipArchive.setText("");
        settlePendingClears(false);
        return finish(true);
      }

      if (!drive_ && !form_.chkFTP.ticked()) return finish(reportNoDestination());
      platform::testPausePoint("delivery");
      if (const CopyResult result = deliverToDrive(); result != CopyResult::Delivered) {
        return result == CopyResult::Stopped ? finishStopped() : finish(false);
      }

      step_ = 9;
      if (form_.chkSendEmail.ticked()) {
        showStatus(kTextEmailNotAvailable);
        playAnimation("sendmail.avi");
        stopAnimation();
      }

      step_ = 10;
      if (form_.chkFTP.ticked() && stopped()) return finishStopped();  // no upload begins after a Stop
      if (!upload()) return finish(false);

      // The age clean-up follows the run's last part (engine/age_cleanup_plan.h).
      // With the recorder the clears ride on the disc image and take effect when it is burnt; a
      // disc burnt for this part left them to now, when every ticked destination holds the part.
      if (!recorder_) settlePendingClears(true);
      if (burntNow_) commitBurntPart();
      // A part in the disc image has reached no disc until the image is burnt.
      if (!recorder_ || burnNow_) {
        run_.lastDeliveredPart = shownName();
        run_.lastDeliveredSize = run_.ZipSize;
        run_.lastDeliveredMembers = members_;
      }
      return finish(true);
    } catch (...) {
      try {
        stopAnimation();
      } catch (...) {
        // The animation is only shown; the failure is reported next.
      }
      reportCurrentException(kZipCopyPlace, step_);
      writeErrorDetails();
      return finish(false);
    }
  }

 private:
  std::string destinationFolder() const { return form_.txtPathBackUp.Text(); }

  // The name "Current archive" shows for the part: the file the delivery writes (an encrypted part
  // arrives with ".cry" after its name), or with FTP alone its name on the server.
  std::string shownName() const {
    if (form_.chkFTP.ticked() && !drive_) return "... " + form_.txtFTPdir.Text() + "/" + run_.g_ZipFileName;
    const bool cry = form_.chkEncrypt.ticked() && !run_.g_ZipDestPath.ends_with(".cry");
    return run_.g_ZipDestPath + (cry ? ".cry" : "");
  }
  void showName() {
    if (drive_ || form_.chkSendEmail.ticked() || form_.chkFTP.ticked()) form_.txtZipArchive.setText(shownName());
  }

  // Closes the part and opens it once more: the archive is whole and readable.
  bool checkArchive() {
    try {
      std::shared_ptr<platform::ZipArchive>& zip = run_.Zip;
      if (!zip) zip = std::make_shared<platform::ZipArchive>();
      zip->Close();
      zip->Open(run_.g_ZipTempPath);
      members_ = zip->Files.Count();
      zip->Close();
      return true;
    } catch (...) {
      stopAnimation();
      reportCurrentException(kArchiveCheckPlace, step_);
      MsgBox(failureLines({kTextArchiveCheckFailed, kTextBackupIncomplete, kTextCheckSettings, kTextArchiveStaysInTemp}),
             platform::vbCritical, langText(kTextTransferErrorTitle));
      return false;
    }
  }

  // Room, encryption and the copy to the drive or disc, again on a new medium when one was full.
  // Once the Stop button is pressed, none of them begins, and an encryption under way ends.
  CopyResult deliverToDrive() {
    for (;;) {
      step_ = 6;
      if (drive_ && !roomOnMedium()) return CopyResult::Failed;
      stopAnimation();

      step_ = 7;
      if (stopped()) return CopyResult::Stopped;
      if (form_.chkEncrypt.ticked() && !encrypted_ && !encrypt()) return stopped() ? CopyResult::Stopped : CopyResult::Failed;

      if (!drive_) return CopyResult::Delivered;
      step_ = 8;
      if (stopped()) return CopyResult::Stopped;
      playAnimation("copy_to_SourceSafe.avi");
      showStatus(kTextCopyingArchive);
      form_.Refresh();
      const CopyResult result = recorder_ ? addToDisc() : copyAndCompare();
      if (result == CopyResult::Delivered) {
        // In the folder the part's files are backed up; in the disc image only once it is burnt.
        if (!recorder_) engine::keepPartInTotals(run_.partId);
        stopAnimation();
        refreshFreeSpace();
        return result;
      }
      if (result != CopyResult::MediumFull) return result;
      // The medium is full: a new one, and the delivery starts again on it.
      playAnimation("insertcd.avi");
      if (!engine::Insert_new_media(false)) return CopyResult::Failed;
    }
  }

  bool roomOnMedium() {
    for (;;) {
      run_.g_MediaFreeSpace = A_Strovia_Disk::Get_DiskFree(destinationFolder());
      const double size = QVZ_File_Dir::filelenDbl(run_.g_ZipTempPath);
      if (size <= run_.g_MediaFreeSpace) return true;
      if (largerThanEmptyMedium(size, destinationFolder())) {
        stopAnimation();
        QVZ_ErrorLog::ReportError(false, product::kProductName, kZipCopyPlace, step_, 0,
                                  langText(kTextArchiveLargerThanMedium) + " (" + run_.g_ZipTempPath + ")");
        MsgBox(failureLines({kTextArchiveLargerThanMedium, kTextArchiveKeptInTemp, kTextCheckDestinationAndRunAgain}),
               platform::vbCritical, langText(kTextErrorTitle));
        return false;
      }
      stopAnimation();
      playAnimation("insertcd.avi");
      if (!engine::Insert_new_media(false)) return false;
    }
  }

  bool encrypt() {
    // The run does not start without a password; one cleared while the run went on would make a
    // ".cry" that anyone opens.
    if (form_.txtEncryptPassword.Text().empty()) {
      QVZ_ErrorLog::ReportError(false, product::kProductName, kZipCopyPlace, step_, 0,
                                "The archive was not encrypted: the password box is empty (" + run_.g_ZipTempPath + ")");
      MsgBox(failureLines({kTextNotEncrypted, kTextArchiveKeptInTemp, kTextCheckDestinationAndRunAgain}), platform::vbCritical,
             langText(kTextErrorTitle));
      return false;
    }
    showStatus(kTextEncrypting);
    playAnimation("encryp.avi");
    form_.ProgressBar3.setValue(0);
    form_.ProgressBar3.setVisible(true);
    form_.Refresh();
    bool encrypted = false;
    {
      clsBlowfish Cypher;
      Cypher.setProgressHandler([](std::int32_t percent) { engine::cypher_Progress(percent); });
      Cypher.setStopTest(engine::stopTestOfRun());
      encrypted = Cypher.EncryptFile(run_.g_ZipTempPath, run_.g_ZipTempPath + ".cry", true,
                                     crypto::archiveKey(form_.txtEncryptPassword.Text()), false);
    }
    form_.ProgressBar3.setVisible(false);
    stopAnimation();
    if (!encrypted && stopped()) return false;  // the Stop button ended it: nothing to report
    if (!encrypted) {
      // The cipher has written the cause to the error log.
      MsgBox(failureLines({kTextNotEncrypted, kTextArchiveKeptInTemp, kTextCheckDestinationAndRunAgain}), platform::vbCritical,
             langText(kTextErrorTitle));
      return false;
    }
    run_.g_ZipTempPath += ".cry";
    run_.g_ZipDestPath += ".cry";
    encrypted_ = true;
    return true;
  }

  void showNotCopied() {
    MsgBox(failureLines({kTextNotCopied, kTextArchiveKeptInTemp, kTextCheckDestinationAndRunAgain}), platform::vbCritical,
           langText(kTextErrorTitle));
  }

  // The failure's lines; the line that says the archive stays in the temporary folder only when it
  // is there.
  std::string failureLines(std::initializer_list<int> texts) const {
    const bool kept = isRegularFile(run_.g_ZipTempPath);
    std::string joined;
    for (int text : texts) {
      if (!kept && (text == kTextArchiveKeptInTemp || text == kTextArchiveStaysInTemp)) continue;
      if (!joined.empty()) joined += "\r\n";
      joined += langText(text);
    }
    return joined;
  }

  // Whether the part's run log goes with it: "Write log" ticked, the log closed (so that all of it
  // goes) and there, and every line of it written. A log that lacks lines is not delivered; the
  // error log says so once.
  bool runLogDeliverable() {
    if (!form_.chkWriteLog.ticked()) return false;
    run_.LogFileNo.close();
    if (!isRegularFile(runLog_)) return false;
    if (run_.LogFileNo.whole()) return true;
    if (!logNotWholeReported_) {
      logNotWholeReported_ = true;
      QVZ_ErrorLog::ReportError(false, product::kProductName, kZipCopyPlace, step_, 0,
                                "The run log " + runLog_ + " could not be written whole and is not delivered");
    }
    return false;
  }

  // Puts the verified copy under the part's name. A part that the run continued replaces the one
  // it continued (held locked since it was brought over); a new part never replaces a file: when
  // another run took its name meanwhile, the part takes the next number that is free for it and
  // its run log (reported in the error log). False when no number is left (reported).
  bool commitArchive(StagedCopy& copy) {
    if (run_.partContinued || isOwnFile(run_.g_ZipTempPath, run_.g_ZipDestPath)) {
      copy.commit(true, false);
      return true;
    }
    while (!copy.commitWithoutReplacing(true, run_.g_ZipDestPath)) {
      const std::string taken = run_.g_ZipDestPath;
      const int next = nextFreeNumber();
      if (next == 0) {
        QVZ_ErrorLog::ReportError(false, product::kProductName, kZipCopyPlace, step_, 0,
                                  "Another run took the name " + taken + ", and no later part number is free: " +
                                      langText(kTextNotCopied));
        return false;
      }
      engine::renumberPart(next);
      QVZ_ErrorLog::ReportError(false, product::kProductName, kZipCopyPlace, step_, 0,
                                "Another run took the name " + taken + " meanwhile: the part is delivered as " +
                                    run_.g_ZipDestPath);
    }
    return true;
  }

  // Whether the name at the destination is the run's own file in the temporary folder (a
  // temporary folder that is the destination): it is replaced by its own copy.
  static bool isOwnFile(const std::string& own, const std::string& atDestination) {
    std::error_code ec;
    return fs::equivalent(own, atDestination, ec);
  }

  // The next part number after the current one under which neither the part (plain or encrypted)
  // nor its run log is in the destination folder; 0 when none is left.
  int nextFreeNumber() const {
    const std::string folder = QVZ_File_Dir::sFixDirString(run_.DestDir.empty() ? destinationFolder() : run_.DestDir);
    for (int number = run_.partNumber + 1; number <= engine::kMaxPartNumber; ++number) {
      const std::string file = folder + engine::archiveFileName(run_.partBaseName, number);
      bool free = true;
      for (const char* ending : {"", ".log", ".cry", ".cry.log"}) {
        std::error_code ec;
        if (fs::exists(fs::symlink_status(file + ending, ec))) free = false;
      }
      if (free) return number;
    }
    return 0;
  }

  // A copy that failed: a full medium asks for a new one, anything else is reported as failed.
  CopyResult copyFailed(const std::system_error& error) {
    stopAnimation();
    if (isMediumFull(error)) return CopyResult::MediumFull;
    QVZ_ErrorLog::ReportError(false, product::kProductName, kZipCopyPlace, step_, error.code().value(), error.what());
    showNotCopied();
    return CopyResult::Failed;
  }

  CopyResult copyAndCompare() {
    try {
      // What a run killed during its copy left beside the archives.
      destinations::removeStagedLeftovers(destinationFolder(), form_.cmbProfiles.Text(), run_.runStartTime,
                                          run_.leftoverCutOff, kZipCopyPlace);
      StagedCopy copy(run_.g_ZipTempPath, run_.g_ZipDestPath);
      // One pass: each block is written, read back and compared with the part's bytes.
      const bool verified = copy.writeVerified();
      stopAnimation();
      playAnimation("compare.avi");
      showStatus(kTextComparing);
      if (!verified) {
        QVZ_ErrorLog::ReportError(false, product::kProductName, kZipCopyPlace, step_, 0,
                                  langText(kTextNotCopied) + " (" + run_.g_ZipDestPath + ")");
        showNotCopied();
        stopAnimation();
        return CopyResult::Failed;
      }
      if (!commitArchive(copy)) {
        showNotCopied();
        stopAnimation();
        return CopyResult::Failed;
      }
      committedPath_ = run_.g_ZipDestPath;
      run_.deliveredFiles.push_back(run_.g_ZipDestPath);
    } catch (const std::system_error& error) {
      return copyFailed(error);
    }
    if (runLogDeliverable()) {
      showStatus(kTextCopyingRunLog);
      const std::string log = run_.g_ZipDestPath + ".log";
      try {
        StagedCopy copy(runLog_, log);
        copy.write();
        if (run_.partContinued || isOwnFile(runLog_, log)) {
          copy.commit(true, false);
        } else if (!copy.commitWithoutReplacing(true, log)) {
          throw std::system_error(std::make_error_code(std::errc::file_exists), "another run took the name " + log);
        }
        run_.deliveredFiles.push_back(log);
      } catch (const std::system_error& error) {
        return runLogNotCopied(error);
      }
    }
    // The names of the part and its run log are durable before its files are recorded as backed up.
    const std::string folder = fs::path(committedPath_).parent_path().string();
    try {
      fileio::syncFolder(folder);
    } catch (const std::system_error& error) {
      return folderNotFlushed(folder, error);
    }
    return CopyResult::Delivered;
  }

  // The archive and its run log are in the destination folder, but the folder could not be
  // flushed: after a power cut their names may be gone, so the part's files count as not backed up.
  CopyResult folderNotFlushed(const std::string& folder, const std::system_error& error) {
    stopAnimation();
    const std::string text = "The archive " + run_.g_ZipDestPath + " was copied and verified, but the folder " + folder +
                             " could not be flushed to the disk (" + error.code().message() +
                             "): its files are backed up again by the next run";
    QVZ_ErrorLog::ReportError(false, product::kProductName, kZipCopyPlace, step_, error.code().value(), text);
    MsgBox(text, platform::vbCritical, langText(kTextErrorTitle));
    return CopyResult::Failed;
  }

  // The archive is at the destination, copied and verified; only its run log could not follow.
  CopyResult runLogNotCopied(const std::system_error& error) {
    stopAnimation();
    if (isMediumFull(error)) return CopyResult::MediumFull;
    const std::string text = "The archive " + run_.g_ZipDestPath +
                             " was copied and verified, but its run log could not be copied: " + error.what();
    QVZ_ErrorLog::ReportError(false, product::kProductName, kZipCopyPlace, step_, error.code().value(), text);
    MsgBox(text, platform::vbCritical, langText(kTextErrorTitle));
    return CopyResult::Failed;
  }

  // The archive (and its run log) into the disc image; a full disc is burnt with what it held
  // before and the next disc asked for.
  CopyResult addToDisc() {
    DiscRecorder& writer = discRecorder();
    if (!discImageAvailable()) {
      stopAnimation();
      QVZ_ErrorLog::ReportError(false, product::kProductName, kZipCopyPlace, step_, 0, langText(kTextRecorderUnavailable));
      MsgBox(failureLines({kTextRecorderUnavailable, kTextArchiveKeptInTemp}), platform::vbCritical,
             langText(kTextErrorTitle));
      return CopyResult::Failed;
    }
    bool nextDisc = false;  // the disc in the recorder was opened as the next, empty one
    for (;;) {
      const bool imageWasEmpty = imageIsEmpty();
      if (!writer.AddImage2CD("", run_.g_ZipTempPath)) return CopyResult::Failed;
      bool logAdded = false;
      if (runLogDeliverable()) {
        showStatus(kTextCopyingRunLog);
        if (!writer.AddImage2CD("", runLog_)) return CopyResult::Failed;
        logAdded = true;
      }
      if (imageFitsDisc()) {
        addedToImage(run_.partId);
        if (burnNow_ && stopped()) return CopyResult::Stopped;
        // The part's clears wait for its other destinations: the delivery commits them once the
        // part is everywhere.
        if (burnNow_ && !burnDisc(run_.partId)) return CopyResult::Failed;
        burntNow_ = burnNow_;
        return CopyResult::Delivered;
      }
      writer.RemoveImage2CD("", run_.g_ZipTempPath);
      if (logAdded) writer.RemoveImage2CD("", runLog_);
      if (imageWasEmpty && (nextDisc || writer.discIsBlank())) {
        // Alone on an empty disc it does not fit either: asking for more discs cannot help.
        stopAnimation();
        QVZ_ErrorLog::ReportError(false, product::kProductName, kZipCopyPlace, step_, 0,
                                  langText(kTextArchiveLargerThanMedium) + " (" + run_.g_ZipTempPath + ")");
        MsgBox(failureLines({kTextArchiveLargerThanMedium, kTextArchiveKeptInTemp, kTextCheckDestinationAndRunAgain}),
               platform::vbCritical, langText(kTextErrorTitle));
        return CopyResult::Failed;
      }
      if (stopped()) return CopyResult::Stopped;
      if (!imageWasEmpty) static_cast<void>(burnDisc());  // a failed burn fails the run itself
      if (!askForNextDisc()) return CopyResult::Failed;  // this archive reaches no disc
      nextDisc = true;
    }
  }

  bool upload() {
    if (!form_.chkFTP.ticked()) return true;
    showStatus(kTextUploading);
    playAnimation("websend.avi");
    // The run log is closed before it is sent, so the server gets all of it.
    if (form_.chkWriteLog.ticked()) run_.LogFileNo.close();
    // Only a part that the run continued may take the place of a file on the server, and only
    // while that file is still the copy the run continued; any other upload fails where the server
    // holds its name (asked for just before the rename). With the server as the only destination
    // the part then goes up under the next number that the server does not hold.
    bool replace = run_.partContinued;
    std::optional<platform::RemoteFile> onlyReplacing;
    if (replace) onlyReplacing = run_.continuedServerCopy;
    bool sent = false;
    for (int renumbered = 0;; ++renumbered) {
      sent = ftpServer().FTPcopy_files(false, run_.g_ZipTempPath, run_.g_ZipFileName, replace, onlyReplacing);
      if (sent || drive_ || renumbered == kMostRenumberings || !ftpServer().nameTaken()) break;
      if (!renumberOnServer(replace)) break;
      replace = false;
      onlyReplacing.reset();
    }
    stopAnimation();
    if (sent) engine::keepPartInTotals(run_.partId);
    if (!sent) {
      QVZ_ErrorLog::ReportError(true, product::kProductName, kUploadPlace, step_, 0,
                                langText(kTextFtpConnectionFailed) + " (" + run_.g_ZipFileName + ")");
      MsgBox(failureLines({kTextFtpConnectionFailed, kTextBackupIncomplete, kTextCheckSettings}), platform::vbCritical,
             langText(kTextTransferErrorTitle));
      return false;
    }
    if (runLogDeliverable()) {
      showStatus(kTextUploading);
      playAnimation("websend.avi");
      const bool logSent = ftpServer().FTPcopy_files(false, runLog_, run_.g_ZipFileName + ".log", replace, std::nullopt);
      stopAnimation();
      if (!logSent) {
        QVZ_ErrorLog::ReportError(true, product::kProductName, kUploadPlace, step_, 0,
                                  langText(kTextFtpConnectionFailed) + " (" + run_.g_ZipFileName + ".log)");
        return false;
      }
    }
    return true;
  }

  // The FTP server holds the part's name: another run's file, or another copy than the one this
  // run continued. The part takes the next number whose name the server does not hold (each name
  // asked for itself), and the run says so. False when none is left or the server cannot tell
  // (reported).
  bool renumberOnServer(bool continued) {
    const std::string taken = run_.g_ZipFileName;
    const std::string ending = taken.ends_with(".cry") ? ".cry" : "";
    for (int number = run_.partNumber + 1; number <= engine::kMaxPartNumber; ++number) {
      const std::string name = engine::archiveFileName(run_.partBaseName, number) + ending;
      const platform::RemoteFile onServer = ftpServer().FTPask_file(name);
      if (onServer.present()) continue;
      if (!onServer.absent()) break;
      engine::renumberPart(number);
      const std::string note =
          continued ? "The part " + taken + " on the FTP server changed after this run fetched it: its continuation is "
                                            "delivered as a new part, " + name
                    : "Another run took the name " + taken + " on the FTP server meanwhile: the part is delivered as " + name;
      QVZ_ErrorLog::ReportError(false, product::kProductName, kUploadPlace, step_, 0, note);
      run_.deliveryNotes.push_back(note);
      return true;
    }
    QVZ_ErrorLog::ReportError(false, product::kProductName, kUploadPlace, step_, 0,
                              "The FTP server holds " + taken +
                                  ", and no later part number could be found free there: " + langText(kTextNotCopied));
    return false;
  }

  // The part burnt onto the disc for this delivery has reached every ticked destination: its
  // pending clears take effect, as the burn would have committed them.
  void commitBurntPart() {
    try {
      engine::archiveStateStore().commitPart(run_.partId);
    } catch (...) {
      reportCurrentException(kZipCopyPlace, step_);
    }
  }

  // The name under which the part reached its destination, as the archive-state store records it
  // for the files the part holds: where its copy was committed at the drive (its location, however
  // the destination folder was typed, so that the age clean-up finds it), else its name on the
  // FTP server. The one place that says where a delivered part went.
  std::string deliveredName() const {
    if (!committedPath_.empty()) {
      std::error_code ec;
      const fs::path absolute = fs::absolute(committedPath_, ec);
      return engine::partLocation(ec ? committedPath_ : absolute.string());
    }
    return "ftp:" + form_.txtFTPdir.Text() + "/" + run_.g_ZipFileName;
  }

  // The part's pending archive-bit clears take effect (delivered) or are forgotten; a part that
  // reached no destination takes its files out of the run's totals.
  void settlePendingClears(bool commit) {
    if (commit) ++run_.partsDelivered;
    if (!commit) engine::takePartOutOfTotals(run_.partId);
    if (run_.partId.empty()) return;
    try {
      if (commit) {
        engine::archiveStateStore().commitPart(run_.partId, deliveredName());
      } else {
        engine::archiveStateStore().discardPart(run_.partId);
      }
    } catch (...) {
      reportCurrentException(kZipCopyPlace, step_);
    }
  }

  // The part's own files in the temporary folder, when the folder passes the guard.
  void removeTemporaryFiles() {
    showStatus(kTextRemovingTempFiles);
    const std::string temp = run_.TempDir.empty() ? form_.txtPathTemp.Text() : run_.TempDir;
    const std::string refusal = tempFolderRefusal(temp, destinationFolder(), form_.fldrView.tickedPaths());
    if (!refusal.empty()) {
      QVZ_ErrorLog::ReportError(false, product::kProductName, kZipCopyPlace, 11, 0, refusal);
      return;
    }
    const std::string folder = QVZ_File_Dir::sParsePath(QVZ_File_Dir::sFixDirString(temp) + "x");
    for (const std::string& file : {plainArchive_, plainArchive_ + ".cry", runLog_}) {
      if (QVZ_File_Dir::sParsePath(file) != folder) continue;  // only files directly in the folder
      std::error_code ec;
      fs::remove(file, ec);
    }
  }

  // The end of the delivery, on every way out.
  // Neither the drive nor the FTP server is ticked: the part reached no destination, so it is not
  // delivered (its clears are discarded and it stays in the temporary folder).
  bool reportNoDestination() {
    QVZ_ErrorLog::ReportError(false, product::kProductName, kZipCopyPlace, step_, 0,
                              langText(kTextOneDestinationNeeded) + " (" + run_.g_ZipTempPath + ")");
    MsgBox(failureLines({kTextOneDestinationNeeded, kTextArchiveKeptInTemp}), platform::vbCritical, langText(kTextErrorTitle));
    return false;
  }

  // Said once: the part is no longer awaited, so a second delivery call says nothing more.
  bool reportMissingPart() {
    const std::string text = "The archive part " + run_.g_ZipTempPath +
                             " is missing from the temporary folder and was not delivered";
    QVZ_ErrorLog::ReportError(false, product::kProductName, kZipCopyPlace, step_, 0, text);
    MsgBox(text + "\r\n" + langText(kTextCheckDestinationAndRunAgain), platform::vbCritical, langText(kTextErrorTitle));
    return false;
  }

  bool stopped() const { return run_.g_StopRequested; }

  // The Stop button was pressed before the part reached every destination: it is not delivered
  // and not reported as failed; its files keep their archive bits, and the run's clean-up deletes
  // it with the temporary folder. A copy already committed at the drive stays, whole.
  bool finishStopped() {
    run_.partAwaitingDelivery = false;
    run_.partLock.reset();
    settlePendingClears(false);
    try {
      stopAnimation();
    } catch (...) {
      reportCurrentException(kZipCopyPlace, step_);
    }
    return false;
  }

  bool finish(bool delivered) {
    run_.partAwaitingDelivery = false;
    run_.partLock.reset();  // the part continued is no longer worked on
    try {
      if (!delivered) {
        run_.deliveryFailed = true;
        settlePendingClears(false);
      }
      step_ = 11;
      if (delivered && !plainArchive_.empty() && !recorder_ && cleanTemp_) removeTemporaryFiles();
      stopAnimation();
      playAnimation("compress.avi");
    } catch (...) {
      reportCurrentException(kZipCopyPlace, step_);
    }
    return delivered;
  }

  void writeErrorDetails() {
    try {
      QVZ_ErrorLog::WriteErrorDetails(run_.g_ZipTempPath, run_.g_ZipDestPath, form_.txtMaxZIPsize.Text(),
                                      form_.lblDriveInfo(1).Caption(), run_.g_MediaFreeSpace, run_.CurFileAttr,
                                      form_.optBuMode.contains(0) && form_.optBuMode(0).Value());
    } catch (...) {
      // The details only add to the failure reported before them.
    }
  }

  forms::MainForm& form_;
  RunState& run_;
  const bool cleanTemp_;
  const bool burnNow_;
  long step_ = 0;
  bool drive_ = false;
  bool recorder_ = false;
  bool encrypted_ = false;        // encrypted in this delivery: not again after a new medium
  bool burntNow_ = false;         // the disc was burnt with the part, whose clears it left to the delivery
  long members_ = 0;              // the members of the part, as its check found them
  bool logNotWholeReported_ = false;
  std::string plainArchive_;      // the part in the temporary folder, as the writer left it
  std::string committedPath_;     // the path the archive was committed under at the drive
  std::string runLog_;            // its run log in the temporary folder
};

}  // namespace

bool Zip_Copy(bool CleanTemp, bool BurnNow) { return Delivery(CleanTemp, BurnNow).run(); }

}  // namespace strovia::destinations

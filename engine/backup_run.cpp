#include "engine/backup_run.h"

#include "common/error_log.h"
#include "common/file_attributes.h"
#include "common/file_operations.h"
#include "common/handler_steps.h"
#include "common/language.h"
#include "common/name_case.h"
#include "common/number_format.h"
#include "common/number_text.h"
#include "common/path_strings.h"
#include "common/program_values.h"
#include "common/shared_folders.h"
#include "common/staged_leftovers.h"
#include "common/temp_folder_guard.h"
#include "common/temp_folder_lock.h"
#include "common/text_ids.h"
#include "engine/age_cleanup_plan.h"
#include "engine/archive_limits.h"
#include "engine/archive_names.h"
#include "engine/archive_opening.h"
#include "engine/archive_state_store.h"
#include "engine/backup_types.h"
#include "engine/destination_calls.h"
#include "engine/file_filters.h"
#include "engine/files_filtered_out.h"
#include "engine/files_not_backed_up.h"
#include "engine/flat_names.h"
#include "engine/folder_listings.h"
#include "engine/folder_selection.h"
#include "engine/folder_sync.h"
#include "engine/news_box.h"
#include "engine/run_display.h"
#include "engine/run_end.h"
#include "engine/run_state.h"
#include "engine/run_totals.h"
#include "engine/special_backups.h"
#include "engine/user_programs.h"
#include "forms/main_form.h"
#include "platform/base/error.h"
#include "platform/base/parallel_batch.h"
#include "platform/base/path_status.h"
#include "platform/base/product.h"
#include "platform/clock.h"
#include "platform/drives.h"
#include "platform/event_pump.h"
#include "platform/instance_lock.h"
#include "platform/ui_services.h"
#include "platform/zip_archive.h"
#include "platform/base/text.h"
#include "profiles/number_readings.h"
#include "profiles/stored_choices.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

namespace strovia::engine {
namespace {

using controls::vbChecked;
using platform::MsgBox;

// The run's place in the error log.
constexpr const char* kRunPlace = "cmdStroviaNow";

constexpr const char* kNegativeAgeLimit =
    "\"Delete archives older than (days)\" needs 0 or more days; the backup did not start";

constexpr double kBytesPerMegabyte = 1048576;

// The run's steps: a failure's line number in the error log is the step the run was in.
constexpr long kStepRunningState = 1;        // the window shows the run
constexpr long kStepChecks = 2;              // stored choices, destination, age limit, password, sync pair,
                                             // temporary folder
constexpr long kStepDestinationReady = 3;    // the destination checked
constexpr long kStepProgramBefore = 4;       // the program before the backup
constexpr long kStepMode = 5;                // "File sync", or on to the backup list
constexpr long kStepSyncFolders = 51;        // "File sync": both folders given
constexpr long kStepSyncPrepare = 52;        // the folders made
constexpr long kStepSyncAnimation = 53;      // the progress shown
constexpr long kStepSyncRun = 54;            // the synchronisation
constexpr long kStepSyncEnd = 55;            // the progress hidden
constexpr long kStepSyncFreeSpace = 56;      // the destination's free space shown
constexpr long kStepSyncFailures = 57;       // what the synchronisation left uncopied
constexpr long kStepLoadBackupList = 6;      // the backup list emptied and shown
constexpr long kStepWorkFolders = 7;         // the special backups' work folders, filled (or not) before the walk
constexpr long kStepTickedFolders = 8;       // the ticked folders and files
constexpr long kStepRunPaths = 9;            // the run's destination and temporary folder
constexpr long kStepPrepareMode = 10;        // the destination folder made; the first part, or the copy mode
constexpr long kStepOpenDisc = 101;          // ZIP mode: a disc that takes a session
constexpr long kStepArchiveLimits = 102;     // the part's limits, room in the temporary folder
constexpr long kStepArchiveObject = 103;     // the archive object
constexpr long kStepShowOpening = 104;       // "opening" shown
constexpr long kStepOpenFirstPart = 105;     // the first part opened
constexpr long kStepPrepareWalk = 11;        // the walk's first news line
constexpr long kStepSpecialBackups = 12;     // the destination again; the special backups
constexpr long kStepWalk = 13;               // the walk over the backup list
constexpr long kStepEntryMedium = 131;       // a list entry: the destination still there
constexpr long kStepEntryPartSize = 132;     // the part's largest size
constexpr long kStepEntryRoom = 133;         // room on the medium, or a new one
constexpr long kStepEntry = 134;             // the entry: a folder's files or one ticked file
constexpr long kStepFolderFile = 1341;       // a folder's file: its attributes
constexpr long kStepFolderFileFilter = 1343;  // its filter
constexpr long kStepFolderFileStore = 1344;   // stored or copied by its backup type
constexpr long kStepFolderFileShown = 1345;   // the progress shown
constexpr long kStepFolderFileStop = 1346;    // the Stop button asked
constexpr long kStepTickedFile = 135;        // a ticked file: there or missing
constexpr long kStepTickedFileAttributes = 1351;  // its attributes
constexpr long kStepTickedFileFilter = 1353;      // its filter
constexpr long kStepTickedFileStore = 1354;       // stored or copied by its backup type
constexpr long kStepEntryDone = 136;         // the entry done: time and progress shown, the Stop button asked
constexpr long kStepEndOfWalk = 14;          // the last part delivered, or nothing to deliver
constexpr long kStepAfterBackup = 15;        // the program after the backup
constexpr long kStepCleanUp = 16;            // the clean-up, and the count of files not backed up

// Where the run goes on after a step of its middle part.
enum class Next {
  Continue,
  AfterBackup,  // the program after the backup, then the clean-up
  CleanUp,      // the clean-up, without the program after the backup
  End,          // the run was refused before it began (no destination, no password, the temporary
                // folder): nothing is deleted and nothing is run
};

class BackupRun {
 public:
  BackupRun() : form_(fMainForm()), run_(runState()) {}

  void go() {
    Next next = Next::AfterBackup;
    try {
      next = middle();
    } catch (...) {
      handleError();
      next = Next::AfterBackup;
    }
    if (next == Next::AfterBackup) afterBackup();
    cleanUp();
    // "Current archive" named the part being written; the run over, it names the last part that
    // reached a destination, or nothing.
    logOnError(kRunPlace, kStepCleanUp, [] { showLastDeliveredPart(); });
    reportFilesNotBackedUp();
    const RunOutcome outcome = runOutcome();
    if (g_RunMode) {
      endOfUnattendedRun(outcome);
      return;
    }
    endOfRun(outcome);
  }

 private:
  // The run from its start to the end of the walk.
  Next middle() {
    line_ = kStepRunningState;
    runningState();

    line_ = kStepChecks;
    if (!storedChoicesUsable() || !destinationChosen() || !ageLimitAccepted() || !passwordGiven() ||
        !syncPairAccepted())
      return Next::End;
    noteRecorderNotAvailable();
    if (!g_RunMode) form_.saveSettings();
    if (!acceptTempFolder() || !lockTempFolder()) return Next::End;
    // What cannot be emptied is never backed up: the walk leaves the temporary folder out.
    if (tempFolderLocked_) static_cast<void>(QVZ_File_Dir::EmptyDir(tempFolder_, kTempLockName));
    forgetPendingClears(true);

    line_ = kStepDestinationReady;
    const bool usable = destinationCalls().Update_Media();
    if (form_.chkDrive.ticked() && !usable) {
      QVZ_ErrorLog::ReportError(false, product::kProductName, kRunPlace, line_, 0,
                                langText(kTextDestinationNotReady) + " (" + destinationShown() + ")");
      MsgBox(langText(kTextDestinationNotReady) + kCrLf + langText(kTextCancelled), platform::vbCritical,
             langText(kTextErrorTitle));
      return Next::CleanUp;
    }

    line_ = kStepProgramBefore;
    bool before = false;
    const UserProgram program = programBefore(before);
    if (before) runUserProgram(program, kRunPlace, line_);

    line_ = kStepMode;
    if (form_.optBuMode(forms::kModeFileSync).Value()) return synchronize();

    buildBackupList();
    if (!somethingToBackUp()) return Next::AfterBackup;

    line_ = kStepRunPaths;
    run_.LogFileNo.close();
    run_.g_ZipDestPath.clear();
    run_.g_ZipTempPath.clear();
    // With the CD recorder the destination is the recorder's address, not a folder.
    run_.DestDir = recorder() ? destinationCalls().recorderAddress() : form_.txtPathBackUp.Text();
    run_.TempDir = form_.txtPathTemp.Text();

    line_ = kStepPrepareMode;
    if (!destinationFolderMade()) return Next::CleanUp;
    if (zipMode()) {
      // Before any part of this run exists: what the clean-up will delete decides what is taken again.
      run_.ageCleanUp = destinationCalls().planAgeCleanUp();
      if (!prepareArchive()) return Next::AfterBackup;
    } else {
      run_.archiveTotals = false;
      showRunTotals();
      for (controls::TextBox* box : {&form_.txtZipSize, &form_.txtAnzFiles, &form_.txtZipArchive}) box->setText("");
      if (!copiesLandOutsideSources()) return Next::CleanUp;
    }

    line_ = kStepPrepareWalk;
    prepareWalk();

    line_ = kStepSpecialBackups;
    if (!destinationCalls().Update_Media()) return Next::CleanUp;
    if (zipMode() && form_.Frame14.Visible()) RunSpecialBackups();

    line_ = kStepWalk;
    const Next next = walk();
    settleFileCopies();
    if (next != Next::Continue) return next;

    line_ = kStepEndOfWalk;
    endOfWalk();
    run_.outcome = RunOutcome::Completed;
    return Next::AfterBackup;
  }

  // The window shows the run; totals, stop flag and start time afresh.
  void runningState() {
    g_BackupStarted = true;
    form_.setMousePointer(controls::vbHourglass);
    form_.Animation1.setVisible(true);  // the end of the last run hid it
    form_.RtbNews1.setText("");
    form_.showRunningState();
    form_.Refresh();
    DoEvents();
    DoEvents();
    run_.g_StopRequested = false;
    run_.outcome = RunOutcome::Failed;
    run_.anythingAdded = false;
    // Each run probes its drives afresh; within the run a cheap test tells that a medium is still there.
    platform::forgetKnownVolumes();
    resetRunTotals();
    // The archive figures of an earlier run (perhaps of another profile) go until this run's own
    // values arrive.
    for (controls::TextBox* box : {&form_.txtZipSize, &form_.txtAnzFiles, &form_.txtZipArchive}) box->setText("");
    const auto now = platform::clock().wallNow();
    run_.runStartTime = now;
    run_.runStartMonotonic = platform::clock().monotonicNow();
    run_.g_RunStartTimer = secondsSinceMidnight(now);
    run_.deliveryFailed = false;
    run_.specialBackupFailed = false;
    run_.destinationNotAvailable.clear();
    run_.filesNotBackedUp = 0;
    run_.firstNotBackedUp.clear();
    run_.pathsNotBackedUp.clear();
    run_.tickedFolderLeftOut = false;
    run_.leftoverCutOff = leftoverCutOff();
    run_.partNumbersUsedUp = false;
    run_.partAwaitingDelivery = false;
    run_.partId.clear();
    run_.ageCleanUp = {};
    run_.partsDelivered = 0;
    run_.deliveredFiles.clear();
    run_.flatNames.start(false, nullptr);
    run_.lastDeliveredPart.clear();
    run_.lastDeliveredSize = 0;
    run_.lastDeliveredMembers = 0;
    run_.errorReportsAtStart = errorlog::reportCount();
    run_.boxesAtStart = platform::shownBoxes().count;
    run_.damagedStoreAside.clear();
    forgetStoreTrouble();
    run_.partContinued = false;
    run_.partLock.reset();
    run_.serverNotListed = false;
  }

  static std::int32_t secondsSinceMidnight(std::chrono::system_clock::time_point now) {
    const std::tm local = platform::localTime(now);
    const auto fraction = now - std::chrono::floor<std::chrono::seconds>(now);
    const int rounding = fraction >= std::chrono::milliseconds(500) ? 1 : 0;
    return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec + rounding;
  }

  // The temporary folder is emptied at the start and the end of the run, so it must be one
  // that holds nothing of the user's.
  bool acceptTempFolder() {
    tempFolder_ = form_.txtPathTemp.Text();
    const std::string destination = form_.chkDrive.ticked() && !recorder() ? form_.txtPathBackUp.Text() : "";
    const std::string refusal = tempFolderRefusal(tempFolder_, destination, tickedSources());
    if (refusal.empty()) {
      tempFolderSafe_ = true;
      return true;
    }
    QVZ_ErrorLog::ReportError(false, product::kProductName, kRunPlace, line_, 0, refusal);
    MsgBox(langText(kTextTempRefused1) + kCrLf + refusal + kCrLf + langText(kTextTempRefused2), platform::vbCritical,
           langText(kTextErrorTitle));
    return false;
  }

  // Before anything in the temporary folder is deleted, the run takes its lock for the whole run,
  // so that it never empties the folder while another run (of another program folder, say) writes
  // into it. Held by another live run: nothing is deleted and the run does not start. A file
  // system without locks: the run goes on, but deletes in the folder only its own part files.
  bool lockTempFolder() {
    QVZ_File_Dir::CreateDirectoryStruct(tempFolder_);
    tempLock_ = takeTempFolderLock(tempFolder_);
    switch (tempLock_->state()) {
      case platform::InstanceLock::State::Acquired:
        tempFolderLocked_ = true;
        return true;
      case platform::InstanceLock::State::Failed:
        QVZ_ErrorLog::ReportError(false, product::kProductName, kRunPlace, line_, 0,
                                  "The temporary folder " + tempFolder_ + " cannot be locked (" + tempLock_->failure() +
                                      "): the run deletes only its own files there");
        return true;
      case platform::InstanceLock::State::HeldElsewhere:
        break;
    }
    const std::string text = "The temporary folder " + tempFolder_ +
                             " is in use by another run of the program: this run deletes nothing there and does not start";
    QVZ_ErrorLog::ReportError(false, product::kProductName, kRunPlace, line_, 0, text);
    MsgBox(text, platform::vbCritical, langText(kTextErrorTitle));
    return false;
  }

  // The temporary folder goes at the end of the run: emptied under the lock, then the lock file and
  // the folder, which is removed only when empty.
  void removeTempFolder() {
    if (!tempFolderLocked_) return;
    if (!QVZ_File_Dir::EmptyDir(tempFolder_, kTempLockName)) return;
    std::error_code ec;
    std::filesystem::remove(QVZ_File_Dir::sFixDirString(tempFolder_) + kTempLockName, ec);
    std::filesystem::remove(tempFolder_, ec);
  }

  // A ZIP-mode run needs a place to deliver its parts: without one, every part would be lost.
  bool destinationChosen() {
    if (!zipMode() || form_.chkDrive.ticked() || form_.chkFTP.ticked()) return true;
    QVZ_ErrorLog::ReportError(false, product::kProductName, kRunPlace, line_, 0, langText(kTextOneDestinationNeeded));
    MsgBox(langText(kTextOneDestinationNeeded), platform::vbCritical, langText(kTextErrorTitle));
    return false;
  }

  // Loading the profile took a value that the program never writes (a greyed box, a position
  // beyond its list, a date that is none, a number the box would not keep) for something the run
  // goes by; an unattended run would leave files out, or back up by a choice nobody made, so it
  // does not start.
  bool storedChoicesUsable() {
    if (!g_RunMode) return true;
    const std::string problem = profiles::unusableStoredChoice(form_);
    if (problem.empty()) return true;
    const std::string text = "The profile \"" + form_.cmbProfiles.Text() + "\" holds a setting that the run cannot use: " +
                             problem + ". Nothing was backed up; choose the setting in the window and save the profile.";
    QVZ_ErrorLog::ReportError(false, product::kProductName, kRunPlace, line_, 0, text);
    MsgBox(text, platform::vbCritical, langText(kTextErrorTitle));
    return false;
  }

  // Under "/run", a CD recorder that the profile ticks but that is not there (loading the profile
  // unticked the box) is no destination of this run: the parts or copies go to the destinations
  // left, the destination folder and the FTP server, but the run clears no archive bit and fails
  // naming the recorder, so that the next run, with the recorder there, takes the files again.
  void noteRecorderNotAvailable() {
    if (!g_RunMode) return;
    const std::string recorder = profiles::recorderNotAvailable(form_);
    if (recorder.empty()) return;
    run_.destinationNotAvailable = "The profile \"" + form_.cmbProfiles.Text() +
                                   "\" writes to a CD recorder that is not available (" + recorder +
                                   "): no compatible CD recorder is reported. The backup goes to the other "
                                   "destinations only, and the next run takes these files again.";
    QVZ_ErrorLog::ReportError(false, product::kProductName, kRunPlace, line_, 0, run_.destinationNotAvailable);
  }

  // ZIP mode with "encrypt" ticked needs a password: a key made of an empty password protects
  // nothing, yet the parts would look encrypted. An unattended run has nobody to type it: its
  // profile must keep it.
  bool passwordGiven() {
    if (!zipMode() || !form_.chkEncrypt.ticked() || !form_.txtEncryptPassword.Text().empty()) return true;
    const std::string text =
        g_RunMode ? "Encryption is ticked, but the profile \"" + form_.cmbProfiles.Text() +
                        "\" keeps no password: nothing was backed up. For scheduled runs, type the password on the "
                        "ZIP Options tab, tick \"Remember password\" and save the profile."
                  : std::string("Encryption is ticked, but no password is typed: nothing was backed up. Type the "
                                "password on the ZIP Options tab and start the backup again.");
    QVZ_ErrorLog::ReportError(false, product::kProductName, kRunPlace, line_, 0, text);
    MsgBox(text, platform::vbCritical, langText(kTextErrorTitle));
    return false;
  }

  // What an earlier run left pending (it ended before its clean-up) never reached a destination.
  // While the run goes on, the walk's archive-bit look-ups are read in batches; its clean-up
  // ends them.
  // A damaged store is put aside at the run's start, which then says so.
  void forgetPendingClears(bool running) {
    try {
      if (running) {
        startRunOnStore(run_.damagedStoreAside);
      } else {
        archiveStateStore().discardAllPending();
      }
      archiveStateStore().batchLookUps(running);
    } catch (...) {
      reportCurrentException(kRunPlace, kStepChecks);
    }
    if (running && !run_.damagedStoreAside.empty())
      QVZ_ErrorLog::ReportError(false, product::kProductName, kRunPlace, kStepChecks, 0,
                                storeStartedAnewText(run_.damagedStoreAside));
  }

  // A negative age limit would have the clean-up delete archives dated in the future: the run
  // does not start. (A limit that is no number is reported when the clean-up is planned.)
  bool ageLimitAccepted() {
    if (!zipMode() || !form_.chkDeleteArchive.ticked()) return true;
    const std::string text = form_.txtDeleteArchive.Text();
    try {
      if (profiles::ageLimitDays(text) >= 0) return true;
    } catch (...) {
      return true;
    }
    const std::string message = kNegativeAgeLimit + std::string(" (") + text + ")";
    QVZ_ErrorLog::ReportError(false, product::kProductName, kRunPlace, line_, 0, message);
    MsgBox(message, platform::vbCritical, langText(kTextErrorTitle));
    return false;
  }

  // A sync pair of which one folder lies inside the other (the defaults, both the home folder,
  // are one) would be refused by the synchronisation: the run does not start, and says why in the
  // synchronisation's own words.
  bool syncPairAccepted() {
    if (!form_.optBuMode(forms::kModeFileSync).Value()) return true;
    const std::string source = form_.txtSourceSync.Text();
    const std::string destination = form_.txtDestinySync.Text();
    if (source.empty() || destination.empty()) return true;  // the sync step asks for both folders
    const std::string why = A_Strovia_FileSync::syncPairRefusal(source, destination);
    if (why.empty()) return true;
    QVZ_ErrorLog::ReportError(false, product::kProductName, kRunPlace, line_, 0, why);
    MsgBox(why, platform::vbCritical, langText(kTextErrorTitle));
    return false;
  }

  // "File sync" mode.
  Next synchronize() {
    const std::string source = form_.txtSourceSync.Text();
    const std::string destination = form_.txtDestinySync.Text();
    line_ = kStepSyncFolders;
    if (source.empty() || destination.empty()) {
      MsgBox(langText(kTextSyncNeedsFolders) + kCrLf + langText(kTextEnterBothFolders), platform::vbInformation,
             "Info");
      return Next::CleanUp;
    }
    line_ = kStepSyncPrepare;
    say(langText(kTextSynchronizing));
    form_.txtNews.setText(langText(kTextSynchronizing));
    // A pair of which one folder lies inside the other is refused by the synchronisation, which
    // counts it as a failure: no folder is made for it first.
    if (A_Strovia_FileSync::syncPairRefusal(source, destination).empty()) {
      QVZ_File_Dir::CreateDirectoryStruct(source);
      QVZ_File_Dir::CreateDirectoryStruct(destination);
    }
    say(langText(kTextSynchronizing));
    putNewsLine(langText(kTextRunStarted));
    line_ = kStepSyncAnimation;
    playAnimation("update_list.avi");
    form_.Animation2.Stop();
    form_.Animation2.Open(commonFolder() + "/avi/progress.avi");
    form_.Animation2.setVisible(true);
    form_.Animation2.Play();
    line_ = kStepSyncRun;
    const bool bothWays = form_.chkSyncBothDirections.ticked();
    A_Strovia_FileSync::resetSyncFailures();
    if (form_.chkSyncSubDirs.ticked()) {
      A_Strovia_FileSync::SynchronizeDirectoryTrees(source, destination, bothWays);
    } else {
      A_Strovia_FileSync::SynchronizeDirectories(source, destination, bothWays);
    }
    line_ = kStepSyncEnd;
    form_.Animation1.Stop();
    form_.Animation2.Stop();
    form_.Animation2.setVisible(false);
    line_ = kStepSyncFreeSpace;
    run_.g_MediaFreeSpace = destinationCalls().Get_DiskFree(destination);
    form_.txtRemainSpace.setText(formatDisplayNumber(run_.g_MediaFreeSpace / kBytesPerMegabyte, 1, false));
    line_ = kStepSyncFailures;
    // Each failure has its own lines in the error log; a sync that left files uncopied has failed.
    if (const int failures = A_Strovia_FileSync::syncFailures(); failures > 0) {
      const std::string text = std::to_string(failures) + (failures == 1 ? " file or folder was" : " files or folders were") +
                               " not synchronized; the lines before this one in the error log say why";
      QVZ_ErrorLog::ReportError(false, product::kProductName, kRunPlace, line_, 0, text);
      putNewsLine(text);
      return Next::AfterBackup;
    }
    run_.outcome = RunOutcome::Completed;
    return Next::AfterBackup;
  }

  // The backup list.
  void buildBackupList() {
    line_ = kStepLoadBackupList;
    playAnimation("update_list.avi");
    form_.txtNews.setText("Loading backup list, please wait ...");
    form_.RtbNews1.setText(form_.txtNews.Text() + kCrLf + kCrLf + form_.RtbNews1.Text() + kCrLf);
    say("loading backup list, please wait");
    form_.fldrView.SelectPath("", 0, false);
    platform::FolderNode* top = form_.fldrView.SelectedNode();
    if (top) top->setExpanded(true);
    form_.List1.Clear();
    form_.List1.setVisible(true);

    line_ = kStepWorkFolders;
    if (form_.chkInclRegistry.ticked()) addWorkFolder("registry");
    if (form_.chkInclOutlookE.ticked()) addWorkFolder("outlooke");
    if (form_.chkInclOutlook.ticked()) addWorkFolder("outlook");
    if (form_.chkSystemStateData.ticked()) addWorkFolder("systemdata");
    if (form_.lstUserDefinedSpecialFiles.ListCount() > 0) addWorkFolder("userdefined");
    ownEntries_ = form_.List1.ListCount();

    line_ = kStepTickedFolders;
    forgetFolderListings();  // the build keeps its folders' listings for this run's walk
    if (top) Load_BackupList(top->FirstChild(0));
    addStoredTicks();
    form_.List1.setVisible(false);
    form_.Animation1.Stop();
    say(langText(kTextBackingUp));
    putNewsLine(langText(kTextRunStarted));
    playAnimation("FINDCOMP.AVI");
  }

  // A "/run" of a profile that ticks nothing (no folder, no file, no special backup), or whose
  // ticked folders the folder masks or "Backup_" all leave out, would end "complete" every time
  // without backing up anything: it fails, saying which. A ticked path that cannot be reached has
  // failed the run already, naming it; in the window the user sees the texts of an empty walk.
  bool somethingToBackUp() {
    if (!g_RunMode || form_.List1.ListCount() > 0 || run_.filesNotBackedUp > 0) return true;
    const std::string why =
        run_.tickedFolderLeftOut
            ? "the folder filter or \"Backup_\" in a path left out every ticked entry. Change the folder filter or "
              "what is ticked in the window and save the profile."
            : "no folder, file or special backup is chosen. Tick what to back up in the window and save the profile.";
    const std::string text = "The profile \"" + form_.cmbProfiles.Text() + "\" ticks nothing to back up: " + why;
    QVZ_ErrorLog::ReportError(false, product::kProductName, kRunPlace, line_, 0, text);
    MsgBox(text, platform::vbCritical, langText(kTextErrorTitle));
    return false;
  }

  void addWorkFolder(const char* name) {
    const std::string folder = QVZ_File_Dir::sFixDirString(form_.txtPathTemp.Text()) + name;
    QVZ_File_Dir::CreateDirectoryStruct(folder);
    form_.List1.AddItem(folder + "/*.*");
  }

  // Before the archive opens, the destination folder is made, so that one that cannot be made (a
  // mistyped path such as /proc/x) fails the run with the operating system's reason, instead of
  // being measured as a full medium on its nearest existing folder.
  bool destinationFolderMade() {
    if (!form_.chkDrive.ticked() || recorder()) return true;
    const std::string folder = form_.txtPathBackUp.Text();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (std::filesystem::is_directory(folder)) return true;
    if (!ec) ec = std::make_error_code(std::errc::not_a_directory);
    const std::string text = "The backup destination folder " + folder + " cannot be created: " + ec.message();
    QVZ_ErrorLog::ReportError(false, product::kProductName, kRunPlace, line_, 0, text);
    MsgBox(text, platform::vbCritical, langText(kTextErrorTitle));
    return false;
  }

  // ZIP mode: limits that can work, room to build a part, the first part open.
  bool prepareArchive() {
    line_ = kStepOpenDisc;
    // A disc that cannot take a session: another one, or the run stops before anything is written.
    if (recorder() && !destinationCalls().OpenCopy2CD()) return false;
    line_ = kStepArchiveLimits;
    if (!checkArchiveLimits()) return false;
    const double maxZipSize = readArchiveLimits()->maxZipSize;
    if (const double free = destinationCalls().Get_DiskFree(run_.TempDir); maxZipSize * 1.2 > free) {
      const std::string figures = "The temporary folder " + run_.TempDir + " has " +
                                  formatDisplayNumber(free / kBytesPerMegabyte, 1, false) + " MB free; " +
                                  formatDisplayNumber(maxZipSize * 1.2 / kBytesPerMegabyte, 1, false) +
                                  " MB are needed.";
      MsgBox(langText(kTextTempTooSmall1) + kCrLf + langText(kTextTempTooSmall2) + kCrLf + langText(kTextTempTooSmall3) +
                 kCrLf + figures,
             platform::vbCritical, langText(kTextErrorTitle));
      return false;
    }
    line_ = kStepArchiveObject;
    if (!run_.Zip) run_.Zip = std::make_shared<platform::ZipArchive>();
    line_ = kStepShowOpening;
    form_.txtNews.setText(langText(kTextOpeningArchive));
    line_ = kStepOpenFirstPart;
    return Open_Zip(false);
  }

  // File copy mode: a ticked folder that is the destination or holds it (by its path or on the
  // disk, whichever mount shows the destination) would take in its own copies, run after run.
  bool copiesLandOutsideSources() {
    if (!form_.chkDrive.ticked() || recorder()) return true;
    const std::string destination = form_.txtPathBackUp.Text();
    for (const std::string& source : tickedSources()) {
      if (!liesWithinByPathOrOnDisk(destination, source)) continue;
      const std::string text = "The ticked folder " + source + " is the destination folder or holds it: the copies would land inside it";
      QVZ_ErrorLog::ReportError(false, product::kProductName, kRunPlace, line_, 0, text);
      MsgBox(text, platform::vbCritical, langText(kTextErrorTitle));
      return false;
    }
    return true;
  }

  // The news line that the walk begins.
  void prepareWalk() {
    putNewsLine(langText(kTextBackingUp));
    run_.anythingAdded = false;  // from here on, every line on top of the news box is the walk's
    const int count = form_.List1.ListCount();
    listStep_ = count > 0 ? 100.0f / static_cast<float>(count) : 0.0f;
    form_.ProgressBar1.setValue(0);
    form_.txtNews.setText(langText(kTextCollecting));
    form_.txtNews.Refresh();
    entry_ = 0;
    playAnimation(zipMode() ? "compress.AVI" : "FILECOPY.AVI");
    // The part being written and the destination's archives are never read back into the backup.
    destination_ = form_.chkDrive.ticked() && !recorder() ? form_.txtPathBackUp.Text() : "";
    sources_ = tickedSources();
    // Resolved once for the run, with their places on the disk: the walk asks for every list entry,
    // and a bind mount may show the destination or the temporary folder inside a ticked folder.
    resolvedTemp_ = ResolvedFolders({run_.TempDir});
    resolvedDestination_ = ResolvedFolders({destination_});
    std::vector<std::string> sourcesInDestination;
    for (const std::string& source : sources_) {
      if (resolvedDestination_.hold(source)) sourcesInDestination.push_back(source);
    }
    resolvedSourcesInDestination_ = ResolvedFolders(sourcesInDestination);
    destinationFolders_.clear();
    copyingAhead_ = copiesAheadApply();
    startFlatNames();
    // Up to 1024 files compressed ahead, no more than can wait prepared with their files open; 256
    // copied ahead.
    filesAhead_ = copyingAhead_ ? 256 : std::min<std::size_t>(1024, platform::ZipFiles::MostFilesPreparedAhead());
  }

  // "File copy" without the sub-folder structure: the walked files claim their names in the
  // destination (engine/flat_names.h). The look-ahead keeps claims of its own, in the walk's order,
  // so that only the first file of a name is copied ahead; where it cannot tell (a ticked file it
  // does not look at, names that differ in letter case alone) it copies nothing ahead.
  void startFlatNames() {
    const bool flat = !zipMode() && form_.chkDrive.ticked() && !form_.chkInclSubDirStruct.ticked();
    FlatNames::CaseTest caseTest;  // none: the disc image tells names apart by letter case
    if (!recorder()) {
      caseTest = [destination = form_.txtPathBackUp.Text()] {
        try {
          return namesDifferInCase(destination);
        } catch (...) {
          // Taken as one name: a file is then named as not backed up, never copied over another.
          reportCurrentException(kRunPlace, kStepWalk, false);
          return false;
        }
      };
    }
    run_.flatNames.start(flat, std::move(caseTest));
    namesAhead_.start(flat && copyingAhead_, [] { return false; });
    aheadWaitsAt_ = -1;
    if (!namesAhead_.flat()) return;
    for (int entry = ownEntries_; entry < form_.List1.ListCount(); ++entry) {
      const std::string listEntry = form_.List1.List(entry);
      if (!listEntry.empty() && listEntry.back() != '*') static_cast<void>(namesAhead_.claim(listEntry));
    }
  }

  // "File copy" into a folder makes the copies of the next files ahead of the walk where the
  // look-ahead knows which files the walk copies: the backup type takes every file or those whose
  // archive bit is set (the look-ahead asks the filters itself).
  bool copiesAheadApply() const {
    if (zipMode() || recorder() || !form_.chkDrive.ticked()) return false;
    const int type = form_.cmbBackupTypes.ListIndex();
    return type == 0 || type == 2 || type == 3 || type == 4;
  }

  // The walk over the backup list.
  Next walk() {
    // The elapsed time follows the clock whenever window messages run during the walk, not only
    // between files: a large file's compression or split, or a full part's encryption, takes many
    // seconds. The walk's own refresh after each file and entry stays the run's duration.
    const platform::ScopedPumpTask showTime([] { showBackUpTime(); });
    const Next next = walkEntries();
    forgetLookAhead();  // nothing compressed or copied ahead outlives the walk
    forgetFolderListings();
    return next;
  }

  Next walkEntries() {
    while (entry_ < form_.List1.ListCount()) {
      line_ = kStepEntryMedium;
      DoEvents();
      if (!destinationCalls().Update_Media()) return Next::CleanUp;

      if (zipMode()) {
        line_ = kStepEntryPartSize;
        run_.MaxZipSize = readArchiveLimits()->maxZipSize;
        line_ = kStepEntryRoom;
        if (form_.chkDrive.ticked() && run_.g_MediaFreeSpace < run_.MaxZipSize) {
          if (run_.MaxZipSize / 5 >= run_.g_MediaFreeSpace) {
            playAnimation("insertcd.avi");
            static_cast<void>(Insert_new_media(false));
            // A refused medium stops the run; otherwise the same entry is tried on the new one.
            if (run_.g_StopRequested) return Next::AfterBackup;
            continue;
          }
          run_.MaxZipSize = run_.g_MediaFreeSpace;
        }
      }

      line_ = kStepEntry;
      const std::string entry = form_.List1.List(entry_);
      // A folder the look-ahead listed was not left out, and its files are known.
      auto listedAhead = aheadListings_.extract(entry_);
      if (listedAhead || !isLeftOut(entry)) {
        if (!entry.empty() && entry.back() == '*') {
          std::optional<std::vector<std::string>> files;
          if (listedAhead) files = std::move(listedAhead.mapped());
          if (!walkFolderEntry(entry, std::move(files))) return Next::AfterBackup;
        } else {
          line_ = kStepTickedFile;
          if (QVZ_File_Dir::FileExists(entry)) {
            fileStep(entry, false);
          } else {
            countNotBackedUp(entry, whyTickedFileIsNotBackedUp(entry), kRunPlace, line_);
          }
        }
      }

      line_ = kStepEntryDone;
      showBackUpTime();
      DoEvents();
      DoEvents();
      if (run_.g_StopRequested) return Next::AfterBackup;
      form_.ProgressBar1.setValue(std::min(100.0f, form_.ProgressBar1.Value() + listStep_));
      ++entry_;
      DoEvents();
    }
    return Next::Continue;
  }

  // Why the ticked file `entry`, which is no regular file, cannot be backed up: a FIFO, socket,
  // device or folder under its name (links followed, as the walk follows them) is not missing.
  static std::string whyTickedFileIsNotBackedUp(const std::string& entry) {
    struct stat status {};
    if (::stat(entry.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) return "the ticked file is not a regular file";
    return "the ticked file does not exist";
  }

  // Whether a list entry is left out of the walk: it lies inside the temporary folder, or inside the
  // destination folder while no ticked folder that is the destination or lies inside it holds it
  // (a ticked folder above the destination must not archive earlier archives or copies; one at or
  // below it is what the user asked for). The special backups' own work folders, listed first, are
  // the run's.
  bool isLeftOut(const std::string& entry) { return isLeftOut(entry_, entry, entryFolders_); }
  bool isLeftOut(int index, const std::string& entry, FolderResolver& folders) {
    if (index < ownEntries_) return false;
    const std::string path = entryPath(entry);
    if (path.empty()) return false;
    const std::filesystem::path resolved = folders.resolve(path);  // once for the three tests
    if (resolvedTemp_.holdResolved(resolved)) return true;
    if (!resolvedDestination_.holdResolved(resolved)) return false;
    return !resolvedSourcesInDestination_.holdResolved(resolved);
  }

  static std::string entryPath(const std::string& entry) {
    if (entry.empty() || entry.back() != '*') return entry;
    const std::string folder = QVZ_File_Dir::sParsePath(entry);
    return folder.empty() ? "/" : folder;
  }

  // The ticked folders and files, "/" for the top node (which holds everything).
  std::vector<std::string> tickedSources() const {
    std::vector<std::string> sources = form_.fldrView.tickedPaths();
    for (std::string& source : sources) {
      if (source.empty()) source = "/";
    }
    return sources;
  }

  // Whether the walk passes over a file directly in the destination folder (by its path or on the
  // disk): the program's own archive parts, run logs and staged copies, of any profile. Each folder
  // is tested once a run.
  bool isProgramFileInDestination(const std::string& folder, const std::string& file) {
    if (destination_.empty() || !isProgramFileName(QVZ_File_Dir::sParseFile(file))) return false;
    auto known = destinationFolders_.find(folder);
    if (known == destinationFolders_.end())
      known = destinationFolders_.emplace(folder, resolvedDestination_.isOneOf(folder)).first;
    return known->second;
  }

  // The files of one folder entry, listed now or by the look-ahead. False when the Stop button
  // ended the walk.
  bool walkFolderEntry(const std::string& entry, std::optional<std::vector<std::string>> listedAhead) {
    run_.g_FoundFiles.assign(1, std::string());
    if (listedAhead) {
      appendFoundFiles(std::move(*listedAhead));
    } else {
      Find_Files(entry);
    }
    const std::string folder = entryPath(entry);
    const int upper = static_cast<int>(run_.g_FoundFiles.size()) - 1;
    form_.ProgressBar2.setValue(0);
    const float fileStepWidth = upper > 0 ? 100.0f / static_cast<float>(upper) : 0.0f;
    // A folder whose entry the look-ahead has passed has had its files looked at already.
    aheadNext_ = aheadEntry_ > entry_ ? upper : 0;
    for (file_ = 0; file_ < upper; ++file_) {
      line_ = kStepFolderFile;
      if (zipMode() || copyingAhead_) lookAhead(folder, upper);
      const std::string path = run_.g_FoundFiles[static_cast<std::size_t>(file_)];
      std::optional<std::int32_t> attributes;
      std::optional<FilterAnswer> filteredOut;
      // The look-ahead looks at the files in the walk's order.
      if (!ahead_.empty() && ahead_.front().path == path) {
        const AheadFile& known = ahead_.front();
        attributes = known.attributes;
        filteredOut = known.filteredOut;
        // The writer takes the status that the attributes were read from.
        run_.handOverStatus(path, known.status);
        if (known.named) --aheadNamed_;
        ahead_.pop_front();
      }
      if (isProgramFileInDestination(folder, path) || !fileStep(path, true, attributes, filteredOut)) {
        DoEvents();
        continue;
      }
      line_ = kStepFolderFileShown;
      auto& bar = form_.ProgressBar2;
      bar.setValue(bar.Value() + fileStepWidth >= bar.Max() ? bar.Max() : bar.Value() + fileStepWidth);
      showBackUpTime();
      DoEvents();
      line_ = kStepFolderFileStop;
      if (run_.g_StopRequested) {
        forgetLookAhead();  // what was compressed or copied ahead is not stored
        return false;
      }
      DoEvents();
    }
    return true;
  }

  void forgetLookAhead() {
    ahead_.clear();
    aheadListings_.clear();
    aheadNamed_ = 0;
    aheadEntry_ = 0;
    if (run_.Zip) run_.Zip->Files.DiscardCompressedAhead();
    if (copyingAhead_) destinationCalls().forgetCopiesAhead();
  }

  // Keeps up to filesAhead_ files ahead of the walk named to the archive's worker threads, which
  // compress them ahead, so that the workers are far enough ahead that the add seldom waits for a
  // file one of them is still compressing: the rest of this folder's files, then the files of the
  // next folder entries of the list (a folder too large to be named whole is named when the walk
  // reaches it). Their attributes and status are read once, here, and the file step and the writer
  // use them. A file a filter leaves out after all costs only a worker's time; one not named is
  // compressed by its add. Where the archive bit decides, most files are passed over: the
  // look-ahead then looks at up to 4096 files to find those to name, so that a changed file among
  // thousands of unchanged ones is compressed before the walk reaches it. In "File copy" the files
  // named are copied ahead (copiesAheadApply), each with its identity from the status read here.
  void lookAhead(const std::string& folder, int upper) {
    constexpr std::size_t kFilesLookedAt = 4096;
    const int type = form_.cmbBackupTypes.ListIndex();
    const bool archiveBitDecides = type == 0 || type == 4;
    const std::size_t mostLookedAt = archiveBitDecides ? kFilesLookedAt : filesAhead_;
    if (ahead_.size() >= mostLookedAt / 2 || aheadNamed_ >= filesAhead_ / 2) return;
    // Files the walk has passed are never named again: a name kept for a file that is not reached
    // any more would hold a place of the look-ahead for the rest of the run.
    aheadNext_ = std::max(aheadNext_, file_);
    // Past the list's last entry nothing is left to look at.
    if (aheadNext_ >= upper && aheadEntry_ >= form_.List1.ListCount()) return;

    const auto full = [&] { return ahead_.size() >= mostLookedAt || aheadNamed_ >= filesAhead_; };
    std::vector<std::string> likely;
    std::vector<NamedCopy> copies;
    const auto consider = [&](const std::string& path, const std::string& itsFolder) {
      if (path.empty() || isProgramFileInDestination(itsFolder, path)) return;
      std::optional<struct stat> status;
      const std::int32_t attributes = attributesAhead(path, &status);
      AheadFile& ahead = ahead_.emplace_back(AheadFile{path, attributes, status, std::nullopt, false});
      if (attributes == -1 || leftOutByAttributes(attributes, true)) return;
      // Without the sub-folder structure a file whose name another file holds is never copied.
      if (namesAhead_.flat() && (namesAhead_.claim(path) || run_.flatNames.heldByAnother(path))) return;
      if (archiveBitDecides && (attributes & kAttrArchive) == 0 && !takenAgainForAgeCleanUp(path)) return;
      // A copy made ahead costs a write: the filters are asked here, once, and the walk takes
      // their answer.
      if (copyingAhead_) {
        ahead.filteredOut = fileFilterAnswer(path);
        if (*ahead.filteredOut != FilterAnswer::Kept) return;
      }
      ahead.named = true;
      ++aheadNamed_;
      if (!copyingAhead_) {
        likely.push_back(path);
      } else if (status) {
        copies.push_back(NamedCopy{path, fileIdentity(*status)});
      }
    };
    // The statuses of the next files, as many as may still be named, are read at once; the
    // look-ahead then looks at those files, and reads on while it may name more. Where few of the
    // files of the last reading were named (the archive bit passed most over), the reading takes
    // as many as the look-ahead has room for: a larger batch keeps the threads busier.
    while (!full()) {
      std::size_t count = filesAhead_ - aheadNamed_;
      if (aheadReadLast_ >= filesAhead_ && aheadNamedLast_ * 8 < aheadReadLast_) count = mostLookedAt - ahead_.size();
      const std::size_t lookedAtBefore = ahead_.size();
      const std::size_t namedBefore = aheadNamed_;
      const StatusesRead read = readStatusesAhead(folder, upper, mostLookedAt, count);
      const auto reached = [&] { return aheadNext_ < upper ? aheadNext_ >= read.next : aheadEntry_ >= read.entry; };
      visitAhead(aheadNext_, aheadEntry_, folder, upper, mostLookedAt, [&] { return ahead_.size(); },
                 [&] { return full() || reached(); }, consider);
      aheadReadLast_ = ahead_.size() - lookedAtBefore;
      aheadNamedLast_ = aheadNamed_ - namedBefore;
      if (!read.more) break;
    }
    pathsAhead_.clear();  // what the look-ahead did not reach is read again when it does
    if (!likely.empty() && run_.Zip) run_.Zip->Files.CompressAhead(likely, form_.Slider1.Value());
    if (!copies.empty()) destinationCalls().copyAhead(copies);
  }

  // Visits the files ahead of the walk in its order: the rest of the walked folder from `next`, then
  // the files of the list's next folder entries from `entry`, each folder's files all at once. A
  // folder too large for what is left of `mostLookedAt` (beside the `lookedAt()` files) waits,
  // listed, until its files fit; `full()` ends the visit.
  template <typename LookedAt, typename Full, typename Visit>
  void visitAhead(int& next, int& entry, const std::string& folder, int upper, std::size_t mostLookedAt,
                  LookedAt lookedAt, Full full, Visit visit) {
    while (next < upper && !full()) visit(run_.g_FoundFiles[static_cast<std::size_t>(next++)], folder);
    if (next < upper) return;
    entry = std::max(entry, entry_ + 1);
    while (!full() && entry < form_.List1.ListCount()) {
      const std::string listEntry = form_.List1.List(entry);
      const std::vector<std::string>* listed = nullptr;
      if (auto known = aheadListings_.find(entry); known != aheadListings_.end()) {
        listed = &known->second;
      } else if (entry == aheadWaitsAt_) {
        break;
      } else if (!listEntry.empty() && listEntry.back() == '*' && !isLeftOut(entry, listEntry, aheadFolders_)) {
        // A folder that cannot be listed is listed again by the walk, which says why. Its files
        // may then hold the names of files beyond it: without the sub-folder structure the
        // look-ahead waits there until the walk has passed it.
        if (auto files = filesOfFolderEntry(listEntry)) {
          listed = &aheadListings_.emplace(entry, std::move(*files)).first->second;
        } else if (namesAhead_.flat()) {
          aheadWaitsAt_ = entry;
          break;
        }
      }
      if (listed) {
        const std::vector<std::string>& files = *listed;
        if (lookedAt() + files.size() > mostLookedAt) break;
        const std::string itsFolder = entryPath(listEntry);
        for (const std::string& file : files) visit(file, itsFolder);
      }
      ++entry;
    }
  }

  // Where the reading of statuses ahead ended (the folder's next file, the next list entry), and
  // whether it stopped at its count rather than at a folder that must wait or the list's end.
  struct StatusesRead {
    int next = 0;
    int entry = 0;
    bool more = false;
  };
  // Reads the statuses of the next `count` files (or more, to the end of a folder) the look-ahead
  // will look at, all at once on a few threads; the look-ahead takes them in order.
  StatusesRead readStatusesAhead(const std::string& folder, int upper, std::size_t mostLookedAt, std::size_t count) {
    // The paths stay where the walk's and the look-ahead's listings hold them until the look-ahead
    // has looked at them: their places tell them apart.
    pathsAhead_.clear();
    nextStatusAhead_ = 0;
    StatusesRead read{aheadNext_, aheadEntry_, false};
    const std::size_t most = std::min(mostLookedAt, ahead_.size() + count);
    const auto lookedAt = [&] { return ahead_.size() + pathsAhead_.size(); };
    visitAhead(read.next, read.entry, folder, upper, mostLookedAt, lookedAt, [&] { return lookedAt() >= most; },
               [&](const std::string& path, const std::string& itsFolder) {
                 if (!path.empty() && !isProgramFileInDestination(itsFolder, path)) pathsAhead_.push_back(&path);
               });
    read.more = lookedAt() >= most;
    statusesAhead_.resize(pathsAhead_.size());
    constexpr std::size_t kSmallestSharedBatch = 64;
    statusReaders_.run(pathsAhead_.size(), kSmallestSharedBatch,
                       [&](std::size_t i) { statusesAhead_[i] = readPathStatus(*pathsAhead_[i]); });
    return read;
  }

  // A file's attributes, from the status read ahead for it when there is one.
  std::int32_t attributesAhead(const std::string& path, std::optional<struct stat>* status) {
    if (nextStatusAhead_ < pathsAhead_.size() && pathsAhead_[nextStatusAhead_] == &path) {
      return A_Strovia_Sub::GetAttributes(path, statusesAhead_[nextStatusAhead_++], status);
    }
    return A_Strovia_Sub::GetAttributes(path, status);
  }

  // The box decides on the hidden files found in ticked folders; a ticked file is stored even
  // when it is hidden. Neither ever takes a FIFO, socket or device.
  bool leftOutByAttributes(std::int32_t attributes, bool folderEntry) const {
    const std::int32_t leftOutKinds = folderEntry ? kAttrHidden | kAttrSystem : kAttrSystem;
    return (attributes & leftOutKinds) != 0 && !form_.chkHiddenFolders.ticked();
  }

  // The file step. False when the attribute test left the file out. The look-ahead may have read
  // the attributes and asked the filters already. A file that the hidden-file test or the filters
  // leave out is counted, so that a run that takes no file can say why.
  bool fileStep(const std::string& path, bool folderEntry, std::optional<std::int32_t> knownAttributes = {},
                std::optional<FilterAnswer> knownFilteredOut = {}) {
    if (path.empty()) return false;
    line_ = folderEntry ? kStepFolderFile : kStepTickedFileAttributes;
    std::int32_t attributes = 0;
    if (knownAttributes) {
      attributes = *knownAttributes;  // its status was handed over with them
    } else {
      std::optional<struct stat> status;
      attributes = A_Strovia_Sub::GetAttributes(path, &status);
      run_.handOverStatus(path, status);  // the writer or the copy takes the status read here
    }
    run_.CurFileAttr = static_cast<std::int16_t>(attributes);
    if (leftOutByAttributes(attributes, folderEntry)) {
      // A FIFO, socket or device is never a file to back up.
      if ((attributes & kAttrSystem) == 0) countFilteredOut();
      return false;
    }
    run_.ArchiveBitSet = (attributes & kAttrArchive) != 0;
    line_ = folderEntry ? kStepFolderFileFilter : kStepTickedFileFilter;
    const FilterAnswer filtered = knownFilteredOut ? *knownFilteredOut : fileFilterAnswer(path);
    if (filtered == FilterAnswer::FilteredOut) countFilteredOut();
    if (filtered != FilterAnswer::Kept) return true;
    line_ = folderEntry ? kStepFolderFileStore : kStepTickedFileStore;
    if (folderEntry) DoEvents();
    if (zipMode()) {
      static_cast<void>(Zip_Now(path, false));  // the writer counts a file it could not store
    } else if (!CopyByBackupType(path)) {
      // The file copy has said why; a run that left a taken file uncopied has not succeeded.
      run_.deliveryFailed = true;
    }
    return true;
  }

  // "File copy" into a folder: the copies reach the disk with one sync of its file system, also
  // after a Stop, before their archive bits are committed.
  void settleFileCopies() {
    if (!zipMode() && !recorder()) destinationCalls().settleCopiedFiles();
  }

  // Nothing to deliver when nothing has put a line on top of the news box since the walk began.
  // Where the filters left files out, that is why, rather than that no file was new or changed or
  // that nothing is ticked.
  void endOfWalk() {
    if (!run_.anythingAdded) {
      say(langText(kTextNoFilesToSave));
      const std::string filtered = filteredOutText();
      const std::string why =
          filtered.empty() ? langText(kTextNoFileNewOrChanged) + kCrLf + langText(kTextOrNothingTicked) : filtered;
      form_.RtbNews1.setText(langText(kTextNoFilesToSave) + kCrLf + kCrLf + why + kCrLf + langText(kTextNothingWritten));
      return;
    }
    if (zipMode()) {
      if (form_.Zip_Copy(true, true)) cleanUpAgedArchives();
    } else if (recorder() && !destinationCalls().burnDisc()) {
      run_.deliveryFailed = true;  // the copied files never reached a disc
    }
  }

  // The age clean-up, once, after the last part: only when the run delivered parts, every one of
  // them, and stored every chosen file (the files it took again included), so that what it
  // deletes has a newer copy.
  void cleanUpAgedArchives() {
    const bool allStored = run_.partsDelivered > 0 && !run_.deliveryFailed && !run_.specialBackupFailed &&
                           run_.destinationNotAvailable.empty() &&
                           run_.filesNotBackedUp == 0 && !run_.g_StopRequested;
    // The parts are delivered all the same when it fails: only the clean-up is left undone.
    if (allStored) logOnError(kRunPlace, line_, [&] { destinationCalls().runAgeCleanUp(run_.ageCleanUp); });
  }

  // After the walk: pending window messages run.
  void afterBackup() {
    line_ = kStepAfterBackup;
    logOnError(kRunPlace, line_, [] { DoEvents(); });
    logOnError(kRunPlace, line_, [] { destinationCalls().Update_Media(); });
    logOnError(kRunPlace, line_, [&] {
      bool after = false;
      const UserProgram program = programAfter(after);
      if (after) runUserProgram(program, kRunPlace, line_);
    });
  }

  // Nothing of the run stays behind in the temporary folder (unless a part could not be
  // delivered), and no archive-bit clear that no delivery committed survives the run.
  void cleanUp() {
    line_ = kStepCleanUp;
    logOnError(kRunPlace, line_, [] { DoEvents(); });
    // A stopped run delivers its unfinished part nowhere: it is not finished or flushed to the
    // disk, only deleted with the temporary folder.
    if (run_.g_StopRequested && run_.Zip) run_.Zip->Abandon();
    closeRunFiles();
    logOnError(kRunPlace, line_, [&] {
      // A part that could not be delivered has its only copy there: the folder stays until the
      // next run (the delivery's message has said so).
      if (tempFolderSafe_ && !run_.deliveryFailed) removeTempFolder();
    });
    tempLock_.reset();
    forgetPendingClears(false);
    // What reached no destination was not backed up: the summary and the statistics leave it out.
    logOnError(kRunPlace, line_, [] { takeUndeliveredOutOfTotals(); });
  }

  // The run's count of chosen files without a backup, after their own lines in the error log.
  void reportFilesNotBackedUp() {
    if (const std::string text = notBackedUpText(); !text.empty())
      QVZ_ErrorLog::ReportError(false, product::kProductName, kRunPlace, kStepCleanUp, 0, text);
  }

  // The run's own error handler: the failure and the run's state go to the error log.
  void handleError() {
    try {
      const ErrorDescription error = describeCurrentException();
      QVZ_ErrorLog::ReportError(true, product::kProductName, kRunPlace, line_, error.number, error.text);
      const std::string entry =
          entry_ >= 0 && entry_ < form_.List1.ListCount() ? form_.List1.List(entry_) : std::string();
      const std::string file = file_ >= 0 && static_cast<std::size_t>(file_) < run_.g_FoundFiles.size()
                                   ? run_.g_FoundFiles[static_cast<std::size_t>(file_)]
                                   : std::string();
      QVZ_ErrorLog::WriteErrorDetails(run_.DestDir, run_.TempDir, form_.txtMaxZIPsize.Text(),
                                      form_.lblDriveInfo(1).Caption(), run_.g_MediaFreeSpace, entry, file,
                                      run_.CurFileAttr, zipMode(), static_cast<long>(run_.g_FoundFiles.size()) - 1);
    } catch (...) {
      // The details only add to the failure reported before them.
    }
  }

  void say(const std::string& text) {
    if (form_.chkSound.ticked() && g_HasSound) form_.speak(text);
  }

  bool zipMode() const { return form_.optBuMode(forms::kModeZip).Value(); }
  bool recorder() const { return form_.chkUseCDRecorder.ticked(); }

  // The destination as the user knows it: the destination folder, or with the recorder ticked its
  // device or the image file that a pseudo-recorder ("stdio:" and a path) writes.
  std::string destinationShown() const {
    if (!recorder()) return form_.txtPathBackUp.Text();
    const std::string address = destinationCalls().recorderAddress();
    constexpr std::string_view kImageFile = "stdio:";
    return address.starts_with(kImageFile) ? address.substr(kImageFile.size()) : address;
  }

  forms::MainForm& form_;
  RunState& run_;
  long line_ = 0;
  std::string tempFolder_;
  bool tempFolderSafe_ = false;
  std::unique_ptr<platform::InstanceLock> tempLock_;  // the temporary folder's lock, for the whole run
  bool tempFolderLocked_ = false;
  int ownEntries_ = 0;              // the special backups' entries at the top of the list
  std::string destination_;            // the destination folder; empty when it is no folder
  std::vector<std::string> sources_;    // the ticked folders and files
  // The same folders resolved once for the walk: the temporary folder, the destination, and the
  // ticked folders that are the destination or lie inside it.
  ResolvedFolders resolvedTemp_;
  ResolvedFolders resolvedDestination_;
  ResolvedFolders resolvedSourcesInDestination_;
  std::unordered_map<std::string, bool> destinationFolders_;  // folder -> is the destination
  FolderResolver entryFolders_;  // resolves the walk's entries, each from its parent
  FolderResolver aheadFolders_;  // the same for the look-ahead, which runs in front of the walk
  bool copyingAhead_ = false;  // copiesAheadApply, for the run
  FlatNames namesAhead_;       // the names claimed by the files the look-ahead has looked at
  int aheadWaitsAt_ = -1;      // the list entry the look-ahead could not list, where it waits
  std::size_t filesAhead_ = 0;  // the most files the look-ahead names at once, for the run
  float listStep_ = 0;
  int entry_ = 0;
  int file_ = 0;
  // Looking ahead in ZIP mode and "File copy": the files looked at and not yet reached, in the
  // walk's order, with their attributes and the status they were read from; the folder's next file
  // to look at, and the next list entry to look at.
  struct AheadFile {
    std::string path;
    std::int32_t attributes = 0;
    std::optional<struct stat> status;
    std::optional<FilterAnswer> filteredOut;  // the filter's answer, where the look-ahead asked it
    bool named = false;               // named to the workers
  };
  std::deque<AheadFile> ahead_;
  // The files of the folder entries the look-ahead has listed and the walk has not reached.
  std::unordered_map<int, std::vector<std::string>> aheadListings_;
  std::size_t aheadNamed_ = 0;  // of them named to the workers
  // The threads that read the statuses ahead; the files the look-ahead looks at next, in its order,
  // with their statuses and the next one to take.
  ParallelBatch statusReaders_;
  std::vector<const std::string*> pathsAhead_;
  std::vector<PathStatus> statusesAhead_;
  std::size_t nextStatusAhead_ = 0;
  std::size_t aheadReadLast_ = 0;   // files looked at from the last reading of statuses
  std::size_t aheadNamedLast_ = 0;  // of them named
  int aheadNext_ = 0;
  int aheadEntry_ = 0;
};

}  // namespace

void cmdBackUpNow() { BackupRun().go(); }


}  // namespace strovia::engine

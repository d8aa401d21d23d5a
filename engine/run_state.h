#pragma once
// The run state: the shared values of one backup run, in one place. The backup run resets it at
// its start; archive naming and opening, the archive writer, delivery, the file copy and the media
// panel read and change it. The fields carry the names that the rest of the program uses, so that `g_ZipTempPath` or
// `MaxZipSize` can be searched for; use them as runState().g_ZipTempPath.
//
// Some values of the run live elsewhere: g_BackupStarted (a run has been started since the program
// started) and g_RunMode (started with "/run") with the other start-up values
// (common/program_values.h).

#include "common/program_values.h"
#include "engine/age_cleanup_plan.h"
#include "engine/flat_names.h"
#include "engine/run_log.h"
#include "platform/base/work_stop.h"
#include "platform/internet_transfer.h"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include <sys/stat.h>

namespace strovia::platform {
class ZipArchive;
class InstanceLock;
}

namespace strovia::engine {

struct RunState {
  // ---- Run control ----
  bool g_StopRequested = false;   // the Stop button (or a refused new medium) asks the run to end
  std::int32_t g_RunStartTimer = 0;  // seconds since midnight at the run's start
  std::chrono::system_clock::time_point runStartTime{};  // the run's start on the program's clock
  std::chrono::steady_clock::time_point runStartMonotonic{};  // the same on the monotonic clock (durations)
  // The run's start by the clock that stamps the file system's times: the staged copies that a
  // killed run left are older (common/staged_leftovers.h). Zero: nothing is older.
  struct timespec leftoverCutOff {};
  std::chrono::system_clock::time_point g_LastBackupDate{};  // end of the last run that was not stopped

  // ---- Destination ----
  double g_MediaFreeSpace = 0;  // usable free bytes of the destination (1e12 for FTP only)
  std::string DestDir;          // the destination folder (txtPathBackUp)
  std::string TempDir;          // the temporary folder (txtPathTemp)

  // ---- The archive part being built ----
  std::string g_ZipTempPath;   // the part in the temporary folder (".cry" added once encrypted)
  std::string g_ZipDestPath;   // the part at the destination (".cry" added once encrypted)
  std::string g_ZipLogPath;    // its run log in the temporary folder
  std::string g_ZipFileName;   // its file name at the destination and on the FTP server
  int partNumber = 0;          // its number; 0 for the unnumbered part of a period
  std::string partBaseName;    // the base name its file name was made from (engine/archive_names.h)
  // The part continues one that was at the destination: its delivery replaces that one, which the
  // run holds locked in partLock (the destination folder) while it works on it.
  bool partContinued = false;
  std::shared_ptr<platform::InstanceLock> partLock;
  // The server's copy of a continued part as the server described it before the run fetched it
  // (its size and time): the upload replaces the server's file only while it is still that copy.
  // Nothing: no copy on the server was looked at.
  std::optional<platform::RemoteFile> continuedServerCopy;
  // The FTP server could not be listed when the run's first part was opened (the drive or disc is
  // ticked too, so the run went on with the drive's numbers).
  bool serverNotListed = false;
  std::string partId;          // names the part in the archive-state store (pending clears)
  std::shared_ptr<platform::ZipArchive> Zip;  // the open part (the ZIP component)
  RunLog LogFileNo;            // its run log, open while "Write log" is ticked
  double ZipSize = 0;          // bytes the part occupies on disk when finished
  double MaxZipSize = 0;       // the largest size of a part in bytes
  bool partNumbersUsedUp = false;  // the period's part 32767 is full: no further part this run
  bool partAwaitingDelivery = false;  // the part this run opened has not been delivered yet
  // A part of this run could not be delivered (destinations/archive_delivery.h): its message was
  // shown, its files were left in the temporary folder, and the run counts as failed. The run's
  // clean-up must then keep the temporary folder, which holds the only copy of that part.
  bool deliveryFailed = false;
  // A special backup that was chosen could not be made (engine/special_backups.h): reported, and
  // the run counts as failed.
  bool specialBackupFailed = false;
  // A destination that the profile ticks is not there (under "/run", the CD recorder): what it says
  // in the error log. The run delivers to the other destinations, clears no archive bit, so that
  // the next run takes the files again, and counts as failed.
  std::string destinationNotAvailable;
  // What a delivery did otherwise than the user would assume (a part delivered under another
  // number than it was opened with): said again in the run's report.
  std::vector<std::string> deliveryNotes;
  // Chosen files the run could not back up (engine/files_not_backed_up.h): their count and the
  // first one with its reason. Any such file fails the run.
  long filesNotBackedUp = 0;
  std::string firstNotBackedUp;
  // The paths counted, so that a path two steps find missing (a ticked folder that is gone, seen
  // by the tree and by the stored ticks) counts once.
  std::unordered_set<std::string> pathsNotBackedUp;
  // Chosen files the file filters or the hidden-file test left out (engine/files_filtered_out.h).
  long filesFilteredOut = 0;
  // A ticked folder was left out of the backup list by the folder masks or by "Backup_" in its
  // path (engine/folder_selection.h).
  bool tickedFolderLeftOut = false;

  // ---- The age clean-up (engine/age_cleanup_plan.h) ----
  AgeCleanUpPlan ageCleanUp;   // worked out before the walk
  int partsDelivered = 0;      // parts of this run committed at their destinations

  // ---- The walk ----
  // The files found in the folder entry being walked (Find_Files, engine/file_filters.h, gives the
  // slot layout). The walk resets it to one empty slot before each folder entry.
  std::vector<std::string> g_FoundFiles;
  // "File copy" without the sub-folder structure: the names that the walked files hold in the
  // destination (engine/flat_names.h).
  FlatNames flatNames;

  // ---- The file being handled ----
  double CurFileSize = 0;      // its size in bytes
  std::int16_t CurFileAttr = 0;  // its attribute bits as the walk read them (A_Strovia_Sub.GetAttributes)
  bool ArchiveBitSet = false;    // its archive bit (0x20) is set
  // Whether storing or copying it clears its archive bit: "Reset archive bit" of its backup type
  // (engine/backup_types.h), which the window's box shows.
  bool resetArchiveBit = false;
  // The status (links followed) that the walk read for the file it hands on: the archive writer or
  // the file copy takes it once, for that path only, instead of reading the file again, so that a
  // change made after the walk read the file keeps its archive bit set.
  void handOverStatus(const std::string& path, const std::optional<struct stat>& status) {
    walkedPath = path;
    walkedStatus = status;
  }
  std::optional<struct stat> takeWalkedStatus(const std::string& path) {
    if (!walkedStatus || walkedPath != path) return std::nullopt;
    std::optional<struct stat> taken;
    taken.swap(walkedStatus);
    return taken;
  }
  std::string walkedPath;
  std::optional<struct stat> walkedStatus;

  // ---- Totals (shown by engine/run_totals.h) ----
  long TotalFiles = 0;           // files stored or copied in this run
  double TotalUncompressed = 0;  // bytes of the files stored or copied in this run
  double TotalCompressed = 0;    // bytes they took in the archives
  long BackUpSeconds = 0;        // the run's duration as last shown
  bool archiveTotals = true;     // false in "File copy": there is no compressed size to show
  // What the files of a part that has reached no destination yet added to the totals, by the
  // part's name in the archive-state store (an archive part's partId, or the copies of a "File
  // copy" run that wait for their sync or their disc). The totals count a file as it goes in, so
  // the window shows the run's progress; a part that reaches no destination takes its files out
  // again (engine/run_totals.h).
  struct PartTotals {
    long files = 0;
    double uncompressed = 0;
    double compressed = 0;
  };
  std::map<std::string, PartTotals> totalsAwaitingDelivery;

  // ---- Outcome ----
  // A line went on top of the news box since the walk began: a file stored, copied, split, skipped
  // or failed, the empty line of a part that could not be opened, or a special backup's line. A
  // run without one has nothing to deliver.
  bool anythingAdded = false;
  // How the run went before the stop request and the failures are weighed (runOutcome()):
  // Completed once the walk or the synchronisation has come to its end.
  RunOutcome outcome = RunOutcome::Failed;

  // ---- Report ----
  // The last part this run delivered, as "Current archive" named it (its path at the destination,
  // or its name on the FTP server); empty while it has delivered none. The box shows it once the
  // run has ended.
  std::string lastDeliveredPart;
  // Its size in bytes and its members, which "Archive size" and "files in archive" show beside it.
  double lastDeliveredSize = 0;
  long lastDeliveredMembers = 0;
  // The files this run delivered into the destination folder (archive parts and run logs under
  // their final names, after any renumbering), in order: listed by an unattended run.
  std::vector<std::string> deliveredFiles;
  // The error log's report count when the run began: a failed run that added none adds one.
  std::size_t errorReportsAtStart = 0;
  // How many message boxes had been shown when the run began: that line names the last box shown
  // since, the one that refused the run, instead of the status text.
  std::size_t boxesAtStart = 0;
  // Where the run put a damaged archive-state store before it started a new one; empty: none.
  std::string damagedStoreAside;
};

// The program's one run state.
RunState& runState();
// Closes the run log and the archive part, errors ignored (the run's clean-up, the window's
// unloading). The part is finished on disk if it can be.
void closeRunFiles() noexcept;
// The run's outcome: stopped when the Stop button (or a refused medium) asked for it, failed when
// a part was not delivered, a chosen special backup or file was not backed up, else `outcome`.
RunOutcome runOutcome();
// The test that the run's long work (a split, an add, an encryption) asks between its blocks:
// whether the Stop button has asked the run to end.
platform::StopTest stopTestOfRun();
// Back to the values of a program that has not run yet: closes the run log and the archive
// object (without finishing the part).
void resetRunState();

}  // namespace strovia::engine

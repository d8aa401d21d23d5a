#pragma once
// The archive attribute on Linux: an SQLite database per user
// (profiles/<USER>/archive-state.sqlite) that records, for each file whose bit was cleared, the
// file's device, inode, size, modification and change times at that moment. A file's archive bit is
// set when there is no record for its path or any of these differs now.
//
// A clear takes effect only once the archive part (or the copy) that holds the file has been
// delivered: the writer records a pending clear under the part's identifier, and the delivery
// commits the part (its pending clears become records) or discards it (a failed or stopped
// delivery, a part deleted with the temporary folder). So a file whose archive never reached its
// destination is taken again by the next incremental run.
//
//   ArchiveStateStore& store = archiveStateStore();
//   store.recordPendingClear(partId, path, identityWhenRead);   // the writer, after storing
//   store.recordPendingCopy(partId, path, identity, false);     // stored without clearing its bit
//   store.recordFlatCopy(path, copyIdentity);                  // a flat File copy's copy, named
//   store.commitPart(partId, deliveredAs);                      // the delivery, after success
//   store.discardPart(partId);                                  // the delivery, after failure
//   store.forgetCopiesIn(locations);                            // the age clean-up, before it deletes
//
// Part identifiers are the caller's: any text that names one delivery (for instance the part's
// temporary path with the run's start time). A run should discard what an earlier, interrupted run
// left pending (discardAllPending) before it records anything.
//
// Every statement is prepared with bound values; paths are never part of the SQL text. Failures of
// the database throw strovia::Error (number 3000 + the SQLite result code) with SQLite's message,
// and are noted for the run's summary (recordNotUpdatedText below). A statement that finds the
// store damaged (SQLite reports it corrupt or not a database) also marks it damaged, with a file
// beside it ("archive-state.sqlite.damaged"), so that the next run's start puts it aside.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct stat;

namespace strovia::engine {

// What the store compares: the file as stat() sees it.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0;  // nanoseconds since 1970, UTC
  std::int64_t changedNs = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the file at `path` (links followed); nothing when it cannot be read.
std::optional<FileIdentity> fileIdentity(const std::string& path);
// The identity in a status that stat() gave.
FileIdentity fileIdentity(const struct stat& status);

class ArchiveStateStore {
 public:
  // Opens the database, creating it (mode 0600) and its tables when missing.
  explicit ArchiveStateStore(const std::string& databaseFile);
  ~ArchiveStateStore();
  ArchiveStateStore(const ArchiveStateStore&) = delete;
  ArchiveStateStore& operator=(const ArchiveStateStore&) = delete;

  const std::string& file() const { return file_; }
  // Whether the file at the store's path is still the one it opened (the same device and inode):
  // not when the file, or a folder above it, was removed or replaced meanwhile.
  bool stillAtItsPath() const;

  // True when the file's bit is set: no record, a record that differs from the file as it is now,
  // or a file that cannot be read.
  bool archiveBitSet(const std::string& path);
  // The same for a file whose identity was just read (one stat per file is enough).
  bool archiveBitSet(const std::string& path, const FileIdentity& now);
  // Records a pending clear of `path` for the part `partId`, with the file's identity when it was
  // read into the part (or, without one, as it is now; a file that cannot be read is not recorded).
  // A second record of the same path for the same part replaces the first.
  void recordPendingClear(const std::string& partId, const std::string& path, const FileIdentity& identity);
  void recordPendingClear(const std::string& partId, const std::string& path,
                          const std::optional<FileIdentity>& identityWhenRead = std::nullopt);
  // Records that the part `partId` holds `path` (as read with `identity`); with `clearsBit` the
  // record is also a pending clear. A file split over several parts names the part of its first
  // piece in `firstPartId`: its copy then lies there (and in the parts after it), and is unknown
  // when that part was not committed before.
  void recordPendingCopy(const std::string& partId, const std::string& path, const FileIdentity& identity,
                         bool clearsBit, const std::string& firstPartId = "");
  // A "File copy" without the sub-folder structure has just named its copy of `path` in the
  // destination: the file `copy` (its device, inode, size and modification time count) is that
  // file's latest copy there. Recorded at once (in the batch of the run's writes), not with the
  // copy's part: whatever becomes of the part's clears, that file is that copy.
  void recordFlatCopy(const std::string& path, const FileIdentity& copy);
  // The files whose latest recorded copy (recordFlatCopy) is the file `copy` as it is now, in the
  // order of their paths: none for a file that no run of this version copied.
  std::vector<std::string> flatCopiesOf(const FileIdentity& copy);
  // The files at `paths` lose their records now (one write transaction), so that their archive
  // bits are set again: their copies are about to be replaced by other files' copies.
  void forgetRecordsOf(const std::vector<std::string>& paths);
  // The part was delivered under `deliveredAs` (its location in a folder, engine/part_location.h,
  // or its name on the FTP server; empty for a delivery that is no archive part at a known place):
  // its pending clears become the files' records, and `deliveredAs` the place of their latest
  // copy. Returns how many clears.
  int commitPart(const std::string& partId, const std::string& deliveredAs = "");
  // The part was not delivered: its pending clears are forgotten. Returns how many.
  int discardPart(const std::string& partId);
  // Forgets every pending clear (at the start of a run); a statement waits again for another
  // program's lock, as at the open.
  int discardAllPending();
  // Where the latest delivered copy of `path` went (as committed with commitPart); nothing, or an
  // empty text, when it is not known.
  std::optional<std::string> latestCopy(const std::string& path);
  // The parts at `locations` (engine/part_location.h) are about to be deleted: every file whose
  // latest copy one of them holds loses its record, so that its archive bit is set again (as for
  // a file never backed up) and its copy is no longer known, whichever run or profile recorded it.
  // A recorded part is one of them by PartsBeingDeleted (engine/part_location.h): the same file
  // however its folder is reached now, or a path that leads to no file under one of their names.
  // One write transaction: a file that another run records meanwhile in a part of its own keeps
  // that record. Returns how many files lost their record.
  int forgetCopiesIn(const std::set<std::string>& locations);
  // The number of pending clears of a part (for tests and checks).
  int pendingCount(const std::string& partId);
  // While on (a run's walk), look-ups share read transactions of up to 500 look-ups or 100 ms, so
  // that a look-up does not take and drop the database's read lock on its own (two system calls
  // per file). Any write ends the open one first. Off ends it: an idle program holds no read.
  void batchLookUps(bool on);

 private:
  class Statement;
  void execute(const char* sql);
  // Adds the columns that a store made by an earlier version lacks.
  void addMissingColumns();
  std::vector<std::string> missingPendingColumns();
  // Opens the batch of writes unless one is open; counts the write about to be made.
  void beginWriteBatch();
  // Ends the open batch of pending clears, or the open batch of look-ups.
  void flushPending();
  // Opens a batch of look-ups unless one is open and young enough, or a write batch serves.
  void joinLookUpBatch();
  void endLookUpBatch();
  [[noreturn]] void fail(int code);
  // With `wait`, a statement waits a few seconds for another program's lock before it fails busy.
  void waitForLocks(bool wait);

  std::string file_;
  std::uint64_t device_ = 0;  // the opened file's identity
  std::uint64_t inode_ = 0;
  sqlite3* db_ = nullptr;
  int batched_ = 0;  // pending clears written since the batch's BEGIN
  bool batchLookUps_ = false;
  int lookedUp_ = 0;  // look-ups since the open look-up batch's BEGIN (0: none open)
  std::chrono::steady_clock::time_point lookUpsSince_;
  // The statements run once per file, prepared once.
  std::unique_ptr<Statement> lookUp_;
  std::unique_ptr<Statement> insertPending_;
  std::unique_ptr<Statement> copyLookUp_;
  std::unique_ptr<Statement> flatCopyLookUp_;
  std::unique_ptr<Statement> insertFlatCopy_;
};

// The program's store of the current user (profiles/<g_UserName>/archive-state.sqlite), opened on
// first use and opened afresh when the user name or program folder (STROVIA_HOME) changed.
ArchiveStateStore& archiveStateStore();
// The file of that store.
std::string archiveStateFile();
// Closes that store when its file is no longer the one at its path (the profiles folder or the
// file was removed or replaced while the program ran): its next use opens the file that lies there
// now, where other runs and programs find the records and meet its locks. A run does this at its
// start (startRunOnStore).
void reopenArchiveStateStoreIfReplaced();

// The program holds its single-instance lock (one instance per user and program folder), so no
// other instance has the current user's store open: a damaged store may be put aside.
void setSingleInstanceLockHeld(bool held);
// The run's first work with the store: forgets the failures noted before it, opens the store and
// forgets what an earlier, interrupted run left pending. When that finds the store damaged (SQLite
// reports it corrupt or not a database), or an earlier statement marked it damaged, and the
// program holds its single-instance lock, the store is closed, renamed with its -wal and -shm
// files under one dated name beside it ("archive-state.damaged-DATE-TIME.sqlite"), its mark
// removed, and a new, empty one made: the run then takes every file. `putAsideAs` gets the damaged
// store's new name as soon as it has it (and is left alone otherwise), also when the new store
// then fails. Any other failure (busy, full, I/O, read-only) throws as before and renames nothing.
void startRunOnStore(std::string& putAsideAs);
// What the run says, in its summary and the error log, of a store started anew.
std::string storeStartedAnewText(const std::string& aside);
// Forgets the failures of the store noted so far (a run, at its start); a store that could not be
// opened is tried again.
void forgetStoreTrouble();
// What the run's summary says when a statement or the opening of the store failed since then (the
// files' records were not read or not written): one line naming the first failure, or the damage
// found; empty when none failed.
std::string recordNotUpdatedText();

// Makes A_Strovia_Sub.GetAttributes ask the current user's store for the archive bit of regular
// files (start-up calls it once). A store that cannot be read answers "set" (the file is backed up),
// is reported to the error log (once) and is said in the run's summary (recordNotUpdatedText).
void installArchiveStateStore();

}  // namespace strovia::engine

#include "engine/archive_state_store.h"

#include "common/error_log.h"
#include "common/file_attributes.h"
#include "common/system_info.h"
#include "common/waits.h"
#include "engine/part_location.h"
#include "platform/base/error.h"
#include "platform/clock.h"
#include "profiles/profile_folder.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <system_error>
#include <vector>

namespace strovia::engine {
namespace {

constexpr long kErrDatabaseBase = 3000;
constexpr int kBatchSize = 500;
// How long a statement waits for another program's lock on the store before it fails as busy.
constexpr std::int32_t kBusyWaitSeconds = 5;

std::int64_t nanoseconds(const struct timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// SQLite found the file damaged: not a database at all, or one whose pages do not fit together.
bool damagedCode(long code) {
  const long primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// What the current run could not read from or write to the store: the first failure's reason,
// or the first damage found, which the summary names before any other failure.
struct StoreTrouble {
  std::string reason;
  bool damaged = false;
};
StoreTrouble g_trouble;

// Beside a store that SQLite found damaged: the next run's start puts the store aside.
std::string damageMark(const std::string& file) { return file + ".damaged"; }

// Marks the store damaged (the mark outlives the program). A mark that cannot be made is no loss:
// the next run finds the damage again.
void markDamaged(const std::string& file, const std::string& reason) {
  const int fd = ::open(damageMark(file).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  const std::string text = "SQLite found this record damaged (" + reason +
                           "); the program's next backup puts it aside and starts it anew.\n";
  static_cast<void>(::write(fd, text.data(), text.size()));
  ::close(fd);
}

// Every failure of the store passes here: the run's summary says that its record was not updated.
void noteStoreTrouble(const std::string& file, const std::string& reason, bool damaged) {
  if (g_trouble.reason.empty()) g_trouble.reason = reason;
  if (!damaged || g_trouble.damaged) return;
  g_trouble = {reason, true};
  markDamaged(file, reason);
}

}  // namespace

std::optional<FileIdentity> fileIdentity(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  return fileIdentity(status);
}

FileIdentity fileIdentity(const struct stat& status) {
  FileIdentity identity;
  identity.device = static_cast<std::uint64_t>(status.st_dev);
  identity.inode = static_cast<std::uint64_t>(status.st_ino);
  identity.size = static_cast<std::int64_t>(status.st_size);
  identity.modifiedNs = nanoseconds(status.st_mtim);
  identity.changedNs = nanoseconds(status.st_ctim);
  return identity;
}

// One prepared statement, finalised when it goes out of scope.
class ArchiveStateStore::Statement {
 public:
  Statement(ArchiveStateStore& store, const char* sql) : store_(store) {
    const int code = sqlite3_prepare_v2(store.db_, sql, -1, &statement_, nullptr);
    if (code != SQLITE_OK) store.fail(code);
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(int index, const std::string& text) {
    check(sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
    return *this;
  }
  Statement& bind(int index, std::int64_t number) {
    check(sqlite3_bind_int64(statement_, index, number));
    return *this;
  }
  Statement& bind(int index, std::uint64_t number) { return bind(index, static_cast<std::int64_t>(number)); }
  // True while a row is there.
  bool step() {
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    store_.fail(code);
  }
  std::int64_t column(int index) const { return sqlite3_column_int64(statement_, index); }
  std::string text(int index) const {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, index));
    return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, index))) : std::string();
  }
  // Ready to run again (a kept statement, before and after each use).
  Statement& reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    return *this;
  }

 private:
  void check(int code) const {
    if (code != SQLITE_OK) store_.fail(code);
  }
  ArchiveStateStore& store_;
  sqlite3_stmt* statement_ = nullptr;
};

ArchiveStateStore::ArchiveStateStore(const std::string& databaseFile) : file_(databaseFile) {
  // Created private before SQLite opens it: the records list the user's file names.
  const int fd = open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    const std::error_code error(errno, std::generic_category());
    throw Error(kErrDatabaseBase + SQLITE_CANTOPEN, "cannot open " + file_ + ": " + error.message());
  }
  struct stat opened {};
  if (fstat(fd, &opened) == 0) {
    device_ = opened.st_dev;
    inode_ = opened.st_ino;
  }
  close(fd);
  const int code = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (code != SQLITE_OK) {
    const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    sqlite3_close(db_);
    db_ = nullptr;
    throw Error(kErrDatabaseBase + code, "cannot open " + file_ + ": " + message);
  }
  waitForLocks(true);
  try {
    // One record per stored file: with a write-ahead log and no flush per statement a run records
    // thousands of files per second. A crash may lose the last records, which only means that
    // those files are backed up once more.
    execute("PRAGMA journal_mode=WAL");
    execute("PRAGMA synchronous=NORMAL");
    // The statement journal of a commit's INSERT ... SELECT stays in memory: SQLite
    // would otherwise make and remove a file under /var/tmp at every commit.
    execute("PRAGMA temp_store=MEMORY");
    execute(
        "CREATE TABLE IF NOT EXISTS cleared ("
        " path TEXT PRIMARY KEY NOT NULL, device INTEGER NOT NULL, inode INTEGER NOT NULL,"
        " size INTEGER NOT NULL, modified_ns INTEGER NOT NULL, changed_ns INTEGER NOT NULL)");
    execute(
        "CREATE TABLE IF NOT EXISTS pending ("
        " part_id TEXT NOT NULL, path TEXT NOT NULL, device INTEGER NOT NULL, inode INTEGER NOT NULL,"
        " size INTEGER NOT NULL, modified_ns INTEGER NOT NULL, changed_ns INTEGER NOT NULL,"
        " PRIMARY KEY (part_id, path))");
    // Where each stored file's latest copy went (the delivered part's name; empty: not known).
    execute("CREATE TABLE IF NOT EXISTS copies (path TEXT PRIMARY KEY NOT NULL, part TEXT NOT NULL)");
    // The names of this run's parts committed so far, for files split over several parts.
    execute("CREATE TABLE IF NOT EXISTS delivered_parts (part_id TEXT PRIMARY KEY NOT NULL, name TEXT NOT NULL)");
    // Whose copy each file of a "File copy" without the sub-folder structure is: the file `path`
    // and the identity of its latest copy there, found by the copy's inode.
    execute(
        "CREATE TABLE IF NOT EXISTS flat_copies (path TEXT PRIMARY KEY NOT NULL, device INTEGER NOT NULL,"
        " inode INTEGER NOT NULL, size INTEGER NOT NULL, modified_ns INTEGER NOT NULL)");
    execute("CREATE INDEX IF NOT EXISTS flat_copies_by_file ON flat_copies (inode, device)");
    addMissingColumns();
  } catch (...) {
    sqlite3_close(db_);
    db_ = nullptr;
    throw;
  }
}

bool ArchiveStateStore::stillAtItsPath() const {
  struct stat now {};
  return ::stat(file_.c_str(), &now) == 0 && now.st_dev == device_ && now.st_ino == inode_;
}

ArchiveStateStore::~ArchiveStateStore() {
  try {
    flushPending();
  } catch (...) {
    // Lost pending clears only mean that those files are taken again.
  }
  lookUp_.reset();
  insertPending_.reset();
  copyLookUp_.reset();
  flatCopyLookUp_.reset();
  insertFlatCopy_.reset();
  sqlite3_close(db_);
}

std::vector<std::string> ArchiveStateStore::missingPendingColumns() {
  std::vector<std::string> missing{"clears", "first_part_id"};
  Statement columns(*this, "PRAGMA table_info(pending)");
  while (columns.step()) std::erase(missing, columns.text(1));
  return missing;
}

void ArchiveStateStore::addMissingColumns() {
  if (missingPendingColumns().empty()) return;
  // A store of an earlier version, whose pending rows are all clears. Two programs may open it at
  // once: the test and the change are one write transaction.
  execute("BEGIN IMMEDIATE");
  try {
    for (const std::string& column : missingPendingColumns()) {
      execute(column == "clears" ? "ALTER TABLE pending ADD COLUMN clears INTEGER NOT NULL DEFAULT 1"
                                 : "ALTER TABLE pending ADD COLUMN first_part_id TEXT");
    }
    execute("COMMIT");
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

void ArchiveStateStore::flushPending() {
  endLookUpBatch();
  if (batched_ == 0) return;
  batched_ = 0;
  execute("COMMIT");
}

void ArchiveStateStore::fail(int code) {
  const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
  noteStoreTrouble(file_, file_ + ": " + message, damagedCode(code));
  // A failed statement leaves no transaction open behind the batches' counts (a busy one is not
  // rolled back by SQLite): the next write or look-up begins one of its own. The batch's pending
  // clears go with it; those files are taken again, as the run's summary says.
  if (db_ != nullptr && sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  // Another program held the store for the whole wait: the rest of the run does not wait for it
  // at every file again (its files are taken again all the same); the next run waits anew.
  if ((code & 0xff) == SQLITE_BUSY) waitForLocks(false);
  batched_ = 0;
  lookedUp_ = 0;
  throw Error(kErrDatabaseBase + code, "archive-state store: " + message);
}

void ArchiveStateStore::execute(const char* sql) {
  Statement statement(*this, sql);
  while (statement.step()) {
  }
}

bool ArchiveStateStore::archiveBitSet(const std::string& path) {
  const auto now = fileIdentity(path);
  return !now || archiveBitSet(path, *now);
}

void ArchiveStateStore::batchLookUps(bool on) {
  if (!on) endLookUpBatch();
  batchLookUps_ = on;
}

void ArchiveStateStore::joinLookUpBatch() {
  constexpr auto kLookUpBatchAge = std::chrono::milliseconds(100);
  if (!batchLookUps_ || batched_ > 0) return;  // inside a write batch its transaction serves
  const auto now = platform::clock().monotonicNow();
  // A batch sees the store as it was at its first look-up: it is kept short, so that what another
  // program wrote meanwhile is seen soon.
  if (lookedUp_ >= kBatchSize || (lookedUp_ > 0 && now - lookUpsSince_ >= kLookUpBatchAge)) endLookUpBatch();
  if (lookedUp_ == 0) {
    execute("BEGIN");
    lookUpsSince_ = now;
  }
  ++lookedUp_;
}

void ArchiveStateStore::endLookUpBatch() {
  if (lookedUp_ == 0) return;
  lookedUp_ = 0;
  if (lookUp_) lookUp_->reset();
  if (copyLookUp_) copyLookUp_->reset();
  if (flatCopyLookUp_) flatCopyLookUp_->reset();
  // Ending a read cannot lose anything: should COMMIT fail, the transaction is rolled back.
  if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool ArchiveStateStore::archiveBitSet(const std::string& path, const FileIdentity& now) {
  joinLookUpBatch();
  if (!lookUp_) {
    lookUp_ = std::make_unique<Statement>(*this, "SELECT device, inode, size, modified_ns, changed_ns FROM cleared WHERE path = ?1");
  }
  Statement& query = lookUp_->reset();
  query.bind(1, path);
  if (!query.step()) {
    query.reset();
    return true;
  }
  FileIdentity recorded;
  recorded.device = static_cast<std::uint64_t>(query.column(0));
  recorded.inode = static_cast<std::uint64_t>(query.column(1));
  recorded.size = query.column(2);
  recorded.modifiedNs = query.column(3);
  recorded.changedNs = query.column(4);
  query.reset();  // no read left open across the run's writes
  return !(recorded == now);
}

void ArchiveStateStore::recordPendingClear(const std::string& partId, const std::string& path,
                                           const FileIdentity& identity) {
  recordPendingCopy(partId, path, identity, true);
}

void ArchiveStateStore::beginWriteBatch() {
  // Writes of a run go in batches: one transaction per file would cost a write per file. A read
  // transaction open for look-ups cannot take writes safely once another program has written: it
  // ends first.
  if (batched_ == 0) {
    endLookUpBatch();
    execute("BEGIN");
  }
  ++batched_;
}

void ArchiveStateStore::recordPendingCopy(const std::string& partId, const std::string& path,
                                          const FileIdentity& identity, bool clearsBit,
                                          const std::string& firstPartId) {
  beginWriteBatch();
  if (!insertPending_) {
    insertPending_ = std::make_unique<Statement>(
        *this,
        "INSERT OR REPLACE INTO pending (part_id, path, device, inode, size, modified_ns, changed_ns, clears,"
        " first_part_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
  }
  Statement& insert = insertPending_->reset();
  insert.bind(1, partId)
      .bind(2, path)
      .bind(3, identity.device)
      .bind(4, identity.inode)
      .bind(5, identity.size)
      .bind(6, identity.modifiedNs)
      .bind(7, identity.changedNs)
      .bind(8, std::int64_t{clearsBit ? 1 : 0});
  if (!firstPartId.empty() && firstPartId != partId) insert.bind(9, firstPartId);
  insert.step();
  insert.reset();
  if (batched_ >= kBatchSize) flushPending();
}

void ArchiveStateStore::recordFlatCopy(const std::string& path, const FileIdentity& copy) {
  beginWriteBatch();
  if (!insertFlatCopy_) {
    insertFlatCopy_ = std::make_unique<Statement>(
        *this, "INSERT OR REPLACE INTO flat_copies (path, device, inode, size, modified_ns) VALUES (?1, ?2, ?3, ?4, ?5)");
  }
  Statement& insert = insertFlatCopy_->reset();
  insert.bind(1, path).bind(2, copy.device).bind(3, copy.inode).bind(4, copy.size).bind(5, copy.modifiedNs);
  insert.step();
  insert.reset();
  if (batched_ >= kBatchSize) flushPending();
}

void ArchiveStateStore::recordPendingClear(const std::string& partId, const std::string& path,
                                           const std::optional<FileIdentity>& identityWhenRead) {
  if (identityWhenRead) {
    recordPendingClear(partId, path, *identityWhenRead);
  } else if (const auto identity = fileIdentity(path)) {
    recordPendingClear(partId, path, *identity);
  }
}

int ArchiveStateStore::commitPart(const std::string& partId, const std::string& deliveredAs) {
  flushPending();
  execute("BEGIN IMMEDIATE");
  try {
    Statement name(*this, "INSERT OR REPLACE INTO delivered_parts (part_id, name) VALUES (?1, ?2)");
    name.bind(1, partId).bind(2, deliveredAs);
    name.step();
    // A file's row is updated where it stands: a replace would delete it and insert it anew at the
    // end of the table, writing two table pages and the key's index page for each file.
    Statement clear(*this,
                    "INSERT INTO cleared (path, device, inode, size, modified_ns, changed_ns)"
                    " SELECT path, device, inode, size, modified_ns, changed_ns FROM pending"
                    " WHERE part_id = ?1 AND clears <> 0"
                    " ON CONFLICT (path) DO UPDATE SET device = excluded.device, inode = excluded.inode,"
                    " size = excluded.size, modified_ns = excluded.modified_ns, changed_ns = excluded.changed_ns");
    clear.bind(1, partId);
    clear.step();
    const int count = sqlite3_changes(db_);
    // A file split over several parts has its copy from the part of its first piece on.
    Statement copy(*this,
                   "INSERT INTO copies (path, part)"
                   " SELECT path, CASE WHEN first_part_id IS NULL THEN ?2 ELSE"
                   " COALESCE((SELECT name FROM delivered_parts WHERE part_id = first_part_id), '') END"
                   " FROM pending WHERE part_id = ?1"
                   " ON CONFLICT (path) DO UPDATE SET part = excluded.part");
    copy.bind(1, partId).bind(2, deliveredAs);
    copy.step();
    Statement remove(*this, "DELETE FROM pending WHERE part_id = ?1");
    remove.bind(1, partId);
    remove.step();
    execute("COMMIT");
    return count;
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

int ArchiveStateStore::discardPart(const std::string& partId) {
  flushPending();
  Statement remove(*this, "DELETE FROM pending WHERE part_id = ?1");
  remove.bind(1, partId);
  remove.step();
  return sqlite3_changes(db_);
}

void ArchiveStateStore::waitForLocks(bool wait) {
  if (db_ == nullptr) return;
  sqlite3_busy_timeout(db_, wait ? static_cast<int>(QVZ_Time::fixedWaitLength(kBusyWaitSeconds).count()) : 0);
}

int ArchiveStateStore::discardAllPending() {
  waitForLocks(true);
  flushPending();
  execute("DELETE FROM pending");
  const int count = sqlite3_changes(db_);
  execute("DELETE FROM delivered_parts");
  return count;
}

std::optional<std::string> ArchiveStateStore::latestCopy(const std::string& path) {
  joinLookUpBatch();
  if (!copyLookUp_) copyLookUp_ = std::make_unique<Statement>(*this, "SELECT part FROM copies WHERE path = ?1");
  Statement& query = copyLookUp_->reset();
  query.bind(1, path);
  std::optional<std::string> part;
  if (query.step()) part = query.text(0);
  query.reset();
  return part;
}

std::vector<std::string> ArchiveStateStore::flatCopiesOf(const FileIdentity& copy) {
  joinLookUpBatch();
  if (!flatCopyLookUp_) {
    flatCopyLookUp_ = std::make_unique<Statement>(
        *this,
        "SELECT path FROM flat_copies WHERE inode = ?1 AND device = ?2 AND size = ?3 AND modified_ns = ?4"
        " ORDER BY path");
  }
  Statement& query = flatCopyLookUp_->reset();
  query.bind(1, copy.inode).bind(2, copy.device).bind(3, copy.size).bind(4, copy.modifiedNs);
  std::vector<std::string> files;
  while (query.step()) files.push_back(query.text(0));
  query.reset();
  return files;
}

void ArchiveStateStore::forgetRecordsOf(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  flushPending();
  execute("BEGIN IMMEDIATE");
  try {
    Statement forget(*this, "DELETE FROM cleared WHERE path = ?1");
    for (const std::string& path : paths) {
      forget.reset().bind(1, path);
      forget.step();
    }
    execute("COMMIT");
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

int ArchiveStateStore::forgetCopiesIn(const std::set<std::string>& locations) {
  if (locations.empty()) return 0;
  // The recorded parts as they are written in the store: the locations themselves (as this version
  // records them), and any other text that names one of them (PartsBeingDeleted decides). The
  // texts are gathered before the write transaction, so that testing paths does not hold other
  // runs' commits; a part committed meanwhile is recorded under its location, which is among them.
  std::set<std::string> recorded = locations;
  {
    flushPending();
    Statement parts(*this, "SELECT DISTINCT part FROM copies");
    PartsBeingDeleted deleting(locations);
    while (parts.step()) {
      const std::string part = parts.text(0);
      if (!recorded.count(part) && deleting.includes(part)) recorded.insert(part);
    }
  }
  execute("BEGIN IMMEDIATE");
  try {
    execute("CREATE TEMP TABLE IF NOT EXISTS gone_parts (part TEXT PRIMARY KEY NOT NULL)");
    execute("DELETE FROM temp.gone_parts");
    {
      Statement add(*this, "INSERT OR IGNORE INTO temp.gone_parts (part) VALUES (?1)");
      for (const std::string& part : recorded) {
        add.reset().bind(1, part);
        add.step();
      }
    }
    execute("DELETE FROM cleared WHERE path IN"
            " (SELECT path FROM copies WHERE part IN (SELECT part FROM temp.gone_parts))");
    const int count = sqlite3_changes(db_);
    execute("DELETE FROM copies WHERE part IN (SELECT part FROM temp.gone_parts)");
    execute("DELETE FROM temp.gone_parts");
    execute("COMMIT");
    return count;
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

int ArchiveStateStore::pendingCount(const std::string& partId) {
  flushPending();
  Statement count(*this, "SELECT COUNT(*) FROM pending WHERE part_id = ?1 AND clears <> 0");
  count.bind(1, partId);
  return count.step() ? static_cast<int>(count.column(0)) : 0;
}

std::string archiveStateFile() { return profiles::userProfilesFolder() + "archive-state.sqlite"; }

namespace {

// The current user's store, and the user and program folder it was opened for.
std::unique_ptr<ArchiveStateStore> g_store;
std::string g_storeOpenedFor;
bool g_singleInstanceLockHeld = false;
// Why the store could not be opened since the current run started: the rest of the run is told at
// once, instead of waiting again at every file for a lock that another program holds.
std::exception_ptr g_openFailure;
std::string g_openFailedFor;

bool damagedStore(const Error& error) { return damagedCode(error.number() - kErrDatabaseBase); }

// Whether the file's first bytes are not those of an SQLite database (an empty file is a new one).
bool notADatabase(const std::string& file) {
  static constexpr char kHeader[] = "SQLite format 3";  // 16 bytes with its NUL
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;  // SQLite says what is wrong
  char start[sizeof kHeader] = {};
  const ssize_t got = ::read(fd, start, sizeof start);
  ::close(fd);
  return got > 0 && std::memcmp(start, kHeader, static_cast<std::size_t>(got)) != 0;
}

bool nameTaken(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 || errno != ENOENT;
}

// A dated name beside `file` under which neither it nor its -wal and -shm files lie yet:
// "archive-state.sqlite" gives "archive-state.damaged-20260314-101500.sqlite" (then "-2", ...).
std::string asideName(const std::string& file) {
  const std::tm now = platform::localTime(platform::clock().wallNow());
  char date[32] = {};
  std::strftime(date, sizeof date, "%Y%m%d-%H%M%S", &now);
  const std::size_t dot = file.rfind('.');
  const std::string stem = dot == std::string::npos ? file : file.substr(0, dot);
  const std::string extension = dot == std::string::npos ? "" : file.substr(dot);
  for (int number = 1;; ++number) {
    const std::string name =
        stem + ".damaged-" + date + (number > 1 ? "-" + std::to_string(number) : "") + extension;
    if (!nameTaken(name) && !nameTaken(name + "-wal") && !nameTaken(name + "-shm")) return name;
  }
}

// Renames the damaged store and its -wal and -shm files (where there) under one dated name; the
// files keep their modes. The log and shared-memory files go first: an old log left beside a new
// store would be read into it. Throws when a file cannot be moved.
std::string putAside(const std::string& file) {
  const std::string aside = asideName(file);
  for (const char* suffix : {"-wal", "-shm", ""}) {
    const std::string from = file + suffix;
    const std::string to = aside + suffix;
    int result = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    // A file system without that flag: the name was found free just now.
    if (result != 0 && errno == EINVAL) result = ::rename(from.c_str(), to.c_str());
    if (result == 0 || errno == ENOENT) continue;
    const std::error_code error(errno, std::generic_category());
    const std::string message =
        "the damaged archive-state store " + from + " cannot be put aside as " + to + ": " + error.message();
    noteStoreTrouble(file, message, false);
    throw Error(kErrDatabaseBase + SQLITE_CANTOPEN, message);
  }
  return aside;
}

}  // namespace

ArchiveStateStore& archiveStateStore() {
  // The store's file follows from the user name and the program folder; working its path out
  // again (which may read the executable's link) for every file of a run would cost more than the
  // look-up itself.
  const char* home = std::getenv("STROVIA_HOME");
  std::string key = g_UserName;
  key += '\0';
  if (home != nullptr) key += home;
  if (!g_store || key != g_storeOpenedFor) {
    const std::string file = archiveStateFile();
    if (!g_store || g_store->file() != file) {
      g_store.reset();
      if (g_openFailure && g_openFailedFor == file) std::rethrow_exception(g_openFailure);
      try {
        profiles::ensureUserProfilesFolder();
        g_store = std::make_unique<ArchiveStateStore>(file);
      } catch (const std::exception& error) {
        noteStoreTrouble(file, error.what(), false);
        g_openFailure = std::current_exception();
        g_openFailedFor = file;
        throw;
      }
    }
    g_storeOpenedFor = key;
  }
  return *g_store;
}

void reopenArchiveStateStoreIfReplaced() {
  if (g_store && !g_store->stillAtItsPath()) g_store.reset();
}

void setSingleInstanceLockHeld(bool held) { g_singleInstanceLockHeld = held; }

void startRunOnStore(std::string& putAsideAs) {
  forgetStoreTrouble();
  reopenArchiveStateStoreIfReplaced();
  const std::string file = archiveStateFile();
  // A file that is no SQLite database at all is put aside before SQLite opens it: SQLite would
  // remove the write-ahead log beside it when it gives up. So is a store that an earlier run
  // found damaged (and that no one has removed since).
  const bool marked = nameTaken(damageMark(file));
  if (marked && !nameTaken(file)) ::unlink(damageMark(file).c_str());
  const bool damaged = g_singleInstanceLockHeld && ((marked && nameTaken(file)) ||
                                                    ((!g_store || g_store->file() != file) && notADatabase(file)));
  if (!damaged) {
    try {
      archiveStateStore().discardAllPending();
      return;
    } catch (const Error& error) {
      if (!damagedStore(error) || !g_singleInstanceLockHeld) throw;
    }
  }
  // Closed before its files move; a store that failed to open is closed already.
  g_store.reset();
  putAsideAs = putAside(file);
  ::unlink(damageMark(file).c_str());
  // What the damaged store gave is said as the store started anew.
  forgetStoreTrouble();
  archiveStateStore().discardAllPending();
}

void forgetStoreTrouble() {
  g_trouble = {};
  g_openFailure = nullptr;
}

std::string recordNotUpdatedText() {
  if (g_trouble.reason.empty()) return "";
  return "the record of backed-up files could not be updated: the next run takes these files again (" +
         g_trouble.reason +
         (g_trouble.damaged ? "; the next run puts the damaged record aside and starts it anew)" : ")");
}

std::string storeStartedAnewText(const std::string& aside) {
  return "The record of backed-up files " + archiveStateFile() +
         " was damaged and was started anew: this run backs up every file once more. The damaged record was put "
         "aside as " + aside;
}

void installArchiveStateStore() {
  setArchiveBitSource([](const std::string& path, const struct stat& status) {
    try {
      return archiveStateStore().archiveBitSet(path, fileIdentity(status));
    } catch (...) {
      // Once per program run: a broken store would otherwise add a line for every file.
      static bool reported = false;
      if (!reported) reportCurrentException("archiveBitSet of Modul A_Strovia_Sub", 0);
      reported = true;
      return true;
    }
  });
}

}  // namespace strovia::engine

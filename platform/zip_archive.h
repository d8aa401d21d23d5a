#pragma once
// The ZIP archive component: one object holds at most one open archive, which it creates, opens,
// lists, extracts from and adds files to. Our own streaming reader and writer on zlib rather than
// a ZIP library, because the backup run needs what general libraries do not give together: each
// member's sizes right after it is added, a part that grows on disk as files go in (the run
// measures it), an existing part continued in place (new members go after the last member's data
// and only the central directory is rewritten at Close) and a member replaced by name.
//
// Archives written are plain ZIP (no ZIP64): a file, an offset or a member count that would need
// ZIP64 is refused with Zip64Required, and the add leaves the archive as it was. ZIP64 archives
// written by other programs are read and extracted but not changed.
//
// Every failure is raised as ZipError (a strovia::Error) with a number from ZipErrc and a text that
// names the archive or file and the fault. The object stays usable after any error.
//
// DoEvents() runs between data blocks of an add or an extraction. A call that reaches the same
// archive object from inside that pump (another Add, Close, Open...) is refused with ArchiveBusy.
// After each such pump an add asks the archive's stop test (setStopTest): when it says so, the add
// ends with platform::WorkStopped (not a ZipError: nothing failed), the archive left as it was.

#include "platform/base/error.h"
#include "platform/base/work_stop.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace strovia::platform {

// Error numbers of the component. Callers log them; none depends on a particular number except
// that every failure of Open on a file that is no usable archive comes as an error (the backup run
// then creates the part anew).
enum class ZipErrc : long {
  NoArchiveOpen = 31001,          // a member call with no archive open, or a member of a closed one
  ArchiveBusy = 31002,            // called again from inside the event pump of a running call
  CannotCreateArchive = 31003,    // the archive file cannot be created
  CannotOpenArchive = 31004,      // the archive file cannot be opened (missing, no access)
  NotAnArchive = 31005,           // no end-of-central-directory record: not a ZIP file
  BadEndRecord = 31006,           // the end record (or its ZIP64 form) holds an impossible value
  BadCentralDirectory = 31007,    // a central directory entry is cut short or holds a bad field
  BadLocalHeader = 31008,         // a member's local header is missing or disagrees with the directory
  ArchiveReadError = 31009,       // reading the archive failed or ended early
  ArchiveWriteError = 31010,      // writing the archive failed (disk full, I/O error)
  ArchiveReadOnly = 31011,        // a change to an archive opened without write access
  Zip64Required = 31012,          // the change would need ZIP64 (sizes, offsets, member count)
  Zip64NotWritable = 31013,       // a change to an archive that uses ZIP64 records
  IndexOutOfRange = 31014,        // Files.Item with an index outside 0 .. Count - 1
  BadIndex = 31015,               // Files.Item with a text that is no whole number
  BadLevel = 31016,               // a compression level outside 0 .. 9
  SourceNotFound = 31017,         // the file to add does not exist
  SourceNotRegular = 31018,       // the file to add is a folder, device, FIFO or socket
  SourceReadError = 31019,        // the file to add cannot be opened or read
  SourceChanged = 31020,          // the file to add was written to or cut short while it was read
  SourceIsArchive = 31021,        // the file to add is the open archive itself
  BadMemberName = 31022,          // a file path that gives no member name, or a name too long
  CommentTooLong = 31023,         // a comment longer than 65535 bytes
  UnsafeMemberName = 31024,       // extraction refused: absolute name, "..", NUL, empty part
  SymlinkInPath = 31025,          // extraction refused: the target path passes a symbolic link
  UnsupportedMember = 31026,      // encrypted member, unknown method, spanned archive
  CorruptData = 31027,            // compressed data that does not inflate, or ends early
  SizeMismatch = 31028,           // data that runs past (or falls short of) its declared size
  CrcMismatch = 31029,            // extracted data whose CRC-32 differs from the stored one
  ExtractTargetError = 31030,     // the target folder or file cannot be created or written
};

class ZipError : public strovia::Error {
 public:
  ZipError(ZipErrc code, const std::string& text) : Error(static_cast<long>(code), text), code_(code) {}
  ZipErrc code() const noexcept { return code_; }

 private:
  ZipErrc code_;
};

namespace zip {
struct Session;
struct Entry;
class MemberWriter;
class CompressionWorkers;
class CompressedAhead;
}  // namespace zip

// One member as Files.Item found it: its stored values are a snapshot taken then; Extract works
// while the archive it came from stays open (after Close it raises NoArchiveOpen).
// Our own: when an extracted file is flushed to the disk. EachFile flushes every file before it
// takes its name. ReplacedFilesOnly flushes a file only when it replaces one that exists; a new
// file takes its name unflushed (never over a file that appeared meanwhile), and the caller makes
// it durable afterwards, once for many files (fileio::FileSystemFlush).
enum class ExtractFlush { EachFile, ReplacedFilesOnly };

// Our own: what an extraction does where the member's name is taken (a file, folder or link of
// that name is there). Replace puts the extracted file in its place (a folder stays and the
// extraction fails). Keep leaves it as it is: the extracted file takes its name only while the
// name is free, at the very moment it takes it, so that a file that appears meanwhile is kept too.
enum class ExistingFile { Replace, Keep };

// Our own: how an extraction ended: the member is in place, or (ExistingFile::Keep) its name was
// taken and what is there was left as it is.
enum class Extracted { InPlace, ExistingKept };

class ZipMember {
 public:
  // The stored path: the file's absolute path without the leading "/", "/" between folders.
  const std::string& Name() const;
  // The stored date and time (local time, two-second steps) as a wall-clock instant.
  std::chrono::system_clock::time_point ModificationDate() const;
  std::uint64_t UncompressedSize() const;
  std::uint64_t CompressedSize() const;
  // Writes the member below `folder` under its stored path, creating missing folders and
  // replacing an existing file unless `existing` keeps it. The data goes to a file in the target
  // folder that has no name while it is written (where the file system allows; else a hidden
  // temporary name), so that an extraction that is killed leaves nothing behind; it is named and
  // renamed into place only after its size and CRC-32 were verified. Names that are absolute, hold "..", "." or NUL, or
  // lead through a symbolic link are refused. A member whose name ends in "/" is a folder and is
  // created as one. The file gets the stored date and, for members
  // stored on Unix, the stored permission bits (rwx only). `flush` says when the file is flushed
  // to the disk (see ExtractFlush), `existing` what happens where the name is taken.
  Extracted Extract(const std::string& folder, ExtractFlush flush = ExtractFlush::EachFile,
                    ExistingFile existing = ExistingFile::Replace) const;

  ZipMember(const ZipMember&);
  ZipMember& operator=(const ZipMember&);
  ~ZipMember();

 private:
  friend class ZipFiles;
  ZipMember(std::weak_ptr<zip::Session> session, const zip::Entry& entry);
  std::weak_ptr<zip::Session> session_;
  std::unique_ptr<zip::Entry> entry_;
};

class ZipArchive;

// Our own: a byte range of a file, for ZipFiles::AddRangeAs.
struct ZipFileRange {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  // Sees every byte of the range once, in order, as the add reads it (may be empty).
  std::function<void(const unsigned char* data, std::size_t size)> onData;
};

// Our own: the file a caller found at a path, as stat() gave it (links followed): its device and
// inode number, for an add that may take the data compressed ahead (ZipFiles::CompressAhead).
struct ZipFileFound {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};

// The members of the open archive (ZipArchive::Files).
class ZipFiles {
 public:
  // Number of members; 0 when no archive is open.
  long Count() const;
  // The member at `index`, 0 .. Count - 1.
  ZipMember Item(long index) const;
  // The same with the index as decimal text (blanks around it allowed), as a grid cell gives it.
  ZipMember Item(std::string_view index) const;
  // Adds the file at `path` (read in fixed-size blocks, never whole) as the last member, index
  // Count - 1, whose sizes can be read at once. `level` 0 stores, 1 to 9 deflate. `flag` True
  // names the member by the file's absolute path without the leading "/"; False by the file name
  // alone (the backup run always passes True). `replace` True drops every earlier member of the same
  // name from the directory (Count stays), False keeps them beside the new one. A file written to
  // while it is read (its size, modification time, or status-change time while its number of names
  // stays, differ at the end of the read from its open) is cut off again and read once more from a
  // new open; written to again, it raises SourceChanged. A file replaced by a rename or deleted
  // while it is read is stored as it was opened. On any failure (unreadable or changing source,
  // disk full...) the archive is left exactly as it was. Our own: `found`, the file the caller
  // found at `path` (see CompressAhead).
  void AddFileByName(const std::string& path, long level, bool flag, bool replace,
                     const std::optional<ZipFileFound>& found = std::nullopt);
  // Our own: adds the file at `path` as AddFileByName does, but under the stored name `memberName`
  // (a relative path with "/" between folders, as AddFileByName would make for another file). The
  // backup run stores the pieces of a split file this way under the path of the file they came
  // from. A name that is empty, absolute, ends in "/", holds NUL or an empty, "." or ".." part, or
  // is longer than 65535 bytes raises BadMemberName.
  void AddFileAs(const std::string& path, const std::string& memberName, long level, bool replace,
                 const std::optional<ZipFileFound>& found = std::nullopt);
  // Our own: adds the bytes `range` of the file at `path` under `memberName`, as AddFileAs would
  // add a file that holds just those bytes and was written at this moment: the member's time is
  // now, its mode that of a new file (read and write as the umask allows). The backup run stores
  // the pieces of a file too large for a part this way, straight from the file. A file that ends
  // before the range does, or that is written to while the range is read, raises SourceChanged
  // at once (no second read: the caller knows whether its pieces still make one version of the
  // file); otherwise as AddFileAs.
  void AddRangeAs(const std::string& path, const ZipFileRange& range, const std::string& memberName, long level,
                  bool replace);
  // Our own: the files that AddFileByName is about to be called with, in that order, at `level`.
  // With more than one worker thread, the workers read and compress them ahead into memory (a
  // bounded amount) and keep the files open for the add. An add takes the prepared data (and the
  // open file) only when the open file was neither written to nor deleted, renamed or replaced by
  // a rename since it was read, and it is the file the caller found at the path (`found`), which
  // the caller may have read before the workers opened it or after; an add that is told no such
  // file asks the path whether it still names the file read. Otherwise the add opens and reads the
  // file itself. The members, their order and every failure an add reports stay the same. Adds to
  // the files named before; kept across Close, Create and Open.
  void CompressAhead(const std::vector<std::string>& paths, long level);
  // Our own: how many of the files named to CompressAhead and not yet added can wait prepared at
  // once, each with its file open: a quarter of the process's open-file limit, at most 1024. The
  // data of a file prepared beyond it is dropped, and its add compresses it again.
  static std::size_t MostFilesPreparedAhead();
  // Our own: forgets the files named to CompressAhead and what was prepared of them.
  void DiscardCompressedAhead();
  // Our own, for tests: how many files CompressAhead was given since the archive object was made;
  // a file named again after its add counts again.
  std::size_t NamedAheadCount() const;
  // Our own, for tests: waits until the workers have compressed `count` of the files named to
  // CompressAhead (true), at most a minute (false).
  bool WaitUntilCompressedAhead(std::size_t count) const;

  ZipFiles(const ZipFiles&) = delete;
  ZipFiles& operator=(const ZipFiles&) = delete;

 private:
  friend class ZipArchive;
  explicit ZipFiles(ZipArchive& owner) : owner_(owner) {}
  void addMember(const std::string& path, const std::string& name, long level, bool replace,
                 const ZipFileRange* range = nullptr, const std::optional<ZipFileFound>& found = std::nullopt);
  ZipArchive& owner_;
};

class ZipArchive {
 public:
  // Compresses with as many threads as the machine has processors (one: on the calling thread
  // alone).
  ZipArchive();
  // Our own: with `workers` threads; 1 compresses on the calling thread alone.
  explicit ZipArchive(unsigned workers);
  // Closes an open archive; a failure to finish it is ignored here (call Close to see it).
  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  // Closes what is open, then makes a new empty archive at `path` (an existing file there is
  // replaced) and keeps it open for adding.
  void Create(const std::string& path);
  // Closes what is open, then opens the existing archive at `path` for listing, extraction and
  // adding (read only when the file cannot be written). A file that is no archive raises.
  void Open(const std::string& path);
  // Our own: closes the archive as it is, without finishing it (no central directory written,
  // nothing flushed to the disk), for a part that is deleted next. Harmless when nothing is open.
  void Abandon();
  // Our own: whether Close flushes the archive to the disk (the default), for this and every later
  // archive of the object. An archive that is only ever copied elsewhere before it is kept (the
  // backup run's part in its temporary folder) needs no flush: the copy is flushed, and the disk is
  // spared a file that is deleted soon.
  void setFlushToDisk(bool flush);
  // Our own: the test that adds ask between their blocks (see above); empty: adds are never
  // stopped.
  void setStopTest(StopTest stop) { stopTest_ = std::move(stop); }
  // Writes the central directory when members or the comment changed, flushes the file to disk
  // and closes it. Harmless when nothing is open. The archive is closed afterwards also when
  // finishing it failed (the error is raised).
  void Close();

  // The archive comment: read, or set (stored at Close).
  std::string Comment() const;
  void Comment(const std::string& text);

  ZipFiles Files{*this};

  // Our own helpers: whether an archive is open, and its path.
  bool isOpen() const;
  std::string path() const;
  // The bytes the open archive takes on disk once it is closed: the member data, the central
  // directory, the end record and the comment (0 when nothing is open). The backup run keeps its
  // parts below their maximum size with it.
  std::uint64_t finishedSize() const;
  // Our own: why the archive compresses with fewer threads than it was made for (the operating
  // system would not start them), once; empty afterwards and when every thread runs.
  std::string TakeWorkerShortage();

 private:
  friend class ZipFiles;
  std::shared_ptr<zip::Session> session() const;  // the open session, or raises NoArchiveOpen
  std::shared_ptr<zip::CompressionWorkers> workers();  // nothing with one worker

  std::shared_ptr<zip::Session> session_;
  unsigned workerCount_ = 1;
  // Started with the first add or CompressAhead; joined when the object goes.
  std::shared_ptr<zip::CompressionWorkers> workers_;
  std::shared_ptr<zip::CompressedAhead> ahead_;
  std::shared_ptr<zip::MemberWriter> writer_;  // compression state, reused from add to add
  std::string workerShortage_;
  StopTest stopTest_;
  bool flushToDisk_ = true;
};

}  // namespace strovia::platform

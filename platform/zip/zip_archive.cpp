#include "platform/zip_archive.h"

#include "platform/test_pause.h"
#include "platform/zip/central_directory.h"
#include "platform/zip/compressed_ahead.h"
#include "platform/zip/compression_workers.h"
#include "platform/zip/dos_time.h"
#include "platform/zip/member_extractor.h"
#include "platform/zip/member_name.h"
#include "platform/zip/member_writer.h"
#include "platform/zip/session.h"
#include "platform/zip/source_file.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>

namespace strovia::platform {

using zip::BusyGuard;
using zip::Entry;
using zip::Session;

// ---- ZipMember ----

ZipMember::ZipMember(std::weak_ptr<Session> session, const Entry& entry)
    : session_(std::move(session)), entry_(std::make_unique<Entry>(entry)) {}
ZipMember::ZipMember(const ZipMember& other) : session_(other.session_), entry_(std::make_unique<Entry>(*other.entry_)) {}
ZipMember& ZipMember::operator=(const ZipMember& other) {
  if (this != &other) {
    session_ = other.session_;
    entry_ = std::make_unique<Entry>(*other.entry_);
  }
  return *this;
}
ZipMember::~ZipMember() = default;

const std::string& ZipMember::Name() const { return entry_->name; }
std::chrono::system_clock::time_point ZipMember::ModificationDate() const {
  return zip::fromDosDateTime({entry_->dosDate, entry_->dosTime});
}
std::uint64_t ZipMember::UncompressedSize() const { return entry_->uncompressedSize; }
std::uint64_t ZipMember::CompressedSize() const { return entry_->compressedSize; }

Extracted ZipMember::Extract(const std::string& folder, ExtractFlush flush, ExistingFile existing) const {
  std::shared_ptr<Session> session = session_.lock();
  if (!session || !session->file) {
    throw ZipError(ZipErrc::NoArchiveOpen, "The archive of the member " + entry_->name + " is no longer open");
  }
  BusyGuard busy(*session);
  return zip::extractMember(*session->file, *entry_, session->dataEnd, folder, flush == ExtractFlush::EachFile,
                            existing == ExistingFile::Keep)
             ? Extracted::InPlace
             : Extracted::ExistingKept;
}

// ---- ZipFiles ----

long ZipFiles::Count() const {
  return owner_.session_ ? static_cast<long>(owner_.session_->entries.size()) : 0;
}

ZipMember ZipFiles::Item(long index) const {
  std::shared_ptr<Session> session = owner_.session();
  if (index < 0 || static_cast<std::size_t>(index) >= session->entries.size()) {
    throw ZipError(ZipErrc::IndexOutOfRange, "No member with the index " + std::to_string(index) + " (the archive has " +
                                                 std::to_string(session->entries.size()) + " members)");
  }
  return ZipMember(session, session->entries[static_cast<std::size_t>(index)]);
}

ZipMember ZipFiles::Item(std::string_view index) const {
  std::string_view text = index;
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    throw ZipError(ZipErrc::BadIndex, "The member index is not a whole number: \"" + std::string(index) + "\"");
  }
  return Item(value);
}

void ZipFiles::AddFileByName(const std::string& path, long level, bool flag, bool replace,
                             const std::optional<ZipFileFound>& found) {
  owner_.session();  // no archive open: NoArchiveOpen before the path is looked at
  addMember(path, zip::memberNameForPath(path, flag), level, replace, nullptr, found);
}

namespace {

// A member name given by the caller, as extraction will test it; raises BadMemberName.
const std::string& usableMemberName(const std::string& memberName) {
  bool usable = !memberName.empty() && memberName.back() != '/' && memberName.size() <= zip::kMaxCommentSize;
  try {
    if (usable) zip::splitMemberName(memberName);
  } catch (const ZipError&) {
    usable = false;
  }
  if (!usable) throw ZipError(ZipErrc::BadMemberName, "Not a member name for a file: \"" + memberName + "\"");
  return memberName;
}

}  // namespace

void ZipFiles::AddFileAs(const std::string& path, const std::string& memberName, long level, bool replace,
                         const std::optional<ZipFileFound>& found) {
  owner_.session();
  addMember(path, usableMemberName(memberName), level, replace, nullptr, found);
}

void ZipFiles::AddRangeAs(const std::string& path, const ZipFileRange& range, const std::string& memberName, long level,
                          bool replace) {
  owner_.session();
  addMember(path, usableMemberName(memberName), level, replace, &range);
}

namespace {

// One add of a file (or of a range of it) to the open archive, as ZipFiles::addMember asks for it.
struct MemberAdd {
  Session& session;
  zip::MemberWriter& writer;
  const StopTest& stop;
  const std::string& path;
  const std::string& name;
  int level;
  bool replace;
  const ZipFileRange* range;

  // Opens the file (or takes the worker's open file with its prepared data) and writes the member;
  // `read` counts the add's reads of the file. On failure the archive is as it was before.
  void write(std::optional<zip::PreparedMember>& prepared, int read) const {
    std::shared_ptr<zip::SourceFile> opened = prepared ? std::move(prepared->source) : nullptr;
    if (opened) {
      opened->handOverToAdd();
    } else if (range) {
      opened = std::make_shared<zip::SourceFile>(path, range->offset, range->length);
      opened->watchReads(range->onData);
    } else {
      opened = std::make_shared<zip::SourceFile>(path);
    }
    zip::SourceFile& source = *opened;
    zip::ArchiveFile& file = *session.file;
    if (source.device() == file.device() && source.inode() == file.inode()) {
      throw ZipError(ZipErrc::SourceIsArchive, "The archive cannot be added to itself: " + path);
    }
    if (source.size() > zip::kMax32) {
      throw ZipError(ZipErrc::Zip64Required, "The file is too large for a plain ZIP archive (" +
                                                 std::to_string(source.size()) + " bytes; it would need ZIP64): " + path);
    }

    // What the directory will be after the add decides how far the member may reach.
    std::size_t replaced = 0;
    std::uint64_t replacedBytes = 0;
    if (replace && session.mayHold(name)) {
      for (const Entry& entry : session.entries) {
        if (entry.name == name) ++replaced, replacedBytes += entry.centralRecordSize();
      }
    }
    if (session.entries.size() - replaced + 1 > zip::kMaxMembers) {
      throw ZipError(ZipErrc::Zip64Required, "The archive holds " + std::to_string(session.entries.size()) +
                                                 " members; more would need ZIP64: " + file.path());
    }
    std::uint64_t tail = session.directoryBytes - replacedBytes + zip::kCentralHeaderSize + name.size() +
                         zip::kEndRecordSize + session.comment.size();
    std::uint64_t start = session.dataEnd;
    if (tail > zip::kMax32 || start + zip::kLocalHeaderSize + name.size() > zip::kMax32 - tail) {
      throw ZipError(ZipErrc::Zip64Required, "The archive would grow past 4 GiB and need ZIP64: " + file.path());
    }
    // From here the add reads the open file itself, each time it reads it: a test may change it first.
    if (!prepared) testPausePointWhenArmed(read == 1 ? "read" : "read again");

    bool hadDirectory = session.directoryOnDisk;
    try {
      session.directoryOnDisk = false;
      Entry entry =
          writer.write(file, start, source, name, level, zip::kMax32 - tail, prepared ? &*prepared : nullptr, stop);
      session.dataEnd = start + zip::kLocalHeaderSize + name.size() + entry.compressedSize;
      session.changed = true;
      if (replace) session.removeNamed(name);
      session.append(std::move(entry));
    } catch (...) {
      // Back to the archive as it was: cut off the partial member and, when the file ended with
      // its directory before, write that directory again.
      try {
        file.truncate(start);
        if (hadDirectory) {
          std::uint64_t at = start;
          zip::writeDirectory(session.entries, session.comment, start, [&](const char* data, std::size_t size) {
            file.writeAll(at, data, size);
            at += size;
          });
          session.directoryOnDisk = true;
          session.changed = false;
        }
      } catch (...) {
        // Close writes the directory again.
      }
      throw;
    }
  }
};

}  // namespace

void ZipFiles::addMember(const std::string& path, const std::string& name, long level, bool replace,
                         const ZipFileRange* range, const std::optional<ZipFileFound>& found) {
  std::shared_ptr<Session> session = owner_.session();
  // The compressor and its buffers come with the first add, so listing and extracting need none.
  if (!owner_.writer_) owner_.writer_ = std::make_shared<zip::MemberWriter>(owner_.workers());
  std::shared_ptr<zip::MemberWriter> writer = owner_.writer_;
  std::shared_ptr<zip::CompressedAhead> ahead = owner_.ahead_;
  BusyGuard busy(*session);
  session->requireWritable();
  if (level < 0 || level > 9) {
    throw ZipError(ZipErrc::BadLevel, "The compression level " + std::to_string(level) + " is not between 0 and 9");
  }
  // Data a worker compressed ahead, when the file is still what it read and the file found at the
  // path: the add goes on with the worker's open file. Otherwise the add opens the file itself. A
  // range is always read here.
  std::optional<zip::PreparedMember> prepared;
  if (ahead && !range) prepared = ahead->take(path, static_cast<int>(level), found);
  const MemberAdd add{*session, *writer, owner_.stopTest_, path, name, static_cast<int>(level), replace, range};
  // A whole file written to while the add read it is read once more, from a new open, and stored
  // when it stayed as it was this time. A range (a piece of a split file) is not: all the pieces
  // must come from one version of the file, which only the caller can tell.
  for (int read = 1;; ++read) {
    try {
      add.write(prepared, read);
      return;
    } catch (const ZipError& error) {
      if (error.code() != ZipErrc::SourceChanged || range) throw;
      if (read > 1) {
        throw ZipError(ZipErrc::SourceChanged,
                       "The file changed while it was read, and again when it was read once more: " + path);
      }
    }
    prepared.reset();
  }
}

void ZipFiles::CompressAhead(const std::vector<std::string>& paths, long level) {
  if (owner_.workerCount_ < 2 || level < 1 || level > 9) {
    DiscardCompressedAhead();
    return;
  }
  const auto workers = owner_.workers();
  if (!workers) {  // no thread could be started
    DiscardCompressedAhead();
    return;
  }
  if (!owner_.ahead_) owner_.ahead_ = std::make_shared<zip::CompressedAhead>(*workers);
  owner_.ahead_->add(paths, static_cast<int>(level));
}

std::size_t ZipFiles::MostFilesPreparedAhead() { return zip::CompressedAhead::mostHeldOpen(); }

void ZipFiles::DiscardCompressedAhead() {
  if (owner_.ahead_) owner_.ahead_->discard();
}

std::size_t ZipFiles::NamedAheadCount() const { return owner_.ahead_ ? owner_.ahead_->namedCount() : 0; }

bool ZipFiles::WaitUntilCompressedAhead(std::size_t count) const {
  return owner_.ahead_ && owner_.ahead_->waitUntilPrepared(count, std::chrono::minutes(1));
}

// ---- ZipArchive ----

ZipArchive::ZipArchive() : ZipArchive(zip::defaultWorkerCount()) {}

ZipArchive::ZipArchive(unsigned workers) : workerCount_(std::max(1u, workers)) {}

std::shared_ptr<zip::CompressionWorkers> ZipArchive::workers() {
  if (workerCount_ < 2) return nullptr;
  if (!workers_) {
    workers_ = std::make_shared<zip::CompressionWorkers>(workerCount_);
    workerShortage_ = workers_->startFailure();
    if (workers_->count() < 2) {
      // Not one thread to hand work to: everything is compressed on the calling thread.
      workers_.reset();
      workerCount_ = 1;
    }
  }
  return workers_;
}

std::string ZipArchive::TakeWorkerShortage() { return std::exchange(workerShortage_, std::string()); }

ZipArchive::~ZipArchive() {
  if (session_ && session_->busy) {
    // A call still runs below us in the event pump; it holds the session and finishes it.
    session_.reset();
    return;
  }
  try {
    Close();
  } catch (...) {
    // Dropping the object cannot report; callers that care call Close.
  }
}

std::shared_ptr<Session> ZipArchive::session() const {
  if (!session_) throw ZipError(ZipErrc::NoArchiveOpen, "No archive is open");
  return session_;
}

bool ZipArchive::isOpen() const { return session_ != nullptr; }
std::string ZipArchive::path() const { return session_ ? session_->file->path() : std::string(); }

std::uint64_t ZipArchive::finishedSize() const {
  if (!session_) return 0;
  return session_->dataEnd + session_->directoryBytes + zip::kEndRecordSize + session_->comment.size();
}

void ZipArchive::Create(const std::string& path) {
  Close();
  auto file = std::make_unique<zip::ArchiveFile>(path, zip::ArchiveFile::Mode::CreateNew);
  file->setFlushing(flushToDisk_);
  std::string empty = zip::writeDirectory({}, std::string(), 0);
  file->writeAll(0, empty.data(), empty.size());
  session_ = std::make_shared<Session>(std::move(file));
}

void ZipArchive::Open(const std::string& path) {
  Close();
  auto file = std::make_unique<zip::ArchiveFile>(path, zip::ArchiveFile::Mode::OpenExisting);
  file->setFlushing(flushToDisk_);
  zip::Directory directory = zip::readDirectory(*file);
  auto session = std::make_shared<Session>(std::move(file));
  session->adopt(std::move(directory.entries));
  session->comment = std::move(directory.comment);
  session->dataEnd = directory.centralOffset;
  session->zip64 = directory.zip64;
  session_ = std::move(session);
}

void ZipArchive::Close() {
  if (!session_) return;
  std::shared_ptr<Session> session = session_;
  BusyGuard busy(*session);
  session_.reset();
  try {
    session->finish();
    session->file->close();
  } catch (...) {
    session->file.reset();  // closed as it is; nothing more is tried when the session goes
    throw;
  }
}

void ZipArchive::setFlushToDisk(bool flush) {
  flushToDisk_ = flush;
  if (session_ && session_->file) session_->file->setFlushing(flush);
}

void ZipArchive::Abandon() {
  if (!session_ || session_->busy) return;
  std::shared_ptr<Session> session = std::move(session_);
  session->file.reset();  // the session then finishes nothing when it goes
}

std::string ZipArchive::Comment() const { return session_ ? session_->comment : std::string(); }

void ZipArchive::Comment(const std::string& text) {
  std::shared_ptr<Session> session = this->session();
  BusyGuard busy(*session);
  session->requireWritable();
  if (text.size() > zip::kMaxCommentSize) {
    throw ZipError(ZipErrc::CommentTooLong,
                   "The archive comment is " + std::to_string(text.size()) + " bytes long; at most 65535 fit");
  }
  if (session->dataEnd + session->directoryBytes + zip::kEndRecordSize + text.size() > zip::kMax32) {
    throw ZipError(ZipErrc::Zip64Required, "The archive would grow past 4 GiB and need ZIP64: " + session->file->path());
  }
  if (text == session->comment) return;
  session->comment = text;
  session->changed = true;
}

}  // namespace strovia::platform

#include "platform/zip/member_writer.h"

#include "platform/event_pump.h"
#include "platform/test_pause.h"
#include "platform/zip/dos_time.h"
#include "platform/zip/member_name.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <sys/stat.h>

namespace strovia::platform::zip {
namespace {

// Large blocks keep system calls and pump checks rare; both buffers live as long as the object.
constexpr std::size_t kInputBlock = 1 << 20;
constexpr std::size_t kOutputBlock = 1 << 20;

// Data that deflate cannot shrink (photos, archives, encrypted files) is the slowest to compress
// for nothing. A full block whose output is at least kIncompressible of its input switches the
// member to stored deflate blocks; while storing, the start of each block is test-compressed at
// level 1, and data that compresses again returns to the asked level. Small files (one block)
// are never switched.
constexpr double kIncompressible = 0.97;
constexpr double kCompressibleAgain = 0.90;
constexpr std::size_t kProbeSample = 64 * 1024;

// Pieces of a large member for the workers: small enough to spread a file of a few hundred KiB
// over several threads, large enough that the 5-byte piece ends and the restart of the
// compressor cost little; each piece sees the 32 KiB before it.
constexpr std::size_t kPieceSize = 128 * 1024;
constexpr std::size_t kWindow = 32 * 1024;

// Tells the add that a worker finished a piece.
struct PieceSignal {
  std::mutex mutex;
  std::condition_variable finished;
};

[[noreturn]] void throwShorter(const SourceFile& source, std::uint64_t total) {
  throw ZipError(ZipErrc::SourceChanged, "The file became shorter while it was read (" + std::to_string(total) +
                                             " of " + std::to_string(source.size()) + " bytes): " + source.path());
}

// After the first block of a file that has more: tests that run the program change the file here,
// in the middle of its read.
void pauseAfterFirstBlock(std::uint64_t readBefore, std::uint64_t readNow, const SourceFile& source) {
  if (readBefore == 0 && readNow < source.size()) testPausePointWhenArmed("first block read");
}

}  // namespace

MemberWriter::MemberWriter(std::shared_ptr<CompressionWorkers> workers)
    // Left uninitialised: every byte is written before it is read, and zeroing two megabytes would
    // cost a run that adds a few small files more than their compression.
    : input_(std::make_unique_for_overwrite<unsigned char[]>(kInputBlock)),
      output_(std::make_unique_for_overwrite<unsigned char[]>(kOutputBlock)),
      workers_(std::move(workers)) {}

MemberWriter::~MemberWriter() {
  if (streamReady_) deflateEnd(&stream_);
}

void MemberWriter::prepareDeflate(int level) {
  if (!streamReady_) {
    // Raw deflate (negative window bits): ZIP has its own headers and CRC.
    if (deflateInit2(&stream_, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      throw ZipError(ZipErrc::ArchiveWriteError, "Cannot start the compressor (out of memory)");
    }
    streamReady_ = true;
    streamLevel_ = level;
    return;
  }
  deflateReset(&stream_);
  if (level != streamLevel_) {
    // Right after a reset nothing is pending, so the new level applies from the first byte.
    if (deflateParams(&stream_, level, Z_DEFAULT_STRATEGY) != Z_OK) {
      throw ZipError(ZipErrc::ArchiveWriteError, "Cannot set the compression level " + std::to_string(level));
    }
    streamLevel_ = level;
  }
}

void MemberWriter::changeLevel(int level) {
  for (;;) {
    stream_.next_out = output_.get() + outputUsed_;
    stream_.avail_out = static_cast<uInt>(kOutputBlock - outputUsed_);
    int result = deflateParams(&stream_, level, Z_DEFAULT_STRATEGY);
    outputUsed_ = kOutputBlock - stream_.avail_out;
    if (result == Z_OK) break;
    // The pending block did not fit the output buffer: write the buffer out and go on.
    if (result != Z_BUF_ERROR || outputUsed_ == 0) {
      throw ZipError(ZipErrc::ArchiveWriteError, "Cannot change the compression level to " + std::to_string(level));
    }
    flushOutput();
  }
  streamLevel_ = level;
}

void MemberWriter::flushOutput() {
  if (outputUsed_ == 0) return;
  if (writeOffset_ + outputUsed_ > limit_) {
    throw ZipError(ZipErrc::Zip64Required, "The archive would grow past 4 GiB and need ZIP64 records");
  }
  archive_->writeAll(writeOffset_, output_.get(), outputUsed_);
  writeOffset_ += outputUsed_;
  outputUsed_ = 0;
  headerInBuffer_ = false;
}

void MemberWriter::emit(const unsigned char* data, std::size_t length) {
  while (length > 0) {
    std::size_t room = kOutputBlock - outputUsed_;
    std::size_t part = std::min(room, length);
    std::memcpy(output_.get() + outputUsed_, data, part);
    outputUsed_ += part;
    data += part;
    length -= part;
    if (outputUsed_ == kOutputBlock) flushOutput();
  }
}

void MemberWriter::pumpAndAskStop(const SourceFile& source) {
  DoEvents();
  if (stop_) endIfStopped(*stop_, "The add of " + source.path());
}

std::shared_ptr<DeflatePiece> MemberWriter::sparePiece() {
  if (spares_.empty()) return std::make_shared<DeflatePiece>();
  std::shared_ptr<DeflatePiece> piece = std::move(spares_.back());
  spares_.pop_back();
  return piece;
}

std::uint32_t MemberWriter::writeInPieces(SourceFile& source, int level) {
  // The signal and every piece in flight are shared with the workers' jobs, so an add that fails
  // half-way leaves nothing a worker still writes to.
  auto signal = std::make_shared<PieceSignal>();
  const std::size_t mostWaiting = 2 * std::max(1u, workers_->count());
  std::deque<std::shared_ptr<DeflatePiece>> waiting;
  std::vector<unsigned char> window;  // the last 32 KiB read, for the next piece
  window.reserve(kWindow);
  uLong crc = crc32_z(0, nullptr, 0);
  std::uint64_t readTotal = 0;
  std::uint64_t sincePump = 0;
  while (readTotal < source.size() || !waiting.empty()) {
    while (readTotal < source.size() && waiting.size() < mostWaiting) {
      std::shared_ptr<DeflatePiece> piece = sparePiece();
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kPieceSize, source.size() - readTotal));
      if (piece->input.size() < kPieceSize) piece->input.resize(kPieceSize);
      std::size_t got = 0;
      while (got < want) {
        const std::size_t n = source.read(piece->input.data() + got, want - got);
        if (n == 0) throwShorter(source, readTotal + got);
        got += n;
      }
      piece->inputSize = want;
      piece->dictionary = window;
      const unsigned char* end = piece->input.data() + want;
      if (want >= kWindow) {
        window.assign(end - kWindow, end);
      } else {
        const unsigned char* begin = piece->input.data();
        window.insert(window.end(), begin, end);
        if (window.size() > kWindow) window.erase(window.begin(), window.end() - kWindow);
      }
      piece->level = level;
      piece->last = readTotal + want == source.size();
      piece->failed = false;
      piece->done = false;
      pauseAfterFirstBlock(readTotal, readTotal + want, source);
      readTotal += want;
      waiting.push_back(piece);
      workers_->submit([piece, signal] {
        deflatePiece(*piece);
        std::lock_guard lock(signal->mutex);
        piece->done = true;
        signal->finished.notify_all();
      });
    }
    std::shared_ptr<DeflatePiece> piece = waiting.front();
    {
      std::unique_lock lock(signal->mutex);
      signal->finished.wait(lock, [&] { return piece->done; });
    }
    if (piece->failed) throw ZipError(ZipErrc::ArchiveWriteError, "Compression failed for " + source.path());
    emit(piece->output.data(), piece->outputSize);
    crc = crc32_combine(crc, piece->crc, static_cast<z_off_t>(piece->inputSize));
    waiting.pop_front();
    sincePump += piece->inputSize;
    spares_.push_back(std::move(piece));
    // The window stays as lively as with the member compressed here: a pump per 1 MiB read.
    if (sincePump >= kInputBlock || waiting.empty()) {
      pumpAndAskStop(source);
      sincePump = 0;
    }
  }
  return static_cast<std::uint32_t>(crc);
}

void MemberWriter::deflateBlock(int flush, const std::string& name) {
  for (;;) {
    stream_.next_out = output_.get() + outputUsed_;
    stream_.avail_out = static_cast<uInt>(kOutputBlock - outputUsed_);
    int result = deflate(&stream_, flush);
    outputUsed_ = kOutputBlock - stream_.avail_out;
    if (result == Z_STREAM_ERROR) throw ZipError(ZipErrc::ArchiveWriteError, "Compression failed for " + name);
    if (outputUsed_ == kOutputBlock) {
      flushOutput();
      continue;  // the compressor may hold more
    }
    if (flush == Z_FINISH ? result == Z_STREAM_END : stream_.avail_in == 0) return;
  }
}

// The member's data read, compressed and written on this thread; returns the CRC-32.
std::uint32_t MemberWriter::writeHere(SourceFile& source, int level, std::uint64_t& total) {
  if (level > 0) prepareDeflate(level);
  uLong crc = crc32_z(0, nullptr, 0);
  bool storing = false;  // deflating in stored blocks: the data did not compress
  // Exactly the size measured when the file was opened is read; a file that shrinks fails the
  // add here, one that grows or is written in place fails it once it is read (write).
  while (total < source.size()) {
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kInputBlock, source.size() - total));
    std::size_t got = source.read(input_.get(), want);
    if (got == 0) {
      throwShorter(source, total);
    }
    crc = crc32_z(crc, input_.get(), got);
    pauseAfterFirstBlock(total, total + got, source);
    total += got;
    if (level == 0) {
      emit(input_.get(), got);
    } else {
      if (storing && shrinksAtLevelOne(input_.get(), got, kProbeSample, kCompressibleAgain)) {
        changeLevel(level);
        storing = false;
      }
      stream_.next_in = input_.get();
      stream_.avail_in = static_cast<uInt>(got);
      uLong outBefore = stream_.total_out;
      deflateBlock(Z_NO_FLUSH, source.path());
      if (!storing && got == kInputBlock && total < source.size() &&
          static_cast<double>(stream_.total_out - outBefore) >= kIncompressible * static_cast<double>(got)) {
        changeLevel(0);
        storing = true;
      }
    }
    pumpAndAskStop(source);
  }
  if (level > 0) {
    stream_.next_in = nullptr;
    stream_.avail_in = 0;
    deflateBlock(Z_FINISH, source.path());
  }

  return static_cast<std::uint32_t>(crc);
}

Entry MemberWriter::write(ArchiveFile& archive, std::uint64_t offset, SourceFile& source, const std::string& name,
                          int level, std::uint64_t limit, const PreparedMember* prepared, const StopTest& stop) {
  Entry entry;
  entry.versionMadeBy = kMadeByUnix;
  entry.versionNeeded = level == 0 ? kVersionStored : kVersionDeflated;
  entry.flags = isValidUtf8(name) ? kFlagUtf8 : 0;
  entry.method = level == 0 ? kMethodStored : kMethodDeflated;
  DosDateTime stamp = toDosDateTime(source.modified());
  entry.dosDate = stamp.date;
  entry.dosTime = stamp.time;
  // Unix mode in the high half; the DOS read-only bit in the low byte for readers that use it.
  entry.externalAttributes = (static_cast<std::uint32_t>(source.mode()) << 16) | ((source.mode() & S_IWUSR) ? 0 : 1);
  entry.localHeaderOffset = offset;
  entry.name = name;

  archive_ = &archive;
  writeOffset_ = offset;
  outputUsed_ = 0;
  headerInBuffer_ = true;
  limit_ = limit;
  stop_ = &stop;

  unsigned char header[kLocalHeaderSize] = {};
  put32(header, kLocalHeaderSignature);
  put16(header + 4, entry.versionNeeded);
  put16(header + 6, entry.flags);
  put16(header + 8, entry.method);
  put16(header + 10, entry.dosTime);
  put16(header + 12, entry.dosDate);
  // CRC and sizes (offsets 14 to 25) are filled in when the data is written.
  put16(header + 26, static_cast<std::uint16_t>(name.size()));
  put16(header + 28, 0);
  emit(header, sizeof header);
  emit(reinterpret_cast<const unsigned char*>(name.data()), name.size());
  const std::uint64_t dataStart = offset + kLocalHeaderSize + name.size();

  uLong crc = crc32_z(0, nullptr, 0);
  std::uint64_t total = 0;
  if (prepared != nullptr) {
    source.takeDataReadByWorker();
    emit(prepared->data.data(), prepared->data.size());
    crc = prepared->crc;
    total = source.size();
    DoEvents();
  } else {
    if (level > 0 && workers_ && workers_->count() > 1 && source.size() > 2 * kPieceSize) {
      crc = writeInPieces(source, level);
      total = source.size();
    } else {
      crc = writeHere(source, level, total);
    }
    // Every byte was read, but a file written to meanwhile (in place, or grown) may have given
    // some of its old bytes and some of its new ones: such a member is no version of the file.
    if (source.changedSinceOpened()) {
      throw ZipError(ZipErrc::SourceChanged, "The file changed while it was read: " + source.path());
    }
  }

  std::uint64_t end = writeOffset_ + outputUsed_;
  if (end > limit) throw ZipError(ZipErrc::Zip64Required, "The archive would grow past 4 GiB and need ZIP64 records");
  entry.crc = static_cast<std::uint32_t>(crc);
  entry.uncompressedSize = total;
  entry.compressedSize = end - dataStart;

  unsigned char sizes[12];
  put32(sizes, entry.crc);
  put32(sizes + 4, static_cast<std::uint32_t>(entry.compressedSize));
  put32(sizes + 8, static_cast<std::uint32_t>(entry.uncompressedSize));
  if (headerInBuffer_) {
    // Small members: header and data leave in one write.
    std::memcpy(output_.get() + 14, sizes, sizeof sizes);
    flushOutput();
  } else {
    flushOutput();
    archive.writeAll(offset + 14, sizes, sizeof sizes);
  }
  archive_ = nullptr;
  stop_ = nullptr;
  return entry;
}

}  // namespace strovia::platform::zip

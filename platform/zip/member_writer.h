#pragma once
// Writes one member: the local header, then the file's data stored or deflated as it is read, then
// the header's CRC and sizes once they are known. One z_stream and two fixed buffers serve every
// member of every archive of the owning object, so an add allocates nothing per file.
//
// With worker threads, a member larger than two pieces is read in pieces of 128 KiB that the
// workers deflate (deflate_piece.h) while the add reads on; the pieces are written in order, and
// at most two per worker are held at once. A member compressed ahead (compressed_ahead.h) is
// written from its prepared data.
//
// The stop test is asked after each pump of window messages: when it says so, the write ends with
// platform::WorkStopped (the pieces still on the workers are finished there and dropped).

#include "platform/base/work_stop.h"
#include "platform/zip/archive_file.h"
#include "platform/zip/compressed_ahead.h"
#include "platform/zip/compression_workers.h"
#include "platform/zip/deflate_piece.h"
#include "platform/zip/source_file.h"
#include "platform/zip/zip_format.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>
#include <zlib.h>

namespace strovia::platform::zip {

class MemberWriter {
 public:
  // `workers` compress the pieces of large members; without them everything is compressed here.
  explicit MemberWriter(std::shared_ptr<CompressionWorkers> workers = nullptr);
  ~MemberWriter();
  MemberWriter(const MemberWriter&) = delete;
  MemberWriter& operator=(const MemberWriter&) = delete;

  // Writes `source` as member `name` at `offset` of `archive` with `level` (0 stores). The member's
  // last byte must lie below `limit`, else Zip64Required. Returns the central directory entry;
  // the member ends at offset + 30 + name + compressed size. On failure the bytes written from
  // `offset` on are garbage for the caller to cut off. `prepared` is the source's data as a worker
  // deflated it at `level` from the file as `source` was opened. `stop` ends the write (see above).
  // A file that was written to while this write read it (SourceFile::changedSinceOpened), or that
  // became shorter, raises SourceChanged.
  Entry write(ArchiveFile& archive, std::uint64_t offset, SourceFile& source, const std::string& name, int level,
              std::uint64_t limit, const PreparedMember* prepared = nullptr, const StopTest& stop = {});

 private:
  void prepareDeflate(int level);
  void changeLevel(int level);
  void deflateBlock(int flush, const std::string& name);
  void emit(const unsigned char* data, std::size_t length);
  void flushOutput();
  std::uint32_t writeHere(SourceFile& source, int level, std::uint64_t& total);
  // The member's data deflated in pieces on the workers; returns the CRC-32.
  std::uint32_t writeInPieces(SourceFile& source, int level);
  std::shared_ptr<DeflatePiece> sparePiece();
  // Lets window messages run, then asks the stop test.
  void pumpAndAskStop(const SourceFile& source);

  z_stream stream_{};
  bool streamReady_ = false;
  int streamLevel_ = -1;
  std::unique_ptr<unsigned char[]> input_;   // kInputBlock bytes
  std::unique_ptr<unsigned char[]> output_;  // kOutputBlock bytes
  std::size_t outputUsed_ = 0;
  // Where the output buffer goes in the archive, and whether the buffer still holds the header.
  ArchiveFile* archive_ = nullptr;
  std::uint64_t writeOffset_ = 0;
  bool headerInBuffer_ = false;
  std::uint64_t limit_ = 0;
  const StopTest* stop_ = nullptr;  // the write's stop test, while it runs
  std::shared_ptr<CompressionWorkers> workers_;
  std::vector<std::shared_ptr<DeflatePiece>> spares_;  // pieces written out, kept for the next
};

}  // namespace strovia::platform::zip

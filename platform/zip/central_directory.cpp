/*
 * Reads a ZIP archive's central directory and writes a plain one back. findEndRecord scans the
 * file's tail for the end record and, when a ZIP64 locator sits just before it, takes the counts
 * and offsets from the ZIP64 record instead. readDirectory bounds the directory by that record,
 * then parses each entry through one DirectoryReader via readEntry, which resolves ZIP64 markers
 * and bounds every member by the directory's start. writeDirectory makes every limit check before
 * its first output, then hands headers and the end record to a sink in pieces.
 */
#include "platform/zip/central_directory.h"

#include <algorithm>
#include <optional>

namespace strovia::platform::zip {
namespace {

// Both helpers throw a ZipError carrying the archive path, so callers can treat a call as the end
// of their control flow.
[[noreturn]] void badEnd(const ArchiveFile& file, const std::string& fault) {
  throw ZipError(ZipErrc::BadEndRecord, "Bad end of central directory record in " + file.path() + ": " + fault);
}

[[noreturn]] void badEntry(const ArchiveFile& file, std::size_t index, const std::string& fault) {
  throw ZipError(ZipErrc::BadCentralDirectory,
                 "Bad central directory entry " + std::to_string(index) + " in " + file.path() + ": " + fault);
}

// Reads the central directory front to back through one buffer that holds at least one record.
class DirectoryReader {
 public:
  // next_ is the file offset of the first byte not yet read, end_ is where the directory ends, and
  // buffer_ holds filled_ bytes of which the first used_ were already handed out.
  DirectoryReader(const ArchiveFile& file, std::uint64_t start, std::uint64_t end)
      : file_(file), next_(start), end_(end) {}

  // The next `length` bytes, or nullopt when the directory ends before them.
  std::optional<const unsigned char*> take(std::size_t length) {
    // The file is touched only when the buffered unread bytes fall short, and the shortfall is
    // checked against what is left of the directory first, so a length past the end yields nullopt
    // with nothing read.
    if (filled_ - used_ < length) {
      if (end_ - next_ < length - (filled_ - used_)) return std::nullopt;
      // Compacting and resizing move the buffer, so a pointer from an earlier take is valid only
      // until the next take; readEntry copies each piece before taking the next.
      buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(used_));
      filled_ -= used_;
      used_ = 0;
      // Reads at least a chunk, clipped to the directory: needing 46 bytes with 10 buffered asks
      // for max(36, kChunk), and if only 1000 directory bytes remain it reads 1000.
      std::size_t want = std::max<std::size_t>(length - filled_, kChunk);
      want = static_cast<std::size_t>(std::min<std::uint64_t>(want, end_ - next_));
      buffer_.resize(filled_ + want);
      file_.readExactly(next_, buffer_.data() + filled_, want, "central directory");
      next_ += want;
      filled_ += want;
    }
    const unsigned char* out = buffer_.data() + used_;
    used_ += length;
    return out;
  }

  // Unread file bytes plus buffered bytes not yet handed out; readDirectory requires this to be
  // zero after the last entry.
  std::uint64_t remaining() const { return (end_ - next_) + (filled_ - used_); }

 private:
  static constexpr std::size_t kChunk = 256 * 1024;
  const ArchiveFile& file_;
  std::uint64_t next_;
  std::uint64_t end_;
  std::vector<unsigned char> buffer_;
  std::size_t used_ = 0;
  std::size_t filled_ = 0;
};

// Replaces the 32-bit markers of `entry` by the values of its ZIP64 extra field.
void applyZip64Extra(const ArchiveFile& file, std::size_t index, Entry& entry, bool needOffset, bool needDisk) {
  // A stored all-ones value is a marker that the real value sits in the ZIP64 extra field.
  bool needUncompressed = entry.uncompressedSize == 0xFFFFFFFFu;
  bool needCompressed = entry.compressedSize == 0xFFFFFFFFu;
  // Nothing is marked, so the extra field is not scanned and need not contain a ZIP64 block.
  if (!needUncompressed && !needCompressed && !needOffset && !needDisk) return;
  const auto* extra = reinterpret_cast<const unsigned char*>(entry.extra.data());
  std::size_t at = 0;
  while (at + 4 <= entry.extra.size()) {
    std::uint16_t tag = get16(extra + at);
    std::size_t length = get16(extra + at + 2);
    // A block whose length overruns the extra data ends the scan, which then fails below as a
    // missing field.
    if (at + 4 + length > entry.extra.size()) break;
    if (tag == kZip64ExtraTag) {
      const unsigned char* field = extra + at + 4;
      // The field carries only the marked values, in the order uncompressed, compressed, offset,
      // disk: with compressed size and offset marked it needs 16 bytes.
      std::size_t need = 8 * (needUncompressed + needCompressed + needOffset) + 4 * needDisk;
      if (length < need) {
        badEntry(file, index, "ZIP64 extra field of " + std::to_string(length) + " bytes is too short (needs " +
                                  std::to_string(need) + ")");
      }
      if (needUncompressed) entry.uncompressedSize = get64(field), field += 8;
      if (needCompressed) entry.compressedSize = get64(field), field += 8;
      if (needOffset) entry.localHeaderOffset = get64(field), field += 8;
      // The 32-bit disk number is folded to 0 or 1 rather than truncated, so a value such as
      // 0x10000 cannot become 0 and slip past the spanned-archive check in readEntry.
      if (needDisk) entry.diskStart = static_cast<std::uint16_t>(get32(field) != 0 ? 1 : 0);
      return;
    }
    at += 4 + length;
  }
  badEntry(file, index, "sizes or offset ask for a ZIP64 extra field, and there is none");
}

// dataEnd is the central directory's offset; every member's local header and data must lie before
// it.
Entry readEntry(const ArchiveFile& file, DirectoryReader& reader, std::size_t index, std::uint64_t dataEnd) {
  auto fixed = reader.take(kCentralHeaderSize);
  if (!fixed) badEntry(file, index, "the central directory ends inside the entry's fixed fields");
  const unsigned char* p = *fixed;
  if (get32(p) != kCentralHeaderSignature) badEntry(file, index, "no central directory signature");
  Entry entry;
  entry.versionMadeBy = get16(p + 4);
  entry.versionNeeded = get16(p + 6);
  entry.flags = get16(p + 8);
  entry.method = get16(p + 10);
  entry.dosTime = get16(p + 12);
  entry.dosDate = get16(p + 14);
  entry.crc = get32(p + 16);
  entry.compressedSize = get32(p + 20);
  entry.uncompressedSize = get32(p + 24);
  std::size_t nameLength = get16(p + 28);
  std::size_t extraLength = get16(p + 30);
  std::size_t commentLength = get16(p + 32);
  entry.diskStart = get16(p + 34);
  entry.internalAttributes = get16(p + 36);
  entry.externalAttributes = get32(p + 38);
  entry.localHeaderOffset = get32(p + 42);
  bool needOffset = entry.localHeaderOffset == 0xFFFFFFFFu;
  bool needDisk = entry.diskStart == 0xFFFF;

  auto name = reader.take(nameLength);
  if (!name) badEntry(file, index, "the name (" + std::to_string(nameLength) + " bytes) runs past the central directory");
  entry.name.assign(reinterpret_cast<const char*>(*name), nameLength);
  auto extra = reader.take(extraLength);
  if (!extra) {
    badEntry(file, index, "the extra field (" + std::to_string(extraLength) + " bytes) runs past the central directory");
  }
  entry.extra.assign(reinterpret_cast<const char*>(*extra), extraLength);
  auto comment = reader.take(commentLength);
  if (!comment) {
    badEntry(file, index, "the comment (" + std::to_string(commentLength) + " bytes) runs past the central directory");
  }
  entry.comment.assign(reinterpret_cast<const char*>(*comment), commentLength);

  // Runs only after name, extra and comment are taken, because it needs the extra field; the
  // bounds checks below then use the 64-bit values.
  applyZip64Extra(file, index, entry, needOffset, needDisk);
  if (entry.diskStart != 0) {
    throw ZipError(ZipErrc::UnsupportedMember, "Spanned archives (members on other disks) are not supported: " + file.path());
  }
  // Compares before subtracting so a large offset cannot wrap the unsigned arithmetic.
  if (entry.localHeaderOffset > dataEnd || dataEnd - entry.localHeaderOffset < kLocalHeaderSize) {
    badEntry(file, index, "local header offset " + std::to_string(entry.localHeaderOffset) +
                              " lies beyond the member data, which ends at " + std::to_string(dataEnd));
  }
  // room ignores the local header's own name and extra field, so it is an upper bound that catches
  // only sizes that cannot fit at all.
  std::uint64_t room = dataEnd - entry.localHeaderOffset - kLocalHeaderSize;
  if (entry.compressedSize > room) {
    badEntry(file, index, "compressed size " + std::to_string(entry.compressedSize) + " is larger than the " +
                              std::to_string(room) + " bytes of member data after its header");
  }
  return entry;
}

// Filled from the plain end record, then overwritten by the ZIP64 record's values when a locator
// leads to one.
struct EndRecord {
  std::uint64_t position = 0;  // where the end record (or the ZIP64 end record) begins
  std::uint64_t entries = 0;
  std::uint64_t centralSize = 0;
  std::uint64_t centralOffset = 0;
  std::string comment;
  bool zip64 = false;
};

EndRecord findEndRecord(const ArchiveFile& file) {
  std::uint64_t size = file.initialSize();
  if (size < kEndRecordSize) {
    throw ZipError(ZipErrc::NotAnArchive,
                   "Not a ZIP archive (" + std::to_string(size) + " bytes, too short for an end record): " + file.path());
  }
  // The tail covers the record plus the longest comment a 16-bit length allows; a smaller file is
  // read whole.
  std::size_t tailLength = static_cast<std::size_t>(std::min<std::uint64_t>(size, kEndRecordSize + kMaxCommentSize));
  std::vector<unsigned char> tail(tailLength);
  std::uint64_t tailStart = size - tailLength;
  file.readExactly(tailStart, tail.data(), tailLength, "end of central directory record");

  // The record is the last signature whose comment ends exactly at the end of the file; failing
  // that, the last one whose comment fits in the file (trailing bytes after an archive).
  std::optional<std::size_t> found;
  std::optional<std::size_t> loose;
  // Walks backward from the last offset where a whole record fits down to 0, so the first match is
  // the last signature in the file.
  for (std::size_t at = tailLength - kEndRecordSize + 1; at-- > 0;) {
    if (get32(tail.data() + at) != kEndRecordSignature) continue;
    std::size_t commentLength = get16(tail.data() + at + 20);
    if (at + kEndRecordSize + commentLength == tailLength) {
      found = at;
      break;
    }
    // Only the first loose hit of the backward walk is kept, which is the latest signature whose
    // comment fits.
    if (!loose && at + kEndRecordSize + commentLength <= tailLength) loose = at;
  }
  if (!found) found = loose;
  if (!found) throw ZipError(ZipErrc::NotAnArchive, "Not a ZIP archive (no end of central directory record): " + file.path());

  const unsigned char* p = tail.data() + *found;
  EndRecord end;
  end.position = tailStart + *found;
  std::uint16_t disk = get16(p + 4);
  std::uint16_t centralDisk = get16(p + 6);
  std::uint16_t entriesHere = get16(p + 8);
  end.entries = get16(p + 10);
  end.centralSize = get32(p + 12);
  end.centralOffset = get32(p + 16);
  end.comment.assign(reinterpret_cast<const char*>(p + 22), get16(p + 20));

  // A locator can only sit directly before the end record, so it is looked for only when the file
  // has room for one there.
  if (end.position >= kZip64LocatorSize) {
    unsigned char locator[kZip64LocatorSize];
    file.readExactly(end.position - kZip64LocatorSize, locator, sizeof locator, "ZIP64 end record locator");
    if (get32(locator) == kZip64LocatorSignature) {
      std::uint32_t recordDisk = get32(locator + 4);
      std::uint64_t recordOffset = get64(locator + 8);
      std::uint32_t disks = get32(locator + 16);
      if (recordDisk != 0 || disks > 1) {
        throw ZipError(ZipErrc::UnsupportedMember, "Spanned archives (several disks) are not supported: " + file.path());
      }
      std::uint64_t locatorAt = end.position - kZip64LocatorSize;
      // The ZIP64 record must end at or before the locator; comparing before subtracting avoids
      // wrapping.
      if (recordOffset > locatorAt || locatorAt - recordOffset < kZip64EndRecordSize) {
        badEnd(file, "the ZIP64 end record offset " + std::to_string(recordOffset) + " does not leave room for the record");
      }
      unsigned char record[kZip64EndRecordSize];
      file.readExactly(recordOffset, record, sizeof record, "ZIP64 end of central directory record");
      if (get32(record) != kZip64EndRecordSignature) {
        badEnd(file, "no ZIP64 end record signature at offset " + std::to_string(recordOffset));
      }
      // The ZIP64 record's two disk numbers must both be zero.
      if (get32(record + 16) != 0 || get32(record + 20) != 0) {
        throw ZipError(ZipErrc::UnsupportedMember, "Spanned archives (several disks) are not supported: " + file.path());
      }
      // The count on this disk and the total must agree, as in the plain record.
      if (get64(record + 24) != get64(record + 32)) badEnd(file, "the ZIP64 member counts of this disk and in all differ");
      // The position moves to the ZIP64 record so readDirectory bounds the directory against it,
      // not against the plain record.
      end.position = recordOffset;
      end.entries = get64(record + 32);
      end.centralSize = get64(record + 40);
      end.centralOffset = get64(record + 48);
      end.zip64 = true;
      return end;
    }
  }
  // The plain record's disk fields and counts are checked only when no ZIP64 record replaced them.
  if (disk != 0 || centralDisk != 0) {
    throw ZipError(ZipErrc::UnsupportedMember, "Spanned archives (several disks) are not supported: " + file.path());
  }
  if (entriesHere != end.entries) badEnd(file, "the member counts of this disk and in all differ");
  return end;
}

}  // namespace

Directory readDirectory(const ArchiveFile& file) {
  EndRecord end = findEndRecord(file);
  // The directory must end at or before the end record; this also keeps centralOffset +
  // centralSize from overflowing when the reader is built.
  if (end.centralOffset > end.position || end.position - end.centralOffset < end.centralSize) {
    badEnd(file, "the central directory (offset " + std::to_string(end.centralOffset) + ", " +
                     std::to_string(end.centralSize) + " bytes) does not end before the end record at " +
                     std::to_string(end.position));
  }
  // Each entry takes at least a fixed header, so the count is bounded by the size, which is
  // bounded by the file.
  if (end.entries > end.centralSize / kCentralHeaderSize) {
    badEnd(file, std::to_string(end.entries) + " members cannot fit in a central directory of " +
                     std::to_string(end.centralSize) + " bytes");
  }
  Directory directory;
  directory.comment = std::move(end.comment);
  directory.centralOffset = end.centralOffset;
  directory.zip64 = end.zip64;
  // The count is checked against the directory's size, which is checked against the file; still
  // reserve no more than a plain archive can hold, the rest grows as entries really parse.
  directory.entries.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(end.entries, kMaxMembers)));
  DirectoryReader reader(file, end.centralOffset, end.centralOffset + end.centralSize);
  for (std::uint64_t i = 0; i < end.entries; ++i) {
    directory.entries.push_back(readEntry(file, reader, static_cast<std::size_t>(i), end.centralOffset));
  }
  // Bytes left after the counted entries mean the count and the size disagree.
  if (reader.remaining() != 0) {
    badEnd(file, std::to_string(reader.remaining()) + " bytes of the central directory follow its last member (" +
                     std::to_string(end.entries) + " members)");
  }
  return directory;
}

// Sums each entry's own record size; writeDirectory stores this sum as the end record's directory
// size.
std::uint64_t directorySize(const std::vector<Entry>& entries) {
  std::uint64_t size = 0;
  for (const Entry& entry : entries) size += entry.centralRecordSize();
  return size;
}

std::string writeDirectory(const std::vector<Entry>& entries, const std::string& comment,
                           std::uint64_t centralOffset) {
  std::string out;
  // Collects every piece into one string.
  writeDirectory(entries, comment, centralOffset, [&](const char* data, std::size_t size) { out.append(data, size); });
  return out;
}

void writeDirectory(const std::vector<Entry>& entries, const std::string& comment, std::uint64_t centralOffset,
                    const std::function<void(const char* data, std::size_t size)>& sink) {
  constexpr std::size_t kPieceSize = 256 * 1024;
  std::uint64_t centralSize = directorySize(entries);
  // Every limit is checked before the first sink call, because the end record stores the count in
  // 16 bits and the size and offset in 32 bits; the narrowing casts below rely on these checks.
  if (entries.size() > kMaxMembers || centralOffset + centralSize > kMax32) {
    throw ZipError(ZipErrc::Zip64Required, "The archive would need ZIP64 records (" + std::to_string(entries.size()) +
                                               " members, central directory ending at " +
                                               std::to_string(centralOffset + centralSize) + ")");
  }
  for (const Entry& entry : entries) {
    if (entry.compressedSize > kMax32 || entry.uncompressedSize > kMax32 || entry.localHeaderOffset > kMax32) {
      throw ZipError(ZipErrc::Zip64Required, "The member " + entry.name + " would need ZIP64 records");
    }
  }
  std::string out;
  // One piece plus one worst-case entry (a fixed header and three fields of up to 65535 bytes),
  // the end record and the comment, since a piece is flushed only after it reaches kPieceSize.
  out.reserve(std::min<std::uint64_t>(centralSize, kPieceSize) + kCentralHeaderSize + 3 * 65535 + kEndRecordSize +
              comment.size());
  unsigned char header[kCentralHeaderSize];
  for (const Entry& entry : entries) {
    put32(header, kCentralHeaderSignature);
    put16(header + 4, entry.versionMadeBy);
    put16(header + 6, entry.versionNeeded);
    put16(header + 8, entry.flags);
    put16(header + 10, entry.method);
    put16(header + 12, entry.dosTime);
    put16(header + 14, entry.dosDate);
    put32(header + 16, entry.crc);
    put32(header + 20, static_cast<std::uint32_t>(entry.compressedSize));
    put32(header + 24, static_cast<std::uint32_t>(entry.uncompressedSize));
    put16(header + 28, static_cast<std::uint16_t>(entry.name.size()));
    put16(header + 30, static_cast<std::uint16_t>(entry.extra.size()));
    put16(header + 32, static_cast<std::uint16_t>(entry.comment.size()));
    // Written as stored; readDirectory accepts only disk 0.
    put16(header + 34, entry.diskStart);
    put16(header + 36, entry.internalAttributes);
    put32(header + 38, entry.externalAttributes);
    put32(header + 42, static_cast<std::uint32_t>(entry.localHeaderOffset));
    out.append(reinterpret_cast<const char*>(header), sizeof header);
    out += entry.name;
    out += entry.extra;
    out += entry.comment;
    // Pieces end on entry boundaries, so a piece exceeds kPieceSize by at most one entry.
    if (out.size() >= kPieceSize) {
      sink(out.data(), out.size());
      out.clear();
    }
  }
  unsigned char end[kEndRecordSize];
  put32(end, kEndRecordSignature);
  // Both disk numbers are zero and both counts are equal, which is what readDirectory requires of
  // a plain record.
  put16(end + 4, 0);
  put16(end + 6, 0);
  put16(end + 8, static_cast<std::uint16_t>(entries.size()));
  put16(end + 10, static_cast<std::uint16_t>(entries.size()));
  put32(end + 12, static_cast<std::uint32_t>(centralSize));
  put32(end + 16, static_cast<std::uint32_t>(centralOffset));
  put16(end + 20, static_cast<std::uint16_t>(comment.size()));
  out.append(reinterpret_cast<const char*>(end), sizeof end);
  out += comment;
  // This last call always happens, even with no entries, because it carries the end record.
  sink(out.data(), out.size());
}

}  // namespace strovia::platform::zip

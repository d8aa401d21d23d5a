/*
 * Writes one archive member below a target folder. extractMember rejects encrypted members and
 * methods other than stored or deflated. It opens the base folder, then each folder on the
 * member's path by descriptor, creating missing ones and refusing symbolic links; a folder member
 * ends there. For a file, it checks the local header and streams the data through copyData into an
 * unnamed or hidden temporary file. It then sets the mode and modification time, flushes when
 * needed and renames the file onto its name, replacing or keeping what is there. Any failure
 * removes the temporary file and is thrown as ZipError.
 */
#include "platform/zip/member_extractor.h"

#include "platform/base/file_io.h"
#include "platform/event_pump.h"
#include "platform/test_pause.h"
#include "platform/zip/dos_time.h"
#include "platform/zip/member_name.h"
#include "platform/zip/source_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace strovia::platform::zip {
namespace {

// Size of one read from the archive and of one inflate output buffer; copyData shrinks both for
// small members.
constexpr std::size_t kExtractInputBlock = 256 * 1024;
constexpr std::size_t kExtractOutputBlock = 1 << 20;

// Owns one descriptor and closes it on destruction or reset; a move leaves the source at -1.
// Assigning a new folder in the walk therefore closes the previous one.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = other.release();
    }
    return *this;
  }
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// Every failure about the target becomes ExtractTargetError carrying the system text of `error`;
// it never returns.
[[noreturn]] void targetError(const std::string& what, const std::string& path, int error) {
  throw ZipError(ZipErrc::ExtractTargetError, what + " " + path + ": " + systemErrorText(error));
}

// Opens `folder` itself (the caller's choice, links allowed), creating it when missing.
Descriptor openBaseFolder(const std::string& folder) {
  if (folder.empty()) throw ZipError(ZipErrc::ExtractTargetError, "No target folder given for the extraction");
  Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // Only a missing folder is created; any other failure of the first open goes straight to the
  // error below with that open's errno.
  if (dir.get() < 0 && errno == ENOENT) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) targetError("Cannot create the target folder", folder, ec.value());
    dir = Descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  }
  if (dir.get() < 0) targetError("Cannot open the target folder", folder, errno);
  return dir;
}

// Opens (creating when missing) the sub-folder `part` of `parent`, refusing a symbolic link.
Descriptor openChildFolder(const Descriptor& parent, const std::string& part, const std::string& shownPath) {
  // A missing folder is made and then opened on the second pass. EEXIST from mkdirat counts as
  // made, since another process may have created it meanwhile. A folder that is still missing
  // after both passes ends in the final error.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // O_NOFOLLOW makes the open fail on a symbolic link instead of entering the folder it points
    // to.
    Descriptor child(::openat(parent.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (child.get() >= 0) return child;
    int error = errno;
    if (error == ENOENT) {
      if (::mkdirat(parent.get(), part.c_str(), 0777) != 0 && errno != EEXIST) {
        targetError("Cannot create the folder", shownPath, errno);
      }
      continue;
    }
    // After any other failure, an lstat-style check names the cause: a link or a non-folder gets
    // its own error, otherwise the open's errno is reported.
    struct stat info {};
    if (::fstatat(parent.get(), part.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISLNK(info.st_mode)) {
        throw ZipError(ZipErrc::SymlinkInPath, "Refused to extract through the symbolic link " + shownPath);
      }
      if (!S_ISDIR(info.st_mode)) {
        throw ZipError(ZipErrc::ExtractTargetError, "A file is in the way of the folder " + shownPath);
      }
    }
    targetError("Cannot open the folder", shownPath, error);
  }
  targetError("Cannot create the folder", shownPath, ENOENT);
}

// The mode of the extracted file: the stored rwx bits of a member made on Unix, else the usual
// mode for new files (read-only when the DOS read-only bit is set).
mode_t fileMode(const Entry& entry) {
  // The umask is applied only to the fallback mode; stored Unix bits are used as they are.
  mode_t mask = processUmask();
  // An upper byte of 3 marks an entry made on Unix, whose mode sits in the high 16 bits of the
  // attributes. For example, 0x81A40000 gives 0x81A4, a regular file, and so mode 0644; a
  // non-regular mode, or one with no rwx bits, falls through.
  if ((entry.versionMadeBy >> 8) == 3) {
    mode_t stored = static_cast<mode_t>(entry.externalAttributes >> 16);
    if ((stored & S_IFMT) == S_IFREG && (stored & 0777) != 0) return stored & 0777;
  }
  // With umask 022, a plain file gets 0644 and one with the read-only bit gets 0444.
  mode_t mode = (entry.externalAttributes & 1) ? 0444 : 0666;
  return mode & ~mask;
}

// Whether anything (a file, folder or link) has the name `name` in the folder open as `folder`.
bool nameTaken(int folder, const std::string& name) {
  struct stat existing {};
  return ::fstatat(folder, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
}

// A trailing slash marks a folder; a Unix-made entry may say so in its mode bits instead.
bool isFolderEntry(const Entry& entry) {
  if (!entry.name.empty() && entry.name.back() == '/') return true;
  return (entry.versionMadeBy >> 8) == 3 && ((entry.externalAttributes >> 16) & S_IFMT) == S_IFDIR;
}

// Hidden name: a dot, up to 200 bytes of the leaf, ".strovia-" and 12 hex digits, so at most 222
// bytes. The caller retries on a clash.
std::string temporaryName(const std::string& leaf) {
  static std::atomic<unsigned> counter{0};
  auto stamp = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  // The clock, the process id and a per-process counter are mixed so that names made in the same
  // tick or by other processes differ; the low 48 bits are kept.
  unsigned long long mix = stamp ^ (static_cast<unsigned long long>(::getpid()) << 32) ^ (++counter * 0x9E3779B97F4A7C15ull);
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, "%012llx", mix & 0xFFFFFFFFFFFFull);
  return "." + leaf.substr(0, 200) + ".strovia-" + suffix;
}

// Where the member's data begins, after its local header has been checked against the entry.
std::uint64_t locateData(const ArchiveFile& archive, const Entry& entry, std::uint64_t dataEnd) {
  auto bad = [&](const std::string& fault) {
    throw ZipError(ZipErrc::BadLocalHeader, "Bad local header of the member " + entry.name + " in " + archive.path() +
                                                ": " + fault);
  };
  unsigned char header[kLocalHeaderSize];
  // The offset is compared before subtracting, so a header offset beyond dataEnd cannot wrap
  // around.
  if (entry.localHeaderOffset > dataEnd || dataEnd - entry.localHeaderOffset < kLocalHeaderSize) {
    bad("its offset " + std::to_string(entry.localHeaderOffset) + " lies beyond the member data");
  }
  archive.readExactly(entry.localHeaderOffset, header, sizeof header, "local header");
  if (get32(header) != kLocalHeaderSignature) {
    bad("no local header signature at offset " + std::to_string(entry.localHeaderOffset));
  }
  // Lengths at offsets 26 and 28 of the local header. The data start is computed from the local
  // extra length, which may differ from the central directory's.
  std::uint64_t nameLength = get16(header + 26);
  std::uint64_t extraLength = get16(header + 28);
  std::uint64_t dataStart = entry.localHeaderOffset + kLocalHeaderSize + nameLength + extraLength;
  // Example: dataEnd 1000, header at 900, name 10 bytes, no extra: dataStart is 940, so at most 60
  // bytes of data fit.
  if (dataStart > dataEnd || dataEnd - dataStart < entry.compressedSize) {
    bad("its " + std::to_string(entry.compressedSize) + " bytes of data run past the member data, which ends at " +
        std::to_string(dataEnd));
  }
  // The name must match byte for byte, so a header that belongs to another member is not read as
  // this one's.
  if (nameLength != entry.name.size()) bad("its name length differs from the central directory's");
  std::string localName(nameLength, '\0');
  archive.readExactly(entry.localHeaderOffset + kLocalHeaderSize, localName.data(), localName.size(), "local header name");
  if (localName != entry.name) bad("its name \"" + localName + "\" differs from the central directory's");
  return dataStart;
}

// Streams the member's data, inflated when needed, into `out`; checks size and CRC.
void copyData(const ArchiveFile& archive, const Entry& entry, std::uint64_t dataStart, int out,
              const std::string& shownTarget) {
  // Thrown as soon as the output would pass the declared size, so a member never writes more than
  // it declares.
  auto runsPast = [&]() {
    throw ZipError(ZipErrc::SizeMismatch, "The data of the member " + entry.name + " runs past its declared size of " +
                                              std::to_string(entry.uncompressedSize) + " bytes");
  };
  // Buffers no larger than the member needs: a restore of many small files allocates little.
  std::vector<unsigned char> input(static_cast<std::size_t>(std::min<std::uint64_t>(kExtractInputBlock, entry.compressedSize)));
  // The whole declared output of a small member fits in one inflate call, with a byte to spare: a
  // 10-byte member gets 4096 bytes, a 100 KiB one 100 KiB + 1, and anything larger 1 MiB.
  std::vector<unsigned char> output(
      static_cast<std::size_t>(std::clamp<std::uint64_t>(entry.uncompressedSize + 1, 4096, kExtractOutputBlock)));
  uLong crc = crc32_z(0, nullptr, 0);
  std::uint64_t produced = 0;
  std::uint64_t readAt = dataStart;
  std::uint64_t left = entry.compressedSize;

  auto put = [&](const unsigned char* data, std::size_t length) {
    // produced never exceeds the declared size, so this subtraction cannot wrap.
    if (length > entry.uncompressedSize - produced) runsPast();
    crc = crc32_z(crc, data, length);
    produced += length;
    std::size_t done = 0;
    while (done < length) {
      // A nonzero injected fault is reported as if write had failed with that error.
      if (int fault = fileio::injectedFault(fileio::Operation::Write)) targetError("Cannot write", shownTarget, fault);
      ssize_t n = ::write(out, data + done, length - done);
      if (n < 0 && errno == EINTR) continue;
      // A write that returns 0 is reported as ENOSPC; EINTR retries the same bytes.
      if (n <= 0) targetError("Cannot write", shownTarget, n < 0 ? errno : ENOSPC);
      done += static_cast<std::size_t>(n);
    }
  };

  if (entry.method == kMethodStored) {
    // Stored data is copied as it is, so both sizes must agree.
    if (entry.compressedSize != entry.uncompressedSize) {
      throw ZipError(ZipErrc::SizeMismatch, "The stored member " + entry.name + " declares " +
                                                std::to_string(entry.compressedSize) + " bytes of data for " +
                                                std::to_string(entry.uncompressedSize) + " bytes");
    }
    while (left > 0) {
      std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(input.size(), left));
      archive.readExactly(readAt, input.data(), n, "member data");
      readAt += n;
      left -= n;
      put(input.data(), n);
      DoEvents();
    }
  } else {
    z_stream stream{};
    // -MAX_WBITS selects raw deflate: ZIP member data has no zlib header or trailer.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
      throw ZipError(ZipErrc::ExtractTargetError, "Cannot start the decompressor (out of memory)");
    }
    // Ends the decompressor on every way out of this block, throws included.
    struct InflateEnd {
      z_stream* s;
      ~InflateEnd() { inflateEnd(s); }
    } guard{&stream};
    bool ended = false;
    while (!ended) {
      // New input is read only once the previous block is consumed, and never past the member's
      // compressed size.
      if (stream.avail_in == 0 && left > 0) {
        std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(input.size(), left));
        archive.readExactly(readAt, input.data(), n, "member data");
        readAt += n;
        left -= n;
        stream.next_in = input.data();
        stream.avail_in = static_cast<uInt>(n);
      }
      stream.next_out = output.data();
      stream.avail_out = static_cast<uInt>(output.size());
      int result = inflate(&stream, Z_NO_FLUSH);
      std::size_t got = output.size() - stream.avail_out;
      if (got > 0) put(output.data(), got);
      if (result == Z_STREAM_END) {
        ended = true;
      } else if (result == Z_DATA_ERROR || result == Z_NEED_DICT) {
        throw ZipError(ZipErrc::CorruptData, "The compressed data of the member " + entry.name + " is damaged (" +
                                                 (stream.msg ? stream.msg : "invalid data") + ")");
      } else if (result == Z_MEM_ERROR) {
        throw ZipError(ZipErrc::ExtractTargetError, "Out of memory while extracting " + entry.name);
      } else if (result == Z_BUF_ERROR || (result == Z_OK && stream.avail_in == 0 && left == 0 && got == 0)) {
        // No progress is possible with all input used and no end marker reached, so the data is
        // cut short. With input still left, the loop just reads more.
        if (stream.avail_in == 0 && left == 0) {
          throw ZipError(ZipErrc::CorruptData, "The compressed data of the member " + entry.name +
                                                   " ends before its end marker");
        }
      }
      DoEvents();
    }
    // Compressed bytes after the end marker, read or not. With 1000 declared and the stream ending
    // after 990, this is 10 and fails.
    std::uint64_t unused = stream.avail_in + left;
    if (unused > 0) {
      throw ZipError(ZipErrc::SizeMismatch, "The compressed data of the member " + entry.name + " ends " +
                                                std::to_string(unused) + " bytes before its declared size of " +
                                                std::to_string(entry.compressedSize) + " bytes");
    }
  }
  // Catches a deflate stream that ends before the declared size; stored data always matches here.
  if (produced != entry.uncompressedSize) {
    throw ZipError(ZipErrc::SizeMismatch, "The member " + entry.name + " holds " + std::to_string(produced) +
                                              " bytes, its declared size is " + std::to_string(entry.uncompressedSize));
  }
  // The CRC is checked last, over exactly the declared bytes.
  if (static_cast<std::uint32_t>(crc) != entry.crc) {
    char text[64];
    std::snprintf(text, sizeof text, "CRC-32 %08x, stored %08x", static_cast<unsigned>(crc), entry.crc);
    throw ZipError(ZipErrc::CrcMismatch, "The data of the member " + entry.name + " is damaged (" + text + ")");
  }
}

}  // namespace

bool extractMember(const ArchiveFile& archive, const Entry& entry, std::uint64_t dataEnd, const std::string& folder,
                   bool flushEachFile, bool keepExisting) {
  MemberPath where = splitMemberName(entry.name);
  // A member counts as a folder by its name or, for a Unix-made entry, by its mode bits.
  bool folderOnly = where.isFolder || isFolderEntry(entry);
  if (entry.flags & kFlagEncrypted) {
    throw ZipError(ZipErrc::UnsupportedMember, "The member " + entry.name + " is encrypted, which is not supported");
  }
  if (!folderOnly && entry.method != kMethodStored && entry.method != kMethodDeflated) {
    throw ZipError(ZipErrc::UnsupportedMember, "The member " + entry.name + " uses the compression method " +
                                                   std::to_string(entry.method) + ", which is not supported");
  }

  Descriptor dir = openBaseFolder(folder);
  std::string shown = folder;
  // A folder known only by its mode bits has its leaf moved into the folder list, so it is opened
  // or created like the others.
  if (!where.isFolder && folderOnly) {
    where.folders.push_back(where.leaf);
    where.leaf.clear();
  }
  for (std::size_t at = 0; at < where.folders.size(); ++at) {
    const std::string& part = where.folders[at];
    // A folder member whose folder is there has nothing to add.
    if (keepExisting && folderOnly && at + 1 == where.folders.size() && nameTaken(dir.get(), part)) return false;
    // `shown` is the path used in messages; it never gains a doubled slash.
    shown += (shown.empty() || shown.back() == '/' ? "" : "/") + part;
    // Each child replaces `dir`, closing the parent, so the walk holds one folder open at a time.
    dir = openChildFolder(dir, part, shown);
  }
  // A folder member ends here, also when its folder was already there.
  if (folderOnly) return true;

  // `folder` is known to be non-empty, so `shown` has a last character.
  std::string target = shown + (shown.back() == '/' ? "" : "/") + where.leaf;
  struct stat existing {};
  // Checked without following links, so a link at the name counts as taken. A later rename
  // replaces the link itself and does not write through it.
  const bool replacing = ::fstatat(dir.get(), where.leaf.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
  // What is there is kept without a byte of the member read.
  if (replacing && keepExisting) return false;
  // Renaming a file onto a folder would fail, so this is reported first with a plain message.
  if (replacing && S_ISDIR(existing.st_mode)) {
    throw ZipError(ZipErrc::ExtractTargetError, "A folder is in the way of the file " + target);
  }
  // The header is read before any temporary file exists, so a bad header leaves nothing behind.
  std::uint64_t dataStart = locateData(archive, entry, dataEnd);

  // The data goes to a file without a name (O_TMPFILE) that gets its hidden temporary name only
  // once it is whole, so that an extraction that is killed leaves nothing of it behind. Where the
  // file system cannot make such files, it is written under the hidden name from the start.
  std::string temporary;
  // O_TMPFILE makes a nameless file inside the target folder, so the final rename stays within one
  // folder.
  Descriptor out(::openat(dir.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
  const bool unnamed = out.get() >= 0;
  // These errors mean the kernel or file system cannot make nameless files, so a named one is
  // used; any other error stops.
  if (!unnamed && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    targetError("Cannot create a temporary file for", target, errno);
  }
  // Up to 100 fresh names are tried, and only EEXIST tries again. `temporary` is cleared before
  // throwing, so the cleanup below never removes a name this call did not create.
  const auto nameTemporary = [&](const std::function<bool(const std::string&)>& create) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      temporary = temporaryName(where.leaf);
      if (create(temporary)) return;
      if (errno != EEXIST) break;
    }
    const int error = errno;
    temporary.clear();
    targetError("Cannot create a temporary file for", target, error);
  };
  if (!unnamed) {
    nameTemporary([&](const std::string& name) {
      // O_EXCL with O_NOFOLLOW never opens an existing file or link under that name.
      out = Descriptor(::openat(dir.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
      return out.get() >= 0;
    });
  }

  try {
    copyData(archive, entry, dataStart, out.get(), target);
    // The mode is set through the open descriptor after writing, so a read-only mode such as 0444
    // does not block the writes.
    if (::fchmod(out.get(), fileMode(entry)) != 0) targetError("Cannot set the permissions of", target, errno);
    auto modified = fromDosDateTime({entry.dosDate, entry.dosTime});
    struct timespec times[2];
    // The access time becomes now; the modification time is the member's, in whole seconds.
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_NOW;
    times[1].tv_sec = std::chrono::system_clock::to_time_t(modified);
    times[1].tv_nsec = 0;
    if (::futimens(out.get(), times) != 0) targetError("Cannot set the date of", target, errno);
    // A file that replaces another is on the disk before it takes the name, so a crash leaves the
    // old file or the new one, never an empty one. A new file may take its name unflushed, but
    // only while the name is free: over a file that appeared meanwhile goes a flushed one.
    const bool flushed = flushEachFile || replacing;
    if (flushed && ::fsync(out.get()) != 0) targetError("Cannot flush", target, errno);
    // The nameless file gets its hidden name only now, after the flush, with the same retries on a
    // clash.
    if (unnamed) nameTemporary([&](const std::string& name) { return fileio::linkUnnamedAt(out.get(), dir.get(), name); });
    // close can report a delayed write error, so its result counts.
    if (::close(out.release()) != 0) targetError("Cannot finish writing", target, errno);
    testPausePointWhenArmed("extracted");
    if (keepExisting) {
      // The name is taken only while it is free, in one step, so that a file that appeared since
      // the test above is kept as well; the extracted data then goes.
      bool placed = false;
      try {
        // False means the name was taken, by the earlier file or one that appeared since; then
        // only the temporary file goes.
        placed = fileio::renameWithoutReplacingAt(dir.get(), temporary, dir.get(), where.leaf);
      } catch (const std::system_error& error) {
        targetError("Cannot put the extracted file in place as", target, error.code().value());
      }
      if (!placed) ::unlinkat(dir.get(), temporary.c_str(), 0);
      return placed;
    }
    if (int fault = fileio::injectedFault(fileio::Operation::Rename)) {
      targetError("Cannot put the extracted file in place as", target, fault);
    }
    if (!flushed) {
      // RENAME_NOREPLACE succeeds only while the name is free, so an unflushed file never replaces
      // anything.
      if (::renameat2(dir.get(), temporary.c_str(), dir.get(), where.leaf.c_str(), RENAME_NOREPLACE) == 0) return true;
      // EEXIST means a file appeared meanwhile; the other three mean the flag is unsupported. In
      // each case the file is flushed and replaces the name below; any other error fails.
      if (errno != EEXIST && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        targetError("Cannot put the extracted file in place as", target, errno);
      }
      // The descriptor was already closed, so the file is reopened by its temporary name to flush
      // it.
      Descriptor written(::openat(dir.get(), temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
      if (written.get() < 0 || ::fsync(written.get()) != 0) targetError("Cannot flush", target, errno);
    }
    // A plain rename replaces whatever holds the name in one step.
    if (::renameat(dir.get(), temporary.c_str(), dir.get(), where.leaf.c_str()) != 0) {
      targetError("Cannot put the extracted file in place as", target, errno);
    }
    return true;
  } catch (...) {
    // The descriptor is closed first. A file that was never named disappears with it, and a named
    // one is unlinked.
    out.reset();
    if (!temporary.empty()) ::unlinkat(dir.get(), temporary.c_str(), 0);
    throw;
  }
}

}  // namespace strovia::platform::zip

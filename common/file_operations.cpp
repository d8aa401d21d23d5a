// QVZ_File_Dir: file existence, the find record, comparison, deletion by pattern and age, counts,
// sizes, and reading and writing text files.

#include "common/file_operations.h"

#include "common/error_log.h"
#include "common/file_attributes.h"
#include "common/file_search.h"
#include "common/path_strings.h"
#include "platform/base/file_io.h"
#include "platform/base/text.h"
#include "platform/clock.h"
#include "platform/event_pump.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>

namespace QVZ_File_Dir {
namespace {

namespace search = strovia::fileSearch;

// compare_files reads both files in blocks of this many bytes and lets window messages run between
// blocks.
constexpr std::size_t kCompareBlock = 10000;
// A FILETIME tick is 100 ns; the seconds between the 1601 and 1970 epochs make Unix time 0 equal
// 116444736000000000 ticks.
constexpr std::uint64_t kTicksPerSecond = 10'000'000;
constexpr std::uint64_t kSecondsFrom1601To1970 = 11'644'473'600;

// Must be called right after the failing call, before anything else can change errno.
[[noreturn]] void throwErrno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// stat follows links, so a link to a regular file counts as one; an empty path is false without a
// call.
bool isRegularFile(const std::string& path) {
  struct stat status {};
  return !path.empty() && stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Regular, not hidden, and not reached through a link: the entries DeleteFiles and GetFileCount see.
bool isNormalFile(const search::Pattern& pattern, const std::string& name, struct stat* statusOut = nullptr) {
  // Hidden names are dropped first; lstat does not follow links, so a link (even to a regular
  // file) is not S_ISREG and is passed over.
  if (!name.empty() && name[0] == '.') return false;
  struct stat status {};
  if (lstat(pattern.pathOf(name).c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  if (statusOut) *statusOut = status;
  return true;
}

// Times before 1601 give the zero FILETIME. Example: tv_sec 0, tv_nsec 500 gives
// 116444736000000000 + 5 ticks.
FILETIME fileTime(const struct timespec& time) {
  FILETIME result;
  const auto seconds = static_cast<std::int64_t>(time.tv_sec) + static_cast<std::int64_t>(kSecondsFrom1601To1970);
  if (seconds < 0) return result;
  result.ticks = static_cast<std::uint64_t>(seconds) * kTicksPerSecond + static_cast<std::uint64_t>(time.tv_nsec) / 100;
  return result;
}

// The creation time: the birth time where the file system keeps one, else the status change time.
FILETIME creationTime(const std::string& path, const struct stat& status) {
  struct statx extended {};
  // The birth time is used only when statx reports it in its mask; otherwise the status change
  // time stands in.
  if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &extended) == 0 && (extended.stx_mask & STATX_BTIME)) {
    struct timespec birth {};
    birth.tv_sec = extended.stx_btime.tv_sec;
    birth.tv_nsec = extended.stx_btime.tv_nsec;
    return fileTime(birth);
  }
  return fileTime(status.st_ctim);
}

WIN32_FIND_DATA notFoundRecord() {
  WIN32_FIND_DATA record;
  // "Error" and 255 blanks: the 260-character name of the record for no match.
  record.cFileName = "Error" + std::string(255, ' ');
  return record;
}

// The day (days since 1970-01-01) of a local date.
long localDay(std::chrono::system_clock::time_point instant) {
  // Only the local calendar date counts, the time of day is dropped; local 1970-01-02 gives 1.
  const std::tm t = strovia::platform::localTime(instant);
  const std::chrono::year_month_day date{std::chrono::year(t.tm_year + 1900),
                                         std::chrono::month(static_cast<unsigned>(t.tm_mon + 1)),
                                         std::chrono::day(static_cast<unsigned>(t.tm_mday))};
  return std::chrono::sys_days(date).time_since_epoch().count();
}

// For compare_files: the file the caller named when that is a file, else the trimmed name when
// FileExists finds it; nothing when neither exists. The caller's text is trimmed either way.
std::optional<std::string> fileToCompare(std::string& path) {
  // FileExists trims `path` in place, so the caller's text is kept first. Example: with a file
  // "a.txt " on disk, "a.txt " differs from its trimmed form and is a file, so it is compared;
  // with only "a.txt" on disk the trimmed name is used.
  const std::string named = path;
  const bool trimmedFound = FileExists(path);
  if (named != path && isRegularFile(named)) return named;
  if (trimmedFound) return path;
  return std::nullopt;
}

}  // namespace

// The 1601-to-1970 offset is removed in ticks; ticks before 1970 give a time point before the
// epoch.
std::chrono::system_clock::time_point FILETIME::toTimePoint() const {
  const auto sinceEpoch = static_cast<std::int64_t>(ticks) -
                          static_cast<std::int64_t>(kSecondsFrom1601To1970 * kTicksPerSecond);
  return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
      std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>(sinceEpoch)));
}

// Instants before 1601 give negative ticks, clamped to 0.
FILETIME FILETIME::fromTimePoint(std::chrono::system_clock::time_point instant) {
  const auto ticks = std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(
                         instant.time_since_epoch())
                         .count() +
                     static_cast<std::int64_t>(kSecondsFrom1601To1970 * kTicksPerSecond);
  return FILETIME{ticks < 0 ? 0 : static_cast<std::uint64_t>(ticks)};
}

bool FileExists(std::string& path) {
  try {
    // The trimmed text is written back into the caller's string.
    path = strovia::trimBlanks(path);
    // A name ending in "/" names a folder, never a file.
    if (path.empty() || path.back() == '/') return false;
    const search::Pattern pattern = search::splitPattern(path);
    std::vector<std::string> names;
    try {
      names = search::matchingNames(pattern);
    } catch (const std::system_error&) {
      return false;  // a search that fails finds nothing
    }
    // The first regular file among the matches answers true; folders, FIFOs and devices never do.
    for (const auto& name : names)
      if (isRegularFile(pattern.pathOf(name))) return true;
    return false;
  } catch (...) {
    strovia::reportCurrentException("FileExists of Modul QVZ_File_Dir", 0);
    // The detail line holds the path as trimmed.
    QVZ_ErrorLog::WriteErrorDetails(path);
    return false;
  }
}

bool FileExists(const std::string& path) {
  // Works on a copy, so the caller's text stays untrimmed.
  std::string copy = path;
  return FileExists(copy);
}

WIN32_FIND_DATA Findfile(const std::string& path) {
  try {
    const search::Pattern pattern = search::splitPattern(path);
    std::vector<std::string> names;
    try {
      names = search::matchingNames(pattern);
    } catch (const std::system_error&) {
      return notFoundRecord();
    }
    for (const auto& name : names) {
      const std::string entry = pattern.pathOf(name);
      struct stat status {};
      // When stat fails, lstat still gives a record for a dangling link; attributeBits then marks
      // it system.
      if (stat(entry.c_str(), &status) != 0 && lstat(entry.c_str(), &status) != 0) continue;
      WIN32_FIND_DATA record;
      record.dwFileAttributes = static_cast<std::uint32_t>(strovia::attributeBits(name, status, entry));
      record.ftCreationTime = creationTime(entry, status);
      record.ftLastAccessTime = fileTime(status.st_atim);
      record.ftLastWriteTime = fileTime(status.st_mtim);
      if (S_ISREG(status.st_mode)) {
        const auto size = static_cast<std::uint64_t>(status.st_size);
        // The size is split into two 32-bit halves: 5 GiB (0x140000000) gives high 1, low
        // 0x40000000. Non-regular entries keep size 0.
        record.nFileSizeHigh = static_cast<std::uint32_t>(size >> 32);
        record.nFileSizeLow = static_cast<std::uint32_t>(size & 0xFFFFFFFFu);
      }
      record.cFileName = name;
      return record;
    }
    return notFoundRecord();
  } catch (...) {
    strovia::reportCurrentException("Findfile of Modul QVZ_File_Dir", 0);
    // Unlike no match, an unexpected failure gives an empty record with an empty cFileName.
    return WIN32_FIND_DATA{};
  }
}

bool compare_files(std::string& first, std::string& second) {
  try {
    const std::optional<std::string> a = fileToCompare(first);
    const std::optional<std::string> b = fileToCompare(second);
    if (!a || !b) return false;
    strovia::fileio::File fileA = strovia::fileio::File::openForReading(*a);
    strovia::fileio::File fileB = strovia::fileio::File::openForReading(*b);
    const std::uint64_t length = fileA.size();
    // Files of different size differ without a byte being read.
    if (length != fileB.size()) return false;
    std::array<char, kCompareBlock> blockA{};
    std::array<char, kCompareBlock> blockB{};
    std::uint64_t remaining = length;
    while (remaining > 0) {
      // A 25000-byte file is read as 10000, 10000 and 5000 bytes.
      const std::size_t want = remaining < kCompareBlock ? static_cast<std::size_t>(remaining) : kCompareBlock;
      const std::size_t gotA = fileA.read(blockA.data(), want);
      const std::size_t gotB = fileB.read(blockB.data(), want);
      // A file that shrank while it was read is not the file that was measured.
      if (gotA != want || gotB != want) return false;
      if (std::memcmp(blockA.data(), blockB.data(), want) != 0) return false;
      remaining -= want;
      DoEvents();
    }
    return true;
  } catch (...) {
    strovia::reportCurrentException("compare_files of Modul QVZ_File_Dir", 0);
    return false;
  }
}

void DeleteFiles(const std::string& pattern, long days) {
  std::string current;
  try {
    // This return leaves the function, so no window messages run for such a pattern.
    if (strovia::endsWith(pattern, "*.*")) return;
    // The files are looked up and deleted in one and the same folder: the pattern's own folder (the
    // current folder for a bare name), never another one.
    const search::Pattern parts = search::splitPattern(pattern);
    // Example: today is day 100 and days is 7, so lastDay is 93; a file last changed on day 93 is
    // deleted, one from day 94 kept. With days 0, today's files go too.
    const long lastDay = localDay(strovia::platform::clock().wallNow()) - days;
    std::vector<std::string> names;
    try {
      names = search::matchingNames(parts);
    } catch (const std::system_error&) {
      // A search that fails deletes nothing and is not reported.
      names.clear();
    }
    for (const auto& name : names) {
      struct stat status {};
      if (!isNormalFile(parts, name, &status)) continue;
      // Kept outside the try block so the report can name the file being deleted.
      current = parts.pathOf(name);
      const auto modified = std::chrono::system_clock::time_point(
          std::chrono::duration_cast<std::chrono::system_clock::duration>(
              std::chrono::seconds(status.st_mtim.tv_sec) + std::chrono::nanoseconds(status.st_mtim.tv_nsec)));
      if (localDay(modified) > lastDay) continue;
      // FileExists trims `current` in place; a file gone since the search is skipped.
      if (!FileExists(current)) continue;
      // A file that vanished just before unlink is passed over; any other failure ends the loop
      // and is reported.
      if (unlink(current.c_str()) != 0 && errno != ENOENT) throwErrno("cannot delete " + current);
    }
  } catch (...) {
    strovia::reportCurrentException("DeleteFiles of Modul QVZ_File_Dir", 0);
    // `current` is empty when no file was reached yet.
    QVZ_ErrorLog::WriteErrorDetails(current, pattern);
  }
  // Runs after success and after a reported failure alike.
  DoEvents();
}

long GetFileCount(const std::string& pattern) {
  long count = 0;
  try {
    const search::Pattern parts = search::splitPattern(pattern);
    for (const auto& name : search::matchingNames(parts))
      if (isNormalFile(parts, name)) ++count;
  } catch (...) {
    // Any failure, a failing search included, gives 0 without a report; a partial count is
    // dropped.
    count = 0;
  }
  DoEvents();
  return count;
}

double filelenDbl(const std::string& path) {
  double size = 0;
  try {
    struct stat status {};
    // stat follows links, so a link gives its target's size; a missing file or folder is reported
    // with its path and gives 0.
    if (stat(path.c_str(), &status) != 0) throwErrno("File not found: " + path);
    if (!S_ISREG(status.st_mode)) throw std::system_error(EISDIR, std::generic_category(), "not a file: " + path);
    size = static_cast<double>(status.st_size);
  } catch (...) {
    strovia::reportCurrentException("filelenDbl of Modul QVZ_File_Dir", 0);
    QVZ_ErrorLog::WriteErrorDetails(path);
    size = 0;
  }
  DoEvents();
  return size;
}

std::string ReadFileText(const std::string& path) {
  try {
    // A missing or non-regular path gives "" without being opened; read failures also give ""
    // without a report.
    if (!isRegularFile(path)) return "";
    strovia::fileio::File file = strovia::fileio::File::openForReading(path);
    std::string text(static_cast<std::size_t>(file.size()), '\0');
    // Cut to the bytes actually read, so a file that shrank since its size was taken gives the
    // shorter text.
    text.resize(file.read(text.data(), text.size()));
    return text;
  } catch (...) {
    return "";
  }
}

void WriteFileW(const std::string& path, const std::string& text, bool append) {
  try {
    CreateDirectoryStruct(sParsePath(path));
    const std::string line = text + "\r\n";
    if (!append) {
      strovia::fileio::ReplacingFile replacement(path);
      replacement.write(line.data(), line.size());
      replacement.commit(true);
      return;
    }
    // O_APPEND puts every write at the end of the file; a missing file is created.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) throwErrno("cannot open " + path);
    std::size_t done = 0;
    while (done < line.size()) {
      const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
      // An interrupted write is retried; a short write continues from `done`.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        // errno is saved because close may change it before throwErrno reads it.
        const int saved = errno;
        ::close(fd);
        errno = saved;
        throwErrno("cannot write " + path);
      }
      done += static_cast<std::size_t>(n);
    }
    // A failing close is reported too, since a write error can first show there.
    if (::close(fd) != 0) throwErrno("cannot write " + path);
  } catch (...) {
    strovia::reportCurrentException("WriteFileW of Modul QVZ_File_Dir", 0);
  }
}

}  // namespace QVZ_File_Dir

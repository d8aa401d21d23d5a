/*
 * Builds the run log's lines and writes them to a file opened for appending. RunLog holds one
 * descriptor, a buffer of pending lines and a flag that says whether every line reached the file.
 * open resets the flag, writeLine dates and buffers each line, flush writes the buffer out, and
 * close flushes and closes, sending failures to the error log instead of throwing. The free
 * functions build the fixed-width texts of a stored, skipped, split or locked file.
 */
#include "engine/run_log.h"

#include "common/error_log.h"
#include "engine/display_path.h"
#include "platform/base/file_io.h"
#include "platform/clock.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace strovia::engine {
namespace {

constexpr int kPathWidth = 65;
constexpr std::size_t kPathFieldWidth = 66;
constexpr std::size_t kSizeFieldWidth = 11;
constexpr std::size_t kBlockSize = 64 * 1024;

}  // namespace

void RunLog::open(const std::string& path) {
  // Closing first flushes and releases a log that is still open, so reopening never leaks a
  // descriptor.
  close();
  // O_NOFOLLOW refuses a symbolic link at the path, and O_CLOEXEC keeps the descriptor out of
  // started programs.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "Cannot open the run log " + path);
  fd_ = fd;
  path_ = path;
  whole_ = true;
}

void RunLog::close() noexcept {
  if (fd_ >= 0) {
    try {
      flush();
    } catch (...) {
      reportCurrentException("RunLog.close", 1, false);
    }
    // A write error that the file system delays shows only here: the log then lacks lines.
    int error = fileio::injectedFault(fileio::Operation::Close);
    // A fault injected for the close counts like a failed close. EINTR is not taken as a failure,
    // and the descriptor is given up either way.
    if (::close(fd_) != 0 && errno != EINTR && error == 0) error = errno;
    if (error != 0) {
      whole_ = false;
      try {
        // Thrown and caught at once so that reportCurrentException can log it while close stays
        // noexcept.
        throw std::system_error(error, std::generic_category(), "Cannot close the run log " + path_);
      } catch (...) {
        reportCurrentException("RunLog.close", 2, false);
      }
    }
  }
  fd_ = -1;
  // Lines still buffered after a failed flush are dropped, so a later open starts empty.
  pending_.clear();
}

void RunLog::writeLine(const std::string& text) {
  if (fd_ < 0) return;
  pending_ += runLogLine(text, platform::clock().wallNow());
  pending_ += "\r\n";
  // The buffer is written once it holds 65536 bytes or more. The rest waits for the next block or
  // for close.
  if (pending_.size() >= kBlockSize) flush();
}

void RunLog::flush() {
  std::size_t written = 0;
  while (written < pending_.size()) {
    // The loop handles partial writes: it resumes after the bytes written, and EINTR retries.
    const ssize_t n = ::write(fd_, pending_.data() + written, pending_.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      // The buffer is cleared on failure so that a later flush cannot write those lines twice.
      pending_.clear();
      whole_ = false;
      throw std::system_error(error, std::generic_category(), "Cannot write to the run log " + path_);
    }
    written += static_cast<std::size_t>(n);
  }
  pending_.clear();
}

std::string runLogLine(const std::string& text, std::chrono::system_clock::time_point instant) {
  const std::tm t = platform::localTime(instant);
  char stamp[80];
  // tm_mon counts from 0 and tm_year from 1900, hence the +1 and +1900.
  std::snprintf(stamp, sizeof stamp, "%02d.%02d.%04d %02d:%02d:%02d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900,
                t.tm_hour, t.tm_min, t.tm_sec);
  return std::string(stamp) + " " + text;
}

std::string pathField(const std::string& path) {
  // Control characters in a name (LF, CR, TAB ...) get the error log's visible escapes, so a name
  // can neither split its line nor add one; the width is measured on the escaped form.
  const std::string visible = errorlog::escapeControls(path);
  // The blanks fill up the path's own first 65 characters to 66, as the line was always measured.
  const std::size_t shown = std::min(characterCount(visible), static_cast<std::size_t>(kPathWidth));
  // A 70-character path is cut to 65 and padded with 1 blank; a 10-character path gets 56 blanks.
  return shorten_path(visible, kPathWidth) + std::string(kPathFieldWidth - shown, ' ');
}

std::string sizeField(std::uint64_t bytes) {
  std::string number = std::to_string(bytes);
  // A count of 11 or more digits gets no blanks and widens the line.
  if (number.size() < kSizeFieldWidth) number.append(kSizeFieldWidth - number.size(), ' ');
  return number;
}

long compressionRatio(std::uint64_t compressed, std::uint64_t uncompressed) {
  if (uncompressed == 0) return 0;
  // For compressed 93 and uncompressed 100 this gives 7. For compressed 102 it gives -2.
  const double ratio = (1.0 - static_cast<double>(compressed) / static_cast<double>(uncompressed)) * 100.0;
  return static_cast<long>(std::nearbyint(ratio));  // the default rounding: halves to even
}

std::string ratioText(long ratio) {
  std::string digits = std::to_string(std::labs(ratio));
  // The absolute value is padded, so -2 becomes "-02" and 7 becomes "07".
  if (digits.size() < 2) digits.insert(0, "0");
  return (ratio < 0 ? "-" : "") + digits;
}

std::string storedFileLine(const std::string& path, std::uint64_t uncompressed, std::uint64_t compressed) {
  return pathField(path) + sizeField(uncompressed) + "--> " + sizeField(compressed) +
         ratioText(compressionRatio(compressed, uncompressed)) + " %";
}

std::string skippedFileLine(const std::string& path) { return pathField(path) + "to large - file was skipped"; }
std::string splitFileLine(const std::string& path) { return pathField(path) + "to large - file was splitted"; }
std::string lockedFileLine(const std::string& path) { return pathField(path) + "File locked - skipped backup"; }

}  // namespace strovia::engine

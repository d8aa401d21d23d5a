#pragma once
// The run log: one plain-text file per archive part, beside the part in the temporary folder, that
// gets one line per file (CR LF line ends):
//   dd.mm.yyyy hh:mm:ss <line text>
// and the line texts that the archive writer puts into it and on top of the news box:
//   stored    <path field><uncompressed size field>--> <compressed size field><ratio> %
//   skipped   <path field>to large - file was skipped
//   split     <path field>to large - file was splitted          (news box only)
//   locked    <path field>File locked - skipped backup
// The path field is the path's display form (width 65) padded with blanks to 66 characters (a
// longer path is cut to 65 and followed by one blank); a size field is the byte count followed by
// blanks to 11 characters; the ratio is (1 - compressed / uncompressed) x 100 rounded to a whole
// number (halves to even), at least two digits ("07", "100", "-02"), 0 for an empty file.
// Characters are counted as UTF-8 characters, never bytes.

#include <chrono>
#include <cstdint>
#include <string>

namespace strovia::engine {

class RunLog {
 public:
  RunLog() = default;
  ~RunLog() { close(); }
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;

  // Opens `path` for appending, creating it (mode 0600) when missing. Throws std::system_error.
  void open(const std::string& path);
  // Writes what is buffered and closes; a write or a close that fails there goes to the error log
  // and leaves the log not whole. Harmless when nothing is open.
  void close() noexcept;
  bool isOpen() const { return fd_ >= 0; }
  // False once a line could not be written, or the close failed, since the log was last opened
  // (the file may then lack lines): such a log is not delivered. Stays after close.
  bool whole() const { return whole_; }
  const std::string& path() const { return path_; }
  // Appends the date and time of the program's clock, one blank, `text` and CR LF. The lines are
  // written in blocks (one write per line would cost a system call per file); throws
  // std::system_error when a block cannot be written.
  void writeLine(const std::string& text);

 private:
  void flush();

  int fd_ = -1;
  std::string path_;
  std::string pending_;
  bool whole_ = true;
};

// The line `text` as the log stores it, dated `instant` (local time), without its line end.
std::string runLogLine(const std::string& text, std::chrono::system_clock::time_point instant);

// The pieces and lines of the archive writer.
std::string pathField(const std::string& path);
std::string sizeField(std::uint64_t bytes);
long compressionRatio(std::uint64_t compressed, std::uint64_t uncompressed);
std::string ratioText(long ratio);
std::string storedFileLine(const std::string& path, std::uint64_t uncompressed, std::uint64_t compressed);
std::string skippedFileLine(const std::string& path);
std::string splitFileLine(const std::string& path);
std::string lockedFileLine(const std::string& path);

}  // namespace strovia::engine

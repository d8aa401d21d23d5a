#pragma once
// QVZ_File_Dir, file and folder operations on POSIX paths: existence tests, folder creation level by
// level, deletion of a folder tree and of files by name pattern and age, counts and sizes, a whole
// text file and one written line, a byte comparison, and the find record of one file.
//
// Name patterns: a folder followed by a file-name pattern with "*" (any run of characters) and "?"
// (one character); case counts, as in Linux file names; a pattern ending in ".*" also matches names
// without a dot, so "*.*" matches every name. Only the last component may hold wildcards.
//
// Which entries a search sees (file attributes as on Linux, see GetAttributes):
// - FileExists: regular files, hidden ones (".name") included; never a folder, and never a FIFO,
//   socket or device (such entries are never opened as files).
// - DeleteFiles, GetFileCount: regular files that are not hidden; symbolic links are passed over,
//   so a deletion never reaches a file outside the folder it was given.
//
// Every operation catches its own failures, reports them to the error log where each says so,
// and returns a neutral result. DirExists (and with it CreateDirectoryStruct and WriteFileW), DelDir,
// DeleteFiles, GetFileCount and filelenDbl let pending window messages run before they return.

#include <chrono>
#include <cstdint>
#include <string>

namespace QVZ_File_Dir {

// A file time: 100-nanosecond intervals since 1601-01-01 00:00 UTC (universal time).
struct FILETIME {
  std::uint64_t ticks = 0;
  std::chrono::system_clock::time_point toTimePoint() const;
  static FILETIME fromTimePoint(std::chrono::system_clock::time_point instant);
  friend bool operator==(const FILETIME&, const FILETIME&) = default;
};

// The find record of one directory entry.
struct WIN32_FIND_DATA {
  std::uint32_t dwFileAttributes = 0;
  FILETIME ftCreationTime;  // the birth time where the file system keeps one, else the change time
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  std::uint32_t nFileSizeHigh = 0;
  std::uint32_t nFileSizeLow = 0;
  std::uint32_t dwReserved0 = 0;
  std::uint32_t dwReserved1 = 0;
  std::string cFileName;           // the entry's name ("Error" and blanks to 260 when nothing matched)
  std::string cAlternateFileName;  // no short names on Linux: empty
};

// True when `path` is a folder (a link to a folder counts).
bool DirExists(const std::string& path);
// Trims blanks from both ends of the caller's text, then: true when a file matches it (wildcards
// allowed). An empty path, or one ending in "/", gives false without a search.
bool FileExists(std::string& path);
bool FileExists(const std::string& path);
// Creates every missing folder of `path`, one level at a time from the root down.
void CreateDirectoryStruct(const std::string& path);
// The record of the first entry (in name order) that matches `path`.
WIN32_FIND_DATA Findfile(const std::string& path);
// True when both files exist and hold the same bytes. Both texts are trimmed as FileExists trims
// them; where the untrimmed name is itself a file (Linux names may end in blanks) that file is
// compared, the one the caller named.
[[nodiscard]] bool compare_files(std::string& first, std::string& second);
// Deletes the folder (one trailing "/" removed) with everything below it; read-only files and
// folders included, symbolic links removed as links and never followed. True when it is gone.
[[nodiscard]] bool DelDir(const std::string& path);
// Deletes everything inside the folder (one trailing "/" removed) but its entry `keep`, in the same
// way; the folder itself stays. A folder that is a symbolic link is not entered. True when nothing
// else stayed.
[[nodiscard]] bool EmptyDir(const std::string& path, const std::string& keep);
// Deletes the files that match `pattern` and whose day of last modification is on or before today
// minus `days`. A pattern ending in "*.*" deletes nothing.
void DeleteFiles(const std::string& pattern, long days);
// The number of files that match `pattern`.
long GetFileCount(const std::string& pattern);
// The size of a file in bytes (0 when it cannot be read, reported).
double filelenDbl(const std::string& path);
// The whole content of a text file ("" when it cannot be read).
std::string ReadFileText(const std::string& path);
// Writes `text` and CR LF: appended when `append` is true, else replacing the file (written under a
// temporary name and renamed into place). The file's folder is created first.
void WriteFileW(const std::string& path, const std::string& text, bool append);

}  // namespace QVZ_File_Dir

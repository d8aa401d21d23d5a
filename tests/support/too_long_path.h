#pragma once
// A file whose path is longer than the system takes (PATH_MAX: 4096 bytes with its end), as deep
// trees have on a real disk: its folder's path is short enough to be listed, so a walk finds the
// file, but every call that names the file by its whole path fails with ENAMETOOLONG ("File name
// too long"). The file is made and removed through its folder. Below, files at such paths are
// written and read one folder at a time.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace strovia::test {

class TooLongPathFile {
 public:
  // A file holding `bytes`, named with 200 bytes, at the end of a chain of folders below `base`.
  TooLongPathFile(const std::filesystem::path& base, const std::string& bytes) : folder_(base) {
    while (folder_.string().size() < 3790) folder_ /= std::string(200, 'd');
    folder_ /= std::string(3990 - folder_.string().size() - 1, 'e');
    std::filesystem::create_directories(folder_);
    path_ = folder_ / name_;
    const int folder = ::open(folder_.c_str(), O_DIRECTORY | O_RDONLY);
    const int file = ::openat(folder, name_.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    const bool written = file >= 0 && ::write(file, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    if (file >= 0) ::close(file);
    if (folder >= 0) ::close(folder);
    if (!written || path_.string().size() <= 4095) throw std::runtime_error("cannot make " + path_.string());
  }
  ~TooLongPathFile() {
    const int folder = ::open(folder_.c_str(), O_DIRECTORY | O_RDONLY);
    if (folder < 0) return;
    ::unlinkat(folder, name_.c_str(), 0);
    ::close(folder);
  }
  TooLongPathFile(const TooLongPathFile&) = delete;
  TooLongPathFile& operator=(const TooLongPathFile&) = delete;

  const std::filesystem::path& path() const { return path_; }
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  std::string name_ = std::string(200, 'f');
  std::filesystem::path path_;
};

// A file at `relative` below `base` whose whole path may be longer than the system takes: its
// folders are made and opened one at a time. Writes `bytes` into it (made or truncated).
inline void writeFileBelow(const std::filesystem::path& base, const std::string& relative, const std::string& bytes) {
  int folder = ::open(base.c_str(), O_DIRECTORY | O_RDONLY);
  std::string rest = relative;
  for (std::size_t slash; folder >= 0 && (slash = rest.find('/')) != std::string::npos; rest.erase(0, slash + 1)) {
    const std::string part = rest.substr(0, slash);
    ::mkdirat(folder, part.c_str(), 0755);
    const int child = ::openat(folder, part.c_str(), O_DIRECTORY | O_RDONLY);
    ::close(folder);
    folder = child;
  }
  const int file = folder < 0 ? -1 : ::openat(folder, rest.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
  const bool written = file >= 0 && ::write(file, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  if (file >= 0) ::close(file);
  if (folder >= 0) ::close(folder);
  if (!written) throw std::runtime_error("cannot write " + relative);
}

// What the file at `relative` below `base` holds, its folders opened one at a time; "<missing>"
// when it cannot be read.
inline std::string readFileBelow(const std::filesystem::path& base, const std::string& relative) {
  int folder = ::open(base.c_str(), O_DIRECTORY | O_RDONLY);
  std::string rest = relative;
  for (std::size_t slash; folder >= 0 && (slash = rest.find('/')) != std::string::npos; rest.erase(0, slash + 1)) {
    const int child = ::openat(folder, rest.substr(0, slash).c_str(), O_DIRECTORY | O_RDONLY);
    ::close(folder);
    folder = child;
  }
  const int file = folder < 0 ? -1 : ::openat(folder, rest.c_str(), O_RDONLY);
  std::string bytes;
  char block[4096];
  ssize_t n = 0;
  while (file >= 0 && (n = ::read(file, block, sizeof block)) > 0) bytes.append(block, static_cast<std::size_t>(n));
  if (file >= 0) ::close(file);
  if (folder >= 0) ::close(folder);
  return file < 0 || n < 0 ? "<missing>" : bytes;
}

}  // namespace strovia::test

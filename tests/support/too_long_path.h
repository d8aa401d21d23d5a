#pragma once
// A file whose path is longer than the system takes (PATH_MAX: 4096 bytes with its end), as deep
// trees have on a real disk: its folder's path is short enough to be listed, so a walk finds the
// file, but every call that names the file by its whole path fails with ENAMETOOLONG ("File name
// too long"). The file is made and removed through its folder.

#include <fcntl.h>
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

}  // namespace strovia::test

#include "common/staged_copy.h"

#include "common/file_operations.h"
#include "platform/event_pump.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

namespace strovia::destinations {

namespace fs = std::filesystem;

StagedCopy::StagedCopy(std::string source, std::string target)
    : source_(std::move(source)), target_(std::move(target)), file_(target_) {}

void StagedCopy::write(std::vector<char>& buffer) {
  fileio::File input = fileio::File::openForReading(source_);
  for (;;) {
    const std::size_t n = input.read(buffer.data(), buffer.size());
    if (n == 0) break;
    file_.write(buffer.data(), n);
    DoEvents();
  }
}

void StagedCopy::write() {
  std::vector<char> buffer(std::size_t{1} << 20);
  write(buffer);
}

bool StagedCopy::matchesSource() {
  std::string source = source_;
  std::string written = file_.temporaryPath().string();
  return QVZ_File_Dir::compare_files(source, written);
}

void StagedCopy::commit(bool sync, bool keepModificationTime) {
  std::error_code ec;
  const fs::file_time_type modified = keepModificationTime ? fs::last_write_time(source_, ec) : fs::file_time_type{};
  if (keepModificationTime && !ec) fs::last_write_time(file_.temporaryPath(), modified, ec);
  file_.commit(sync);
}

void StagedCopy::keepPermissions() {
  struct stat status {};
  if (::stat(source_.c_str(), &status) != 0) throw std::system_error(errno, std::generic_category(), source_);
  file_.setPermissions(status.st_mode & 0777);
}

bool isMediumFull(const std::system_error& error) {
  const std::error_code code = error.code();
  return code == std::errc::no_space_on_device || code == std::errc::file_too_large ||
         code == std::error_code(EDQUOT, std::generic_category());
}

}  // namespace strovia::destinations

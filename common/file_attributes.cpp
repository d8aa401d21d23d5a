#include "common/file_attributes.h"

#include "common/error_log.h"

#include <cerrno>
#include <system_error>
#include <utility>

namespace strovia {
namespace {

ArchiveBitSource& archiveBitSource() {
  static ArchiveBitSource source;
  return source;
}

std::string lastComponent(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Hidden: a name that begins with ".".
bool hiddenName(const std::string& name) { return name.size() > 1 && name[0] == '.' && name != ".."; }

}  // namespace

void setArchiveBitSource(ArchiveBitSource source) {
  archiveBitSource() = std::move(source);
}

std::int32_t attributeBits(const std::string& name, const struct stat& status, const std::string& path) {
  std::int32_t bits = 0;
  if ((status.st_mode & S_IWUSR) == 0) bits |= kAttrReadOnly;
  if (hiddenName(name)) bits |= kAttrHidden;
  if (S_ISDIR(status.st_mode)) {
    bits |= kAttrDirectory;
  } else if (!S_ISREG(status.st_mode)) {
    bits |= kAttrSystem;
  } else {
    const auto& source = archiveBitSource();
    if (!source || source(path, status)) bits |= kAttrArchive;
  }
  return bits;
}

}  // namespace strovia

namespace A_Strovia_Sub {

std::int32_t GetAttributes(const std::string& path, std::optional<struct stat>* status) {
  return GetAttributes(path, strovia::readPathStatus(path), status);
}

std::int32_t GetAttributes(const std::string& path, const strovia::PathStatus& read, std::optional<struct stat>* status) {
  try {
    if (status) status->reset();
    if (read.error != 0) {
      if (read.error != ENOENT && read.error != ENOTDIR) throw std::system_error(read.error, std::generic_category(), path);
      // A link whose target is missing is still an entry: neither a file nor a folder.
      if (!read.linkOnly) return -1;
    } else if (status) {
      *status = read.status;
    }
    return strovia::attributeBits(strovia::lastComponent(path), read.status, path);
  } catch (...) {
    strovia::reportCurrentException("GetAttributes of Modul A_Strovia_Sub", 0);
    // Not known to be unchanged: a changed file, so that a run that takes changed files takes it
    // and says why it could not be read, instead of passing over it without a word.
    return strovia::kAttrArchive | (strovia::hiddenName(strovia::lastComponent(path)) ? strovia::kAttrHidden : 0);
  }
}

}  // namespace A_Strovia_Sub

#include "common/ini_file.h"

#include "common/error.h"
#include "common/ini_document.h"
#include "common/program_folder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace {

using strovia::ini::Document;
namespace fs = std::filesystem;

// Error numbers as the error log has always shown them.
constexpr long kPermissionDenied = 70;
constexpr long kPathFileAccessError = 75;
constexpr long kPathNotFound = 76;

[[noreturn]] void throwFileError(const std::string& path, int error) {
  long number = kPathFileAccessError;
  if (error == ENOENT || error == ENOTDIR) number = kPathNotFound;
  if (error == EACCES || error == EPERM || error == EROFS) number = kPermissionDenied;
  throw strovia::Error(number, "Cannot open the INI file " + path + ": " + std::strerror(error));
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// Identifies one version of a file on disk. Every write replaces the file by a new one (a new
// inode), so a change shows even when size and times happen to match.
struct FileSignature {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};

  static FileSignature of(const struct stat& st) { return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim}; }
  bool operator==(const FileSignature& o) const {
    return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
           changed.tv_nsec == o.changed.tv_nsec;
  }
};

// Parsed files, shared by every clsINI object of the process.
class DocumentCache {
 public:
  std::shared_ptr<const Document> find(const std::string& path, const FileSignature& signature) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(path);
    return it != entries_.end() && it->second.signature == signature ? it->second.document : nullptr;
  }
  void store(const std::string& path, const FileSignature& signature, std::shared_ptr<const Document> document) {
    std::lock_guard lock(mutex_);
    if (entries_.size() >= kMaxEntries) entries_.clear();
    entries_[path] = {signature, std::move(document)};
  }
  void clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
  }

 private:
  static constexpr std::size_t kMaxEntries = 32;
  struct Entry {
    FileSignature signature;
    std::shared_ptr<const Document> document;
  };
  std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
};

DocumentCache& cache() {
  static DocumentCache instance;
  return instance;
}

std::string readAll(int fd, std::size_t sizeHint) {
  std::string bytes;
  bytes.reserve(sizeHint);
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return bytes;
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "read");
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

// The document in `path`; an empty one when the file does not exist. Throws strovia::Error when it
// exists but cannot be read.
std::shared_ptr<const Document> loadDocument(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return std::make_shared<const Document>();
    throwFileError(path, errno);
  }
  if (auto cached = cache().find(path, FileSignature::of(st))) return cached;

  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ENOENT) return std::make_shared<const Document>();
    throwFileError(path, errno);
  }
  if (::fstat(fd.get(), &st) != 0) throwFileError(path, errno);
  if (!S_ISREG(st.st_mode)) throwFileError(path, EISDIR);
  std::string bytes;
  try {
    bytes = readAll(fd.get(), static_cast<std::size_t>(st.st_size));
  } catch (const std::system_error& e) {
    throwFileError(path, e.code().value());
  }
  auto document = std::make_shared<const Document>(Document::parse(bytes));
  cache().store(path, FileSignature::of(st), document);
  return document;
}

// Writes `bytes` to `target` through a temporary file in the same folder: flushed, mode 0600,
// renamed into place. False (and nothing left behind) when any step fails.
bool replaceAtomically(const fs::path& target, const std::string& bytes) {
  std::string temporary = (target.parent_path() / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
  FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (fd.get() < 0) return false;
  bool ok = ::fchmod(fd.get(), S_IRUSR | S_IWUSR) == 0;
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  ok = ok && ::fsync(fd.get()) == 0;
  ok = fd.close() && ok;
  ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

// Applies `edit` to the file's document and writes the result when it changed. A file that cannot
// be read or written keeps its content; the write is then lost without a report.
void modifyFile(const std::string& path, const std::function<bool(Document&)>& edit) {
  fs::path target = path;
  // Replace the file a symbolic link points to, not the link.
  struct stat link{};
  if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    std::error_code ec;
    target = fs::weakly_canonical(target, ec);
    if (ec) return;
  }

  std::shared_ptr<const Document> current;
  try {
    current = loadDocument(target.string());
  } catch (const strovia::Error&) {
    return;
  }
  Document updated = *current;
  if (!edit(updated)) return;
  // A file the user made read-only stays as it is (a rename would replace it regardless).
  if (::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0) return;

  const std::string bytes = updated.serialize();
  cache().clear();
  if (!replaceAtomically(target, bytes)) return;
  struct stat st{};
  if (::stat(path.c_str(), &st) == 0) {
    cache().store(path, FileSignature::of(st), std::make_shared<const Document>(std::move(updated)));
  }
}

std::string joinNames(const std::vector<std::string>& names) {
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) list += '\0';
    list += names[i];
  }
  return list;
}

}  // namespace

clsINI::clsINI() {
  ResetINIFilePath();
  defaultReturnValue_.clear();
}

void clsINI::ResetINIFilePath() {
  std::string folder = strovia::programFolder();
  if (folder.empty() || folder.back() != '/') folder += '/';
  iniFile_ = folder + strovia::programFileName() + ".ini";
}

const std::string& clsINI::chooseFile(const std::string& INIFileLoc) const {
  return INIFileLoc.empty() ? iniFile_ : INIFileLoc;
}

void clsINI::EnsureINIFile() {
  FileDescriptor fd(::open(iniFile_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR));
  if (fd.get() < 0) throwFileError(iniFile_, errno);
}

void clsINI::CreateKeyValue(const std::string& section, const std::string& key, const std::string& value,
                            const std::string& INIFileLoc) {
  strovia::ini::checkSectionName(section);
  strovia::ini::checkKeyName(key);
  modifyFile(chooseFile(INIFileLoc), [&](Document& doc) { return doc.setValue(section, key, value); });
}

void clsINI::CreateKey(const std::string& section, const std::string& key, const std::string& INIFileLoc) {
  CreateKeyValue(section, key, {}, INIFileLoc);
}

void clsINI::DeleteKeyValue(const std::string& section, const std::string& key, const std::string& INIFileLoc) {
  CreateKeyValue(section, key, {}, INIFileLoc);
}

std::string clsINI::GetKeyValue(const std::string& section, const std::string& key, const std::string& INIDefaultValue,
                                const std::string& INIFileLoc) {
  EnsureINIFile();
  const auto doc = loadDocument(chooseFile(INIFileLoc));
  const std::string* value = doc->value(section, key);
  return value && !value->empty() ? *value : INIDefaultValue;
}

std::string clsINI::GetKeysInSection(const std::string& section, const std::string& INIFileLoc) {
  EnsureINIFile();
  const auto doc = loadDocument(chooseFile(INIFileLoc));
  if (!doc->hasSection(section)) return defaultReturnValue_;
  return joinNames(doc->keys(section));
}

std::string clsINI::GetSections(const std::string& INIFileLoc) {
  EnsureINIFile();
  return joinNames(loadDocument(chooseFile(INIFileLoc))->sectionNames());
}

void clsINI::DeleteKey(const std::string& section, const std::string& key, const std::string& INIFileLoc) {
  modifyFile(chooseFile(INIFileLoc), [&](Document& doc) { return doc.removeKey(section, key); });
}

void clsINI::DeleteSection(const std::string& section, const std::string& INIFileLoc) {
  modifyFile(chooseFile(INIFileLoc), [&](Document& doc) { return doc.removeSection(section); });
}

void clsINI::RenameKey(const std::string& section, const std::string& CurrentKey, const std::string& NewKey,
                       const std::string& INIFileLoc) {
  EnsureINIFile();
  strovia::ini::checkSectionName(section);
  strovia::ini::checkKeyName(NewKey);
  modifyFile(chooseFile(INIFileLoc), [&](Document& doc) {
    const std::string* current = doc.value(section, CurrentKey);
    if (CurrentKey == NewKey) return current ? false : doc.setValue(section, NewKey, {});
    const std::string value = current ? *current : std::string();
    const bool written = doc.setValue(section, NewKey, value);
    return doc.removeKey(section, CurrentKey) || written;
  });
}

void clsINI::RenameSection(const std::string& CurrentSection, const std::string& NewSection,
                           const std::string& INIFileLoc) {
  EnsureINIFile();
  strovia::ini::checkSectionName(NewSection);
  modifyFile(chooseFile(INIFileLoc), [&](Document& doc) {
    if (strovia::ini::sectionKey(CurrentSection) == strovia::ini::sectionKey(NewSection)) {
      return doc.respellSection(CurrentSection, NewSection);
    }
    bool changed = false;
    for (const auto& key : doc.keys(CurrentSection)) {
      const std::string value = *doc.value(CurrentSection, key);
      changed = doc.setValue(NewSection, key, value) || changed;
    }
    return doc.removeSection(CurrentSection) || changed;
  });
}

namespace strovia {

std::vector<std::string> splitNameList(const std::string& list) {
  std::vector<std::string> names;
  if (list.empty()) return names;
  std::size_t start = 0;
  for (std::size_t nul = list.find('\0'); nul != std::string::npos; nul = list.find('\0', start)) {
    names.push_back(list.substr(start, nul - start));
    start = nul + 1;
  }
  names.push_back(list.substr(start));
  return names;
}

}  // namespace strovia

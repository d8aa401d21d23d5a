/*
 * Implements clsINI on a process-wide cache of parsed documents keyed by path. Reads go through
 * loadDocument, which reuses a cached document while the file's stat signature matches. Single
 * writes go through modifyFile: it loads a copy, applies an edit lambda that reports whether
 * anything changed, and only then calls storeDocument, which clears the cache, replaces the file
 * and caches what it wrote. FileEdit holds its own copy and writes it through storeDocument only
 * on Commit.
 */
#include "common/ini_file.h"

#include "common/error_log.h"
#include "common/program_folder.h"
#include "platform/base/error.h"
#include "platform/base/file_io.h"
#include "platform/base/ini_document.h"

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

// Error numbers as the error log shows them for file failures.
constexpr long kPermissionDenied = 70;
constexpr long kPathFileAccessError = 75;
constexpr long kPathNotFound = 76;

// Any errno other than the listed ones gives kPathFileAccessError, for example ENOSPC from a full
// disk.
[[noreturn]] void throwFileError(const std::string& path, int error) {
  long number = kPathFileAccessError;
  if (error == ENOENT || error == ENOTDIR) number = kPathNotFound;
  if (error == EACCES || error == EPERM || error == EROFS) number = kPermissionDenied;
  throw strovia::Error(number, "Cannot open the INI file " + path + ": " + std::strerror(error));
}

// Identifies one version of a file on disk. Every write replaces the file by a new one (a new
// inode), so a change shows even when size and times happen to match.
struct FileSignature {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};

  // Both nanosecond fields are compared, so a rewrite within the same second still shows as a
  // change.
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
  // Gives nullptr both for an unknown path and for a file that changed since it was stored, so the
  // caller parses again.
  std::shared_ptr<const Document> find(const std::string& path, const FileSignature& signature) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(path);
    return it != entries_.end() && it->second.signature == signature ? it->second.document : nullptr;
  }
  void store(const std::string& path, const FileSignature& signature, std::shared_ptr<const Document> document) {
    std::lock_guard lock(mutex_);
    // Past kMaxEntries the whole map is dropped, not one entry; documents already handed out live
    // on through their shared_ptr.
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

// The document in `path`; an empty one when the file does not exist. Throws strovia::Error when it
// exists but cannot be read.
std::shared_ptr<const Document> loadDocument(const std::string& path) {
  struct stat st{};
  // A missing file reads as empty; any other stat failure throws, and so does a path that is not a
  // regular file (reported as EISDIR).
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return std::make_shared<const Document>();
    throwFileError(path, errno);
  }
  if (!S_ISREG(st.st_mode)) throwFileError(path, EISDIR);
  const FileSignature before = FileSignature::of(st);
  if (auto cached = cache().find(path, before)) return cached;

  std::string bytes;
  try {
    bytes = strovia::fileio::readWholeFile(path);
  } catch (const std::system_error& e) {
    // The file may vanish between stat and read; that also counts as an empty document.
    if (e.code().value() == ENOENT) return std::make_shared<const Document>();
    throwFileError(path, e.code().value());
  }
  auto document = std::make_shared<const Document>(Document::parse(bytes));
  // Kept only when the file did not change while it was read.
  if (::stat(path.c_str(), &st) == 0 && FileSignature::of(st) == before) cache().store(path, before, document);
  return document;
}

// The file that a write of `path` replaces: the file a symbolic link points to, not the link.
// Throws strovia::Error when the link cannot be followed.
fs::path writeTarget(const std::string& path) {
  // A plain file or a missing path is returned as given; only a symbolic link is resolved, and a
  // failure to resolve it throws.
  fs::path target = path;
  struct stat link{};
  if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    std::error_code ec;
    target = fs::weakly_canonical(target, ec);
    if (ec) throwFileError(path, ec.value());
  }
  return target;
}

// Writes `updated` as the new content of `path`. Throws strovia::Error when it cannot; the old
// file then stays as it was and no temporary file is left behind.
void storeDocument(const std::string& path, Document updated) {
  const fs::path target = writeTarget(path);
  // A file the user made read-only stays as it is (a rename would replace it regardless).
  if (::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0) throwFileError(path, EACCES);

  const std::string bytes = updated.serialize();
  // The cache is cleared before the replace, so no stale copy survives even when the write then
  // fails.
  cache().clear();
  try {
    strovia::fileio::ReplacingFile file(target);
    file.write(bytes.data(), bytes.size());
    file.commit(true);
  } catch (const std::system_error& e) {
    throwFileError(path, e.code().value());
  }
  struct stat st{};
  // stat follows a link here, and the written document is cached under the new file's signature,
  // so the next read needs no parse.
  if (::stat(path.c_str(), &st) == 0) {
    cache().store(path, FileSignature::of(st), std::make_shared<const Document>(std::move(updated)));
  }
}

// Applies `edit` to the file's document and writes the result when it changed. A file that cannot
// be read or written keeps its content; the refused write goes to the error log (no box) with the
// path and the reason, and the caller goes on as before.
void modifyFile(const std::string& path, const std::function<bool(Document&)>& edit) {
  if (path.empty()) return;
  try {
    // The document comes from the link's target, the file the write replaces; the shared const
    // copy is copied before it is edited.
    Document updated = *loadDocument(writeTarget(path).string());
    // An edit that reports no change returns before anything is written, so the file and its times
    // stay as they were.
    if (!edit(updated)) return;
    storeDocument(path, std::move(updated));
  } catch (const strovia::Error&) {
    strovia::reportCurrentException("INI write", 0, false);
  }
}

// NUL between names and none after the last; splitNameList undoes it. Example: {"a","b"} gives
// "a\0b". An empty list and a list holding one empty name both give "".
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
  // Adds the "/" only when it is missing, so "/opt/app" and "/opt/app/" give the same path.
  if (folder.empty() || folder.back() != '/') folder += '/';
  iniFile_ = folder + strovia::programFileName() + ".ini";
}

const std::string& clsINI::chooseFile(const std::string& INIFileLoc) const {
  // Returns a reference to one of the two strings, so the result lives only as long as the
  // argument or the object.
  return INIFileLoc.empty() ? iniFile_ : INIFileLoc;
}

void clsINI::EnsureINIFile() {
  // O_APPEND with O_CREAT creates a missing file empty and leaves an existing one unchanged; a
  // folder or a read-only file makes it fail. It always opens iniFile_, even when the call names
  // another file.
  const int fd = ::open(iniFile_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) throwFileError(iniFile_, errno);
  ::close(fd);
}

void clsINI::CreateKeyValue(const std::string& section, const std::string& key, const std::string& value,
                            const std::string& INIFileLoc) {
  strovia::ini::checkSectionName(section);
  strovia::ini::checkKeyName(key);
  // The names are checked outside modifyFile, so a refused name throws strovia::Error to the
  // caller instead of going to the log.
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
    // With equal names an existing key is left alone; a missing one is still created with an empty
    // value.
    if (CurrentKey == NewKey) return current ? false : doc.setValue(section, NewKey, {});
    const std::string value = current ? *current : std::string();
    const bool written = doc.setValue(section, NewKey, value);
    // setValue has already run and removeKey is the left operand, so both always run; the result
    // is true when either changed the document.
    return doc.removeKey(section, CurrentKey) || written;
  });
}

void clsINI::RenameSection(const std::string& CurrentSection, const std::string& NewSection,
                           const std::string& INIFileLoc) {
  EnsureINIFile();
  strovia::ini::checkSectionName(NewSection);
  modifyFile(chooseFile(INIFileLoc), [&](Document& doc) {
    // Names equal under sectionKey are one section, and copying keys into it before removing it
    // would lose them, so only the header is respelled.
    if (strovia::ini::sectionKey(CurrentSection) == strovia::ini::sectionKey(NewSection)) {
      return doc.respellSection(CurrentSection, NewSection);
    }
    bool changed = false;
    for (const auto& key : doc.keys(CurrentSection)) {
      // keys() lists only keys present in CurrentSection, so value() finds each one.
      const std::string value = *doc.value(CurrentSection, key);
      changed = doc.setValue(NewSection, key, value) || changed;
    }
    return doc.removeSection(CurrentSection) || changed;
  });
}

// ---- Whole-file edits ----

clsINI::FileEdit::FileEdit(std::string file, std::unique_ptr<Document> document)
    : file_(std::move(file)), document_(std::move(document)) {}
// Defined here, where Document is complete, as the unique_ptr member's deleter needs.
clsINI::FileEdit::FileEdit(FileEdit&&) noexcept = default;
clsINI::FileEdit& clsINI::FileEdit::operator=(FileEdit&&) noexcept = default;
clsINI::FileEdit::~FileEdit() = default;

clsINI::FileEdit clsINI::EditFile(const std::string& INIFileLoc) const {
  const std::string& file = chooseFile(INIFileLoc);
  // Unlike modifyFile, which ignores an empty name, an edit without a file throws.
  if (file.empty()) throw strovia::Error(kPathNotFound, "No INI file named");
  // The shared cached document is copied into one the edit owns, so its changes never reach what
  // other readers hold.
  return FileEdit(file, std::make_unique<Document>(*loadDocument(writeTarget(file).string())));
}

void clsINI::FileEdit::CreateKeyValue(const std::string& section, const std::string& key, const std::string& value) {
  strovia::ini::checkSectionName(section);
  strovia::ini::checkKeyName(key);
  // setValue is the left operand, so it runs even after earlier changes, and changed_ stays true
  // once set.
  changed_ = document_->setValue(section, key, value) || changed_;
}

void clsINI::FileEdit::DeleteSection(const std::string& section) {
  changed_ = document_->removeSection(section) || changed_;
}

std::string clsINI::FileEdit::GetKeyValue(const std::string& section, const std::string& key,
                                          const std::string& INIDefaultValue) const {
  const std::string* value = document_->value(section, key);
  return value && !value->empty() ? *value : INIDefaultValue;
}

std::vector<std::string> clsINI::FileEdit::KeysInSection(const std::string& section) const {
  return document_->keys(section);
}

void clsINI::FileEdit::Commit() {
  // Without changes the file is not touched.
  if (!changed_) return;
  // storeDocument takes its Document by value, so the edit's copy stays whole after a failed
  // Commit; changed_ then stays true and a later Commit writes again.
  storeDocument(file_, *document_);
  changed_ = false;
}

namespace strovia {

std::vector<std::string> splitNameList(const std::string& list) {
  std::vector<std::string> names;
  if (list.empty()) return names;
  std::size_t start = 0;
  // Example: "a\0\0b" gives "a", "" and "b"; the piece after the last NUL is added after the loop,
  // so "a\0" gives "a" and "".
  for (std::size_t nul = list.find('\0'); nul != std::string::npos; nul = list.find('\0', start)) {
    names.push_back(list.substr(start, nul - start));
    start = nul + 1;
  }
  names.push_back(list.substr(start));
  return names;
}

}  // namespace strovia

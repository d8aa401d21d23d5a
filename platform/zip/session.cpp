/*
 * Keeps one open archive's file, its member list, a per-name-hash count of members and the
 * directory size, and writes the central directory after the member data when the session ends.
 * adopt and append keep directoryBytes and nameCounts in step with entries. The `changed` and
 * `directoryOnDisk` flags decide whether finish writes anything. BusyGuard marks the session busy
 * for the length of one call.
 */
#include "platform/zip/session.h"

#include "platform/zip/central_directory.h"

#include <algorithm>
#include <functional>

namespace strovia::platform::zip {

Session::~Session() {
  try {
    finish();
  } catch (...) {
    // Dropping an archive object cannot report; Close is where a failure is seen.
  }
}

void Session::finish() {
  // Nothing to write without a file, or when the file already ends with a directory of these
  // unchanged entries.
  if (!file || (directoryOnDisk && !changed)) return;
  std::uint64_t at = dataEnd;
  writeDirectory(entries, comment, dataEnd, [&](const char* data, std::size_t size) {
    file->writeAll(at, data, size);
    at += size;
  });
  // Cuts off what lay past the new directory, such as the tail of a longer old directory once
  // members were removed.
  file->truncate(at);
  file->sync();
  directoryOnDisk = true;
  changed = false;
}

void Session::requireWritable() const {
  if (zip64) {
    throw ZipError(ZipErrc::Zip64NotWritable,
                   "The archive uses ZIP64 records; this program reads such archives but does not change them: " +
                       file->path());
  }
  if (!file->writable()) {
    throw ZipError(ZipErrc::ArchiveReadOnly, "The archive was opened read only (no write access): " + file->path());
  }
}

void Session::adopt(std::vector<Entry> members) {
  entries = std::move(members);
  directoryBytes = 0;
  nameCounts.clear();
  for (const Entry& entry : entries) {
    directoryBytes += entry.centralRecordSize();
    ++nameCounts[nameKey(entry.name)];
  }
}

void Session::append(Entry entry) {
  directoryBytes += entry.centralRecordSize();
  ++nameCounts[nameKey(entry.name)];
  entries.push_back(std::move(entry));
}

bool Session::mayHold(const std::string& name) const { return nameCounts.count(nameKey(name)) != 0; }

void Session::removeNamed(const std::string& name) {
  auto found = nameCounts.find(nameKey(name));
  if (found == nameCounts.end()) return;
  std::size_t removed = 0;
  // Compares full names, not keys, so members of a different name with the same hash stay.
  std::erase_if(entries, [&](const Entry& entry) {
    if (entry.name != name) return false;
    directoryBytes -= entry.centralRecordSize();
    ++removed;
    return true;
  });
  // Other names may share the key: only this name's members leave the count.
  found->second -= std::min(found->second, removed);
  if (found->second == 0) nameCounts.erase(found);
}

// A plain string hash: two names can share a key, which is why mayHold only answers "may".
std::uint64_t Session::nameKey(const std::string& name) { return std::hash<std::string>{}(name); }

BusyGuard::BusyGuard(Session& session) : session_(session) {
  // A call that arrives while another runs (through the event pump) is refused rather than nested;
  // the guard's destructor clears the flag.
  if (session.busy) {
    throw ZipError(ZipErrc::ArchiveBusy, "The archive is busy with another operation: " + session.file->path());
  }
  session.busy = true;
}

}  // namespace strovia::platform::zip

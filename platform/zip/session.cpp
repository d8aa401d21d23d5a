#include "platform/zip/session.h"

#include "platform/zip/central_directory.h"

namespace strovia::platform::zip {

Session::~Session() {
  try {
    finish();
  } catch (...) {
    // Dropping an archive object cannot report; Close is where a failure is seen.
  }
}

void Session::finish() {
  if (!file || (directoryOnDisk && !changed)) return;
  std::string directory = writeDirectory(entries, comment, dataEnd);
  file->writeAll(dataEnd, directory.data(), directory.size());
  file->truncate(dataEnd + directory.size());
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
    ++nameCounts[entry.name];
  }
}

void Session::append(Entry entry) {
  directoryBytes += entry.centralRecordSize();
  ++nameCounts[entry.name];
  entries.push_back(std::move(entry));
}

void Session::removeNamed(const std::string& name) {
  auto found = nameCounts.find(name);
  if (found == nameCounts.end()) return;
  nameCounts.erase(found);
  std::erase_if(entries, [&](const Entry& entry) {
    if (entry.name != name) return false;
    directoryBytes -= entry.centralRecordSize();
    return true;
  });
}

BusyGuard::BusyGuard(Session& session) : session_(session) {
  if (session.busy) {
    throw ZipError(ZipErrc::ArchiveBusy, "The archive is busy with another operation: " + session.file->path());
  }
  session.busy = true;
}

}  // namespace strovia::platform::zip

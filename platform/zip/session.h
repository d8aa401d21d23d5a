#pragma once
// One open archive: its file, its members as the central directory will list them, and where the
// next member goes. The directory is written when the session ends after a change.

#include "platform/zip/archive_file.h"
#include "platform/zip/zip_format.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace strovia::platform::zip {

struct Session {
  explicit Session(std::unique_ptr<ArchiveFile> archiveFile) : file(std::move(archiveFile)) {}
  // Finishes the archive when it changed; a failure here is dropped (Close reports it).
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Writes the central directory and end record after the member data when the file does not
  // already end with the current ones, cuts the file there and flushes it to disk.
  void finish();
  // Makes sure the archive may be changed (not ZIP64, opened for writing).
  void requireWritable() const;
  // Takes the members of a directory read from the file.
  void adopt(std::vector<Entry> members);
  void append(Entry entry);
  // Drops every member named `name`.
  void removeNamed(const std::string& name);
  // False when no member is named `name`; true when one may be (then look at the entries).
  bool mayHold(const std::string& name) const;

  std::unique_ptr<ArchiveFile> file;
  std::vector<Entry> entries;
  std::string comment;
  std::uint64_t dataEnd = 0;   // end of the member data: where the next member or the directory goes
  std::uint64_t directoryBytes = 0;  // size of the central directory of `entries`
  // Members per hash of their name, for replace: the names themselves live only in `entries`,
  // which for a part of 65,534 long paths halves what the list of members takes.
  std::unordered_map<std::uint64_t, std::size_t> nameCounts;
  bool directoryOnDisk = true;  // the file ends with a central directory (of these entries)
  bool changed = false;         // entries or comment differ from what the file holds
  bool zip64 = false;           // opened with ZIP64 records: read and extract only
  bool busy = false;            // a call is running (and pumping events)

 private:
  static std::uint64_t nameKey(const std::string& name);
};

// Marks a session busy for the length of one call; refuses a call that arrives from inside the
// event pump of another.
class BusyGuard {
 public:
  explicit BusyGuard(Session& session);
  ~BusyGuard() { session_.busy = false; }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;

 private:
  Session& session_;
};

}  // namespace strovia::platform::zip

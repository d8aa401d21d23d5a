#pragma once
// The central directory and its end record: read from an archive (plain or ZIP64), checking every
// length and offset against the file before anything is allocated or followed, and written back
// (plain ZIP only) when an archive is closed after a change.

#include "platform/zip/archive_file.h"
#include "platform/zip/zip_format.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace strovia::platform::zip {

struct Directory {
  std::vector<Entry> entries;
  std::string comment;
  std::uint64_t centralOffset = 0;  // where the central directory begins: the end of member data
  bool zip64 = false;               // the archive has ZIP64 end records
};

// Reads the directory of the archive in `file`; raises NotAnArchive, BadEndRecord,
// BadCentralDirectory, UnsupportedMember or ArchiveReadError with the fault named.
Directory readDirectory(const ArchiveFile& file);

// The bytes of a plain central directory for `entries` starting at `centralOffset`, followed by
// the end record with `comment`. Raises Zip64Required when it would not fit plain ZIP.
std::string writeDirectory(const std::vector<Entry>& entries, const std::string& comment,
                           std::uint64_t centralOffset);
// The same bytes handed to `sink` in pieces of about 256 KB, in order: a part of 65,534 members
// with long names never holds its whole directory in memory. Every check is made before the first
// piece.
void writeDirectory(const std::vector<Entry>& entries, const std::string& comment, std::uint64_t centralOffset,
                    const std::function<void(const char* data, std::size_t size)>& sink);

// Size of the central directory written for `entries` (without the end record).
std::uint64_t directorySize(const std::vector<Entry>& entries);

}  // namespace strovia::platform::zip

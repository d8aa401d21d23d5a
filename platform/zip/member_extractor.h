#pragma once
// Extraction of one member below a folder: the name is checked, the folders on the way are opened
// one by one without following symbolic links, the data goes to a temporary file beside the
// target, and only data whose size and CRC-32 match the directory is renamed into place.

#include "platform/zip/archive_file.h"
#include "platform/zip/zip_format.h"

#include <cstdint>
#include <string>

namespace strovia::platform::zip {

// Extracts `entry` of `archive`, whose member data lies below `dataEnd`, under `folder`. With
// `flushEachFile` False, only a file that replaces an existing one is flushed before its rename; a
// new file takes its name without replacing anything, unflushed.
void extractMember(const ArchiveFile& archive, const Entry& entry, std::uint64_t dataEnd, const std::string& folder,
                   bool flushEachFile);

}  // namespace strovia::platform::zip

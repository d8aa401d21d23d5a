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
// new file takes its name without replacing anything, unflushed. With `keepExisting`, nothing is
// ever replaced: where the name is taken, before the data is written or at the moment the written
// file takes its name, what is there stays and the written data goes. True when the member is in
// place; false when its name was taken and kept.
bool extractMember(const ArchiveFile& archive, const Entry& entry, std::uint64_t dataEnd, const std::string& folder,
                   bool flushEachFile, bool keepExisting);

}  // namespace strovia::platform::zip

#pragma once
// The copy of a user's file that may be written to while it is copied (File copy and File sync).
// The bytes are taken from the open file, and the open file's status after its last byte (size,
// modification time, status-change time) is compared with its status at the open: a file written
// meanwhile may have given bytes that are neither its old nor its new content. What was copied is
// then dropped and the file copied once more; a file that changes during that copy too is not
// copied at all, so that its older copy stays as it was. A growing log file therefore fails each
// time instead of giving a part of itself.
//   - a source replaced by a rename, or deleted, while it is copied is no change: the copy of the
//     file that was opened is whole;
//   - the bytes read are never compared with the size: some file systems report sizes that differ
//     from what a read gives.

#include "platform/base/file_io.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <vector>

namespace strovia {

// How a file that changed during each copy is named to the user.
inline constexpr const char* kChangedWhileCopied = "changed while it was copied";

// Copies `source` into `output`, to which nothing was written yet, through `buffer` (not empty, its
// size the block size) where the kernel cannot copy; `letEventsRun`: window events run between
// blocks. Returns the status of the source at the open of the copy that was kept, for its times
// and permissions; nothing when the source changed during both copies (`output` then holds no
// whole copy and must not be committed). Throws std::system_error (the source cannot be opened or
// read, the copy cannot be written).
std::optional<struct ::stat> copyUnchanged(const std::filesystem::path& source, fileio::ReplacingFile& output,
                                           std::vector<char>& buffer, bool letEventsRun);

}  // namespace strovia

#pragma once
// File attributes with their Windows bit values, as they read on Linux:
//   0x01 read-only: the owner has no write permission
//   0x02 hidden:    the name begins with "."
//   0x04 system:    neither a regular file nor a folder (FIFO, socket, device, dangling link)
//   0x10 folder
//   0x20 archive:   the file changed since it was last backed up (asked of the archive-state store;
//                   set for every regular file until that store is installed)

#include "platform/base/path_status.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <sys/stat.h>

namespace strovia {

inline constexpr std::int32_t kAttrReadOnly = 0x01;
inline constexpr std::int32_t kAttrHidden = 0x02;
inline constexpr std::int32_t kAttrSystem = 0x04;
inline constexpr std::int32_t kAttrDirectory = 0x10;
inline constexpr std::int32_t kAttrArchive = 0x20;

// The attribute bits of an entry whose name (last component) is `name` and whose status (links
// followed) is `status`.
std::int32_t attributeBits(const std::string& name, const struct stat& status, const std::string& path);

// Whether a regular file's archive bit is set, given its status as stat() just read it. The
// archive-state store installs its answer; nullptr restores the default (always set).
using ArchiveBitSource = std::function<bool(const std::string& path, const struct stat& status)>;
void setArchiveBitSource(ArchiveBitSource source);

}  // namespace strovia

namespace A_Strovia_Sub {

// The attribute bits of `path`; -1 (all bits set) when it does not exist. When it cannot be read
// (reported), the archive bit (and hidden for a name that begins with "."): a file not known to be
// unchanged counts as changed, so that a run takes it and says why it could not back it up. With
// `status`, the status read (links followed) goes there, or nothing when the entry could not be
// read so.
std::int32_t GetAttributes(const std::string& path, std::optional<struct stat>* status = nullptr);
// The same from the status already read of `path` (strovia::readPathStatus).
std::int32_t GetAttributes(const std::string& path, const strovia::PathStatus& read, std::optional<struct stat>* status);

}  // namespace A_Strovia_Sub

#pragma once
// Reading what an FTP server answers about its files: the lines of a folder listing (MLSD, or
// LIST in the Unix or the DOS form) and the server's file times (the MLSD "modify" fact and the
// MDTM reply, both "YYYYMMDDHHMMSS" in UTC, fractions of a second ignored).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace strovia::platform {

// One entry of a listing: its name, whether it is a folder, its modification time on the server
// in seconds since 1970 (UTC) when the listing gave one (MLSD does; LIST never counts, its times
// are local to the server and rounded), and its size in bytes where the listing gives it (MLSD
// "size", the size field of a LIST line).
struct ListedEntry {
  std::string name;
  bool folder = false;
  std::optional<std::int64_t> modified;
  std::optional<std::uint64_t> size;
};

// The entries of a raw listing with plain names only (see isPlainEntryName); links, devices and
// the folder's own entries are left out.
std::vector<ListedEntry> parseListing(const std::string& raw, bool mlsd);

// "YYYYMMDDHHMMSS" (with an optional ".fff") as seconds since 1970 (UTC); nothing for any other text.
std::optional<std::int64_t> parseServerTime(const std::string& text);

// The time an MDTM reply line ("213 YYYYMMDDHHMMSS") gives; nothing for any other line.
std::optional<std::int64_t> parseMdtmReply(const std::string& reply);

}  // namespace strovia::platform

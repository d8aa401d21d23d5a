#pragma once
// Record layouts and limits of the ZIP format as this component reads and writes them, and the
// little-endian field access they need.

#include <cstdint>
#include <cstring>
#include <string>

namespace strovia::platform::zip {

inline constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
inline constexpr std::uint32_t kCentralHeaderSignature = 0x02014b50;
inline constexpr std::uint32_t kEndRecordSignature = 0x06054b50;
inline constexpr std::uint32_t kZip64EndRecordSignature = 0x06064b50;
inline constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;

inline constexpr std::size_t kLocalHeaderSize = 30;
inline constexpr std::size_t kCentralHeaderSize = 46;
inline constexpr std::size_t kEndRecordSize = 22;
inline constexpr std::size_t kZip64EndRecordSize = 56;
inline constexpr std::size_t kZip64LocatorSize = 20;
inline constexpr std::size_t kMaxCommentSize = 0xFFFF;

inline constexpr std::uint16_t kZip64ExtraTag = 0x0001;

// Plain ZIP keeps sizes and offsets in 32 bits and the member count in 16; the largest values are
// markers that ask for ZIP64, so a plain archive stays below them.
inline constexpr std::uint64_t kMax32 = 0xFFFFFFFEu;
inline constexpr std::uint64_t kMaxMembers = 0xFFFEu;

inline constexpr std::uint16_t kMethodStored = 0;
inline constexpr std::uint16_t kMethodDeflated = 8;

inline constexpr std::uint16_t kFlagEncrypted = 0x0001;
inline constexpr std::uint16_t kFlagUtf8 = 0x0800;

// Made by: Unix (3), format version 3.0, so that readers take the high 16 bits of the external
// attributes as the file's mode.
inline constexpr std::uint16_t kMadeByUnix = (3 << 8) | 30;
inline constexpr std::uint16_t kVersionStored = 10;
inline constexpr std::uint16_t kVersionDeflated = 20;

// One member as the central directory records it. Fields read from another program's archive are
// kept as they were (extra field and comment included), so that rewriting the directory after an
// add reproduces the earlier entries byte for byte.
struct Entry {
  std::uint16_t versionMadeBy = kMadeByUnix;
  std::uint16_t versionNeeded = kVersionDeflated;
  std::uint16_t flags = 0;
  std::uint16_t method = kMethodDeflated;
  std::uint16_t dosTime = 0;
  std::uint16_t dosDate = 0;
  std::uint32_t crc = 0;
  std::uint64_t compressedSize = 0;
  std::uint64_t uncompressedSize = 0;
  std::uint16_t diskStart = 0;
  std::uint16_t internalAttributes = 0;
  std::uint32_t externalAttributes = 0;
  std::uint64_t localHeaderOffset = 0;
  std::string name;
  std::string extra;
  std::string comment;

  std::size_t centralRecordSize() const {
    return kCentralHeaderSize + name.size() + extra.size() + comment.size();
  }
};

inline std::uint16_t get16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t get32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint64_t get64(const unsigned char* p) {
  return static_cast<std::uint64_t>(get32(p)) | (static_cast<std::uint64_t>(get32(p + 4)) << 32);
}

inline void put16(unsigned char* p, std::uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
inline void put32(unsigned char* p, std::uint32_t v) {
  put16(p, static_cast<std::uint16_t>(v));
  put16(p + 2, static_cast<std::uint16_t>(v >> 16));
}

}  // namespace strovia::platform::zip

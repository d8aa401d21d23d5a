#pragma once
// The checksum of the POSIX `cksum` utility (CRC-32, polynomial 0x04C11DB7, the length appended),
// so the joining script of a split file can check each piece with the `cksum` utility.

#include <cstddef>
#include <cstdint>

namespace strovia::crypto {

class PosixCksum {
 public:
  void add(const void* data, std::size_t size);
  // The value `cksum` prints for the bytes added so far.
  std::uint32_t value() const;
  std::uint64_t size() const { return length_; }

 private:
  std::uint32_t crc_ = 0;
  std::uint64_t length_ = 0;
};

}  // namespace strovia::crypto

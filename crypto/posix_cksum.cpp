#include "crypto/posix_cksum.h"

#include <array>

namespace strovia::crypto {
namespace {

constexpr std::uint32_t kPolynomial = 0x04C11DB7;

using Table = std::array<std::uint32_t, 256>;

// Table k gives what a byte contributes when k zero bytes follow it, so that eight bytes are taken
// in one step (the checksum of a large file's pieces is taken while they are compressed).
constexpr std::array<Table, 8> makeTables() {
  std::array<Table, 8> tables{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i << 24;
    for (int bit = 0; bit < 8; ++bit) c = (c & 0x80000000u) != 0 ? (c << 1) ^ kPolynomial : c << 1;
    tables[0][i] = c;
  }
  for (std::size_t k = 1; k < 8; ++k) {
    for (std::uint32_t i = 0; i < 256; ++i) {
      const std::uint32_t before = tables[k - 1][i];
      tables[k][i] = (before << 8) ^ tables[0][before >> 24];
    }
  }
  return tables;
}

constexpr std::array<Table, 8> kTables = makeTables();

std::uint32_t step(std::uint32_t crc, unsigned char byte) { return (crc << 8) ^ kTables[0][((crc >> 24) ^ byte) & 0xFF]; }

}  // namespace

void PosixCksum::add(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  length_ += size;
  std::uint32_t crc = crc_;
  for (; size >= 8; bytes += 8, size -= 8) {
    crc ^= static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
           static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
    crc = kTables[7][crc >> 24] ^ kTables[6][(crc >> 16) & 0xFF] ^ kTables[5][(crc >> 8) & 0xFF] ^
          kTables[4][crc & 0xFF] ^ kTables[3][bytes[4]] ^ kTables[2][bytes[5]] ^ kTables[1][bytes[6]] ^
          kTables[0][bytes[7]];
  }
  for (; size > 0; ++bytes, --size) crc = step(crc, *bytes);
  crc_ = crc;
}

std::uint32_t PosixCksum::value() const {
  // The length follows the data, least significant byte first, without leading zero bytes.
  std::uint32_t crc = crc_;
  for (std::uint64_t n = length_; n != 0; n >>= 8) crc = step(crc, static_cast<unsigned char>(n & 0xFF));
  return ~crc;
}

}  // namespace strovia::crypto

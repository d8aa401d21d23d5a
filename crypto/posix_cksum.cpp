#include "crypto/posix_cksum.h"

#include <array>

namespace strovia::crypto {
namespace {

constexpr std::uint32_t kPolynomial = 0x04C11DB7;

constexpr std::array<std::uint32_t, 256> makeTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i << 24;
    for (int bit = 0; bit < 8; ++bit) c = (c & 0x80000000u) != 0 ? (c << 1) ^ kPolynomial : c << 1;
    table[i] = c;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kTable = makeTable();

std::uint32_t step(std::uint32_t crc, unsigned char byte) { return (crc << 8) ^ kTable[((crc >> 24) ^ byte) & 0xFF]; }

}  // namespace

void PosixCksum::add(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) crc_ = step(crc_, bytes[i]);
  length_ += size;
}

std::uint32_t PosixCksum::value() const {
  // The length follows the data, least significant byte first, without leading zero bytes.
  std::uint32_t crc = crc_;
  for (std::uint64_t n = length_; n != 0; n >>= 8) crc = step(crc, static_cast<unsigned char>(n & 0xFF));
  return ~crc;
}

}  // namespace strovia::crypto

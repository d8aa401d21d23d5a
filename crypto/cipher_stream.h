#pragma once
// The cipher stream of clsBlowfish: its layout, the CBC chaining over 8-byte blocks and the
// progress figures it raises. Shared by the in-memory operations and the streaming file operations,
// so that both give the same bytes and the same percentages.
//
// Stream layout before encryption (n data bytes): two random 32-bit words, n as a signed 32-bit
// little-endian number, the data, zero fill to a multiple of 8. Within a block the two words are
// big-endian. Chaining starts from an all-zero value.

#include "crypto/blowfish_core.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace strovia::crypto {

using SystemBlowfish = BlowfishCore<BlowfishArrangement::System>;

// Receives the percentages (0 to 100) of one encryption or decryption.
using ProgressHandler = std::function<void(std::int32_t percent)>;

inline constexpr std::int64_t kStreamHeaderSize = 12;  // random block + length field
inline constexpr std::int64_t kLengthFieldOffset = 8;

// The stream length of n data bytes: n + 12 rounded up to a multiple of 8 (at least 16).
constexpr std::int64_t streamLength(std::int64_t dataLength) { return (dataLength + kStreamHeaderSize + 7) / 8 * 8; }

// Whether a stored length fits a stream of m bytes: not negative and 12 <= m - n <= 19.
constexpr bool storedLengthFits(std::int64_t streamSize, std::int64_t storedLength) {
  return storedLength >= 0 && streamSize - storedLength >= 12 && streamSize - storedLength <= 19;
}

// Writes the 12 header bytes of a stream of `dataLength` bytes: two random integers from 0 to
// 2,147,483,647 and the length, all little-endian.
void writeStreamHeader(std::uint8_t* header, std::int32_t dataLength);

// The signed little-endian length field of a decrypted stream (at least 12 bytes).
std::int32_t readStoredLength(const std::uint8_t* stream);

// The progress step: after the block at offset o, when o has reached the threshold, the percentage
// floor(o / m * 100) is raised and the next threshold is (percentage + 1) / 100 * m + 1, rounded
// half to even. The first block always raises 0; the caller raises the final 100.
class StreamProgress {
 public:
  StreamProgress(std::int64_t streamSize, const ProgressHandler& handler)
      : size_(static_cast<double>(streamSize)), handler_(handler) {}

  void afterBlock(std::int64_t offset) {
    if (offset >= threshold_) raise(offset);
  }
  // The offset from which the next block raises a percentage.
  std::int64_t nextThreshold() const { return threshold_; }
  void finish() {
    if (handler_) handler_(100);
  }

 private:
  void raise(std::int64_t offset);

  double size_;
  const ProgressHandler& handler_;
  std::int64_t threshold_ = 0;
};

// CBC over whole blocks, continued across calls. Offers the event pump (DoEvents) every few
// kilobytes: the pump itself runs at most once per time slice, so this keeps the window as live as
// a call per block would, without its cost in the hot loop.
class CbcChain {
 public:
  explicit CbcChain(const SystemBlowfish& cipher) : cipher_(cipher) {}

  // Encrypts or decrypts `size` bytes (a multiple of 8) in place; `streamOffset` is the offset of
  // data[0] in the whole stream, for the progress step.
  void encrypt(std::uint8_t* data, std::size_t size, std::int64_t streamOffset, StreamProgress& progress);
  void decrypt(std::uint8_t* data, std::size_t size, std::int64_t streamOffset, StreamProgress& progress);

 private:
  void offerPump();
  template <class Transform>
  void forEachBlock(std::uint8_t* data, std::size_t size, std::int64_t streamOffset, StreamProgress& progress,
                    Transform transform);

  const SystemBlowfish& cipher_;
  std::uint32_t chainLeft_ = 0;
  std::uint32_t chainRight_ = 0;
  std::size_t blocksSincePump_ = 0;
};

}  // namespace strovia::crypto

#include "crypto/cipher_stream.h"

#include "platform/event_pump.h"

#include <cmath>
#include <cstring>
#include <random>

namespace strovia::crypto {
namespace {

constexpr std::size_t kBlocksPerPump = 512;  // 4 KiB of stream, a few microseconds of work

std::uint32_t loadBigEndian(const std::uint8_t* p) {
  std::uint32_t word;
  std::memcpy(&word, p, 4);
  return __builtin_bswap32(word);
}

void storeBigEndian(std::uint8_t* p, std::uint32_t word) {
  word = __builtin_bswap32(word);
  std::memcpy(p, &word, 4);
}

void storeLittleEndian(std::uint8_t* p, std::uint32_t word) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(word >> (8 * i));
}

}  // namespace

void writeStreamHeader(std::uint8_t* header, std::int32_t dataLength) {
  // The random block makes two encryptions of the same data differ throughout; decryption never
  // reads it.
  std::random_device source;
  std::uniform_int_distribution<std::uint32_t> random(0, 2147483647);
  storeLittleEndian(header, random(source));
  storeLittleEndian(header + 4, random(source));
  storeLittleEndian(header + kLengthFieldOffset, static_cast<std::uint32_t>(dataLength));
}

std::int32_t readStoredLength(const std::uint8_t* stream) {
  const std::uint8_t* p = stream + kLengthFieldOffset;
  const std::uint32_t value =
      std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
  return static_cast<std::int32_t>(value);
}

void StreamProgress::raise(std::int64_t offset) {
  const double percent = std::floor(static_cast<double>(offset) / size_ * 100.0);
  // nearbyint rounds halves to the even neighbour in the default rounding mode.
  threshold_ = static_cast<std::int64_t>(std::nearbyint((percent + 1.0) / 100.0 * size_ + 1.0));
  if (handler_) handler_(static_cast<std::int32_t>(percent));
}

void CbcChain::offerPump() {
  if (++blocksSincePump_ < kBlocksPerPump) return;
  blocksSincePump_ = 0;
  DoEvents();
}

// Runs `transform` on each whole block, then the progress step and the pump. The hot loops keep the
// cipher, the chaining value and the next progress threshold in locals: the byte stores into `data`
// could alias members, which would make the compiler reload them for every block.
template <class Transform>
void CbcChain::forEachBlock(std::uint8_t* data, std::size_t size, std::int64_t streamOffset, StreamProgress& progress,
                            Transform transform) {
  std::int64_t nextReport = progress.nextThreshold();
  for (std::size_t o = 0; o + 8 <= size; o += 8) {
    transform(data + o);
    const std::int64_t offset = streamOffset + static_cast<std::int64_t>(o);
    if (offset >= nextReport) {
      progress.afterBlock(offset);
      nextReport = progress.nextThreshold();
    }
    offerPump();
  }
}

void CbcChain::encrypt(std::uint8_t* data, std::size_t size, std::int64_t streamOffset, StreamProgress& progress) {
  const SystemBlowfish& cipher = cipher_;
  std::uint32_t chainLeft = chainLeft_;
  std::uint32_t chainRight = chainRight_;
  forEachBlock(data, size, streamOffset, progress, [&](std::uint8_t* block) {
    std::uint32_t left = loadBigEndian(block) ^ chainLeft;
    std::uint32_t right = loadBigEndian(block + 4) ^ chainRight;
    cipher.encryptBlock(left, right);
    storeBigEndian(block, left);
    storeBigEndian(block + 4, right);
    chainLeft = left;
    chainRight = right;
  });
  chainLeft_ = chainLeft;
  chainRight_ = chainRight;
}

void CbcChain::decrypt(std::uint8_t* data, std::size_t size, std::int64_t streamOffset, StreamProgress& progress) {
  const SystemBlowfish& cipher = cipher_;
  std::uint32_t chainLeft = chainLeft_;
  std::uint32_t chainRight = chainRight_;
  forEachBlock(data, size, streamOffset, progress, [&](std::uint8_t* block) {
    const std::uint32_t cipherLeft = loadBigEndian(block);
    const std::uint32_t cipherRight = loadBigEndian(block + 4);
    std::uint32_t left = cipherLeft;
    std::uint32_t right = cipherRight;
    cipher.decryptBlock(left, right);
    storeBigEndian(block, left ^ chainLeft);
    storeBigEndian(block + 4, right ^ chainRight);
    chainLeft = cipherLeft;
    chainRight = cipherRight;
  });
  chainLeft_ = chainLeft;
  chainRight_ = chainRight;
}

}  // namespace strovia::crypto

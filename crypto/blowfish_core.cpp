#include "crypto/blowfish_core.h"

#include "crypto/blowfish_tables.h"

namespace strovia::crypto {

template <BlowfishArrangement Arrangement>
BlowfishCore<Arrangement>::BlowfishCore() {
  for (int i = 0; i < 18; ++i) p_[i] = kInitialP[i];
  for (int box = 0; box < 4; ++box) {
    for (int entry = 0; entry < 256; ++entry) {
      // The System arrangement deals the words to the four boxes in turn instead of filling one box after the other.
      s_[box][entry] = Arrangement == BlowfishArrangement::System ? kInitialSWords[4 * entry + box]
                                                                  : kInitialSWords[256 * box + entry];
    }
  }
}

template <BlowfishArrangement Arrangement>
void BlowfishCore<Arrangement>::mixKey(const std::uint8_t* key, std::size_t size) {
  std::size_t j = 0;
  for (int i = 0; i < 18; ++i) {
    std::uint32_t k[4];
    for (auto& byte : k) {
      byte = key[j];
      if (++j == size) j = 0;
    }
    std::uint32_t word;
    if constexpr (Arrangement == BlowfishArrangement::System) {
      // Each byte of the word is or-ed with the ones before it.
      word = (k[0] << 24) | ((k[0] | k[1]) << 16) | ((k[0] | k[1] | k[2]) << 8) | (k[0] | k[1] | k[2] | k[3]);
    } else {
      word = (k[0] << 24) | (k[1] << 16) | (k[2] << 8) | k[3];
    }
    p_[i] ^= word;
  }
  std::uint32_t left = 0;
  std::uint32_t right = 0;
  for (int i = 0; i < 18; i += 2) {
    encryptBlock(left, right);
    p_[i] = left;
    p_[i + 1] = right;
  }
  for (auto& box : s_) {
    for (int entry = 0; entry < 256; entry += 2) {
      encryptBlock(left, right);
      box[entry] = left;
      box[entry + 1] = right;
    }
  }
}

template class BlowfishCore<BlowfishArrangement::System>;
template class BlowfishCore<BlowfishArrangement::Published>;

}  // namespace strovia::crypto

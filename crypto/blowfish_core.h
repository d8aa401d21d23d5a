#pragma once
// The block cipher under clsBlowfish: the published Blowfish rounds, tables and key schedule.
//
// The program's archives use their own variant, which differs from the published cipher in two
// fixed points: how the 1,024 initial S-box words are dealt over the four boxes, and how four key
// bytes are packed into one key word. Every stored ".cry" file depends on both, so they are a
// compile-time choice: the program only ever uses BlowfishArrangement::System; the tests also build
// BlowfishArrangement::Published and check it against the published test values, which shows that
// the rounds and the key schedule shared by both are right.
//
// Written here rather than taken from a crypto library because no library can produce the
// system's variant.

#include <cstddef>
#include <cstdint>

namespace strovia::crypto {

enum class BlowfishArrangement {
  System,     // S(b, e) = W(4e + b); key word = k0, k0|k1, k0|k1|k2, k0|k1|k2|k3 (high to low byte)
  Published,  // S(b, e) = W(256b + e); key word = k0, k1, k2, k3
};

template <BlowfishArrangement Arrangement>
class BlowfishCore {
 public:
  // Loads the initial tables.
  BlowfishCore();

  // The key schedule, run on the tables as they are (the initial ones for a fresh object). Only the
  // first 72 bytes count; a shorter key is repeated from its first byte. `size` must not be 0.
  void mixKey(const std::uint8_t* key, std::size_t size);

  void encryptBlock(std::uint32_t& left, std::uint32_t& right) const {
    std::uint32_t l = left;
    std::uint32_t r = right;
#pragma GCC unroll 8
    for (int i = 0; i < 16; i += 2) {
      l ^= p_[i];
      r ^= f(l);
      r ^= p_[i + 1];
      l ^= f(r);
    }
    left = r ^ p_[17];
    right = l ^ p_[16];
  }

  void decryptBlock(std::uint32_t& left, std::uint32_t& right) const {
    std::uint32_t l = right ^ p_[16];
    std::uint32_t r = left ^ p_[17];
#pragma GCC unroll 8
    for (int i = 14; i >= 0; i -= 2) {
      l ^= f(r);
      r ^= p_[i + 1];
      r ^= f(l);
      l ^= p_[i];
    }
    left = l;
    right = r;
  }

  std::uint32_t p(int i) const { return p_[i]; }
  std::uint32_t s(int box, int entry) const { return s_[box][entry]; }

 private:
  std::uint32_t f(std::uint32_t x) const {
    return ((s_[0][x >> 24] + s_[1][(x >> 16) & 0xFF]) ^ s_[2][(x >> 8) & 0xFF]) + s_[3][x & 0xFF];
  }

  std::uint32_t p_[18];
  std::uint32_t s_[4][256];
};

extern template class BlowfishCore<BlowfishArrangement::System>;
extern template class BlowfishCore<BlowfishArrangement::Published>;

}  // namespace strovia::crypto

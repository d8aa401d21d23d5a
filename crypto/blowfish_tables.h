#pragma once
// The published initial tables of the Blowfish family (hexadecimal digits of pi).

#include <cstdint>

namespace strovia::crypto {

extern const std::uint32_t kInitialP[18];
// The 1,024 S-box words one after the other: published box 1 entries 0 to 255, then boxes 2, 3, 4.
extern const std::uint32_t kInitialSWords[1024];

}  // namespace strovia::crypto

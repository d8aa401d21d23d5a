#pragma once
// The hexadecimal text form of cipher streams: two upper-case digits per byte, high digit first,
// no separators. Read back in either case.

#include <cstddef>
#include <cstdint>
#include <string>

namespace strovia::crypto {

void appendHex(std::string& out, const std::uint8_t* data, std::size_t size);

// The value of one hexadecimal digit, or -1.
int hexDigitValue(char digit);

// Decodes `digits` characters (pairs; a last single digit stands alone as one byte) into `out`,
// which must hold (digits + 1) / 2 bytes. False when a character is no hexadecimal digit.
[[nodiscard]] bool decodeHex(const char* text, std::size_t digits, std::uint8_t* out);

}  // namespace strovia::crypto

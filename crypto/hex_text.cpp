/*
 * Converts bytes to hexadecimal text and back. appendHex writes two upper-case digits per byte.
 * decodeHex reads pairs through hexDigitValue in either case and takes a lone last digit as a byte
 * of its own.
 */
#include "crypto/hex_text.h"

namespace strovia::crypto {

void appendHex(std::string& out, const std::uint8_t* data, std::size_t size) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const std::size_t start = out.size();
  // The string is grown once and filled in place: 3 bytes add 6 characters after the old contents.
  out.resize(start + 2 * size);
  char* p = out.data() + start;
  for (std::size_t i = 0; i < size; ++i) {
    *p++ = kDigits[data[i] >> 4];
    *p++ = kDigits[data[i] & 0x0F];
  }
}

int hexDigitValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  return -1;
}

bool decodeHex(const char* text, std::size_t digits, std::uint8_t* out) {
  std::size_t i = 0;
  // The loop reads only whole pairs. With 5 digits it decodes the pairs at 0 and 2 and leaves i at
  // 4, so "ABC" gives 0xAB and then 0x0C.
  for (; i + 1 < digits; i += 2) {
    const int high = hexDigitValue(text[i]);
    const int low = hexDigitValue(text[i + 1]);
    // The bytes decoded before a bad character are already in `out` when false is returned.
    if (high < 0 || low < 0) return false;
    *out++ = static_cast<std::uint8_t>(high << 4 | low);
  }
  if (i < digits) {
    const int single = hexDigitValue(text[i]);
    if (single < 0) return false;
    *out = static_cast<std::uint8_t>(single);
  }
  return true;
}

}  // namespace strovia::crypto

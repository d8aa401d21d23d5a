/*
 * Converts between UTF-8 text and Windows-1252 bytes, one byte per character. Going to bytes,
 * nextCodePoint decodes each UTF-8 sequence and byteOf finds its byte. One malformed sequence or
 * one character without a byte makes the whole result empty. Going back, codePointOf maps each
 * byte and appendUtf8 encodes it. Only the bytes 0x80 to 0x9F differ from their own code points,
 * and kHighControls lists what they stand for.
 */
#include "crypto/windows_1252.h"

#include <cstdint>

namespace strovia::crypto {
namespace {

// Code points of the bytes 0x80 to 0x9F; the other bytes are their own code points.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

char32_t codePointOf(unsigned char byte) {
  // Byte 0x80 gives kHighControls[0], U+20AC; byte 0xE9 gives U+00E9.
  return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : char32_t{byte};
}

std::optional<unsigned char> byteOf(char32_t codePoint) {
  // U+0080 to U+009F are not taken directly; they map only through the table. So U+0081 gives 0x81
  // because the table lists it, while U+0080 is in no slot and gives nothing.
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return static_cast<unsigned char>(codePoint);
  for (int i = 0; i < 32; ++i) {
    if (kHighControls[i] == codePoint) return static_cast<unsigned char>(0x80 + i);
  }
  return std::nullopt;
}

// Decodes one UTF-8 sequence at `pos`; nothing for a malformed one.
std::optional<char32_t> nextCodePoint(std::string_view text, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos++]);
  if (lead < 0x80) return lead;
  int extra;
  char32_t value;
  // Continuation bytes (0x80 to 0xBF) and bytes 0xF8 and up match no lead form and fall to the
  // refusal below.
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    value = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    value = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    value = lead & 0x07;
  } else {
    return std::nullopt;
  }
  for (int i = 0; i < extra; ++i) {
    // A sequence cut off by the end of the text is malformed.
    if (pos >= text.size()) return std::nullopt;
    const auto next = static_cast<unsigned char>(text[pos++]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    value = (value << 6) | (next & 0x3F);
  }
  static constexpr char32_t kSmallest[4] = {0, 0x80, 0x800, 0x10000};
  // Overlong forms, values above U+10FFFF and surrogates are refused: "C0 80" decodes to 0, which
  // is below the 2-byte minimum of 0x80.
  if (value < kSmallest[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
  return value;
}

// At most three bytes are needed: codePointOf yields no code point above U+2122, so the four-byte
// form never arises.
void appendUtf8(std::string& out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

}  // namespace

std::optional<std::string> utf8ToWindows1252(std::string_view utf8) {
  std::string bytes;
  // Each code point gives one byte and takes at least one UTF-8 byte, so the result never outgrows
  // the input.
  bytes.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const std::optional<char32_t> codePoint = nextCodePoint(utf8, pos);
    if (!codePoint) return std::nullopt;
    const std::optional<unsigned char> byte = byteOf(*codePoint);
    if (!byte) return std::nullopt;
    bytes += static_cast<char>(*byte);
  }
  return bytes;
}

std::string windows1252ToUtf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const char c : bytes) appendUtf8(text, codePointOf(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace strovia::crypto

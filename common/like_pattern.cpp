/*
 * Compiles a Like pattern into a token list and matches UTF-8 text against it code point by code
 * point. The pattern and the text both go through codePoints, after likeLower when ignoreCase is
 * set. LikeText keeps both the raw and the decoded text, so one text can be matched against many
 * patterns without decoding it again. A compile error sets error_ and clears the tokens; from then
 * on valid() is false and every matches() returns false.
 */
#include "common/like_pattern.h"

#include <cstdint>

namespace strovia {
namespace {

// A byte that is not part of valid UTF-8 stands for itself; it is mapped above the code point range
// so that it never equals a real character.
constexpr char32_t kRawByteBase = 0x110000;

// An invalid sequence becomes kRawByteBase plus its lead byte and moves on by one byte only, so
// the next byte is decoded afresh. For example, a lone 0xC3 at the end gives 0x1100C3.
std::vector<char32_t> codePoints(std::string_view text) {
  std::vector<char32_t> result;
  result.reserve(text.size());
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  for (std::size_t i = 0; i < text.size();) {
    const std::uint8_t lead = byte(i);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
      result.push_back(lead);
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, value = lead & 0x07, minimum = 0x10000;
    }
    bool ok = length > 0 && i + length <= text.size();
    for (std::size_t k = 1; ok && k < length; ++k) {
      if ((byte(i + k) & 0xC0) != 0x80) ok = false;
      value = (value << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, values above U+10FFFF and surrogates fail here. For example, C0 80 decodes
    // to 0, which is below the minimum 0x80, so both bytes become raw bytes.
    ok = ok && value >= minimum && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
    if (ok) {
      result.push_back(value);
      i += length;
    } else {
      result.push_back(kRawByteBase + lead);
      ++i;
    }
  }
  return result;
}

}  // namespace

// Works on the UTF-8 bytes in place, so the result has the same length as the input. An ASCII
// capital gets 32 added, so 0x41 'A' becomes 0x61 'a'.
std::string likeLower(std::string_view text) {
  std::string result(text);
  for (std::size_t i = 0; i < result.size(); ++i) {
    auto& c = reinterpret_cast<unsigned char&>(result[i]);
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<unsigned char>(c + 32);
      continue;
    }
    // The two-byte forms of the Windows-1252 capitals. A lead byte is never a continuation byte,
    // so a match here is always the start of a character.
    if (i + 1 >= result.size()) continue;
    auto& next = reinterpret_cast<unsigned char&>(result[i + 1]);
    // C3 80..9E encodes U+00C0..U+00DE, and adding 0x20 gives U+00E0..U+00FE. The ++i steps over
    // the continuation byte just changed.
    if (c == 0xC3 && next >= 0x80 && next <= 0x9E && next != 0x97) {  // À..Þ except ×
      next = static_cast<unsigned char>(next + 0x20);
      ++i;
    } else if (c == 0xC5 && (next == 0xA0 || next == 0x92 || next == 0xBD)) {  // Š Œ Ž
      next = static_cast<unsigned char>(next + 1);
      ++i;
    } else if (c == 0xC5 && next == 0xB8) {  // Ÿ becomes ÿ (U+00FF)
      c = 0xC3;
      next = 0xBF;
      ++i;
    }
  }
  return result;
}

LikePattern::LikePattern(std::string_view pattern, bool ignoreCase) : ignoreCase_(ignoreCase) {
  const std::vector<char32_t> chars = codePoints(ignoreCase ? likeLower(pattern) : std::string(pattern));
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = chars[i];
    Token token;
    if (c == U'?') {
      token.kind = Kind::AnyChar;
    } else if (c == U'*') {
      if (!tokens_.empty() && tokens_.back().kind == Kind::AnyRun) continue;  // "**" is "*"
      token.kind = Kind::AnyRun;
    } else if (c == U'#') {
      token.kind = Kind::Digit;
    } else if (c == U'[') {
      // Everything up to the first "]" is list content, taken literally.
      std::size_t close = i + 1;
      while (close < chars.size() && chars[close] != U']') ++close;
      if (close >= chars.size()) {
        // The position counts code points from 1, so "ab[c" reports 3.
        error_ = "Invalid pattern string: the \"[\" at position " + std::to_string(i + 1) + " has no \"]\"";
        tokens_.clear();
        return;
      }
      std::size_t k = i + 1;
      if (k < close && chars[k] == U'!') {
        token.negated = true;
        ++k;
      }
      // "[!]" gets past this test and becomes a negated Set with no ranges, which tokenMatches
      // makes true for any character.
      if (k == close && !token.negated) {  // "[]" matches an empty text: nothing to add
        i = close;
        continue;
      }
      token.kind = Kind::Set;
      while (k < close) {
        // Needing k + 2 < close keeps a last "-" literal: in "[a-]" both "a" and "-" are single
        // characters.
        if (k + 2 < close && chars[k + 1] == U'-') {
          if (chars[k + 2] < chars[k]) {
            error_ = "Invalid pattern string: the range at position " + std::to_string(k + 1) + " runs backwards";
            tokens_.clear();
            return;
          }
          token.ranges.push_back({chars[k], chars[k + 2]});
          k += 3;
        } else {
          token.ranges.push_back({chars[k], chars[k]});
          ++k;
        }
      }
      i = close;
    } else {
      token.literal = c;
    }
    tokens_.push_back(std::move(token));
  }
}

// AnyRun is never matched here; matches() handles it by backtracking.
bool LikePattern::tokenMatches(const Token& token, char32_t c) const {
  switch (token.kind) {
    case Kind::Literal:
      return c == token.literal;
    case Kind::AnyChar:
      return true;
    case Kind::Digit:
      return c >= U'0' && c <= U'9';
    case Kind::Set: {
      bool inList = false;
      for (const Range& range : token.ranges) {
        if (c >= range.first && c <= range.last) {
          inList = true;
          break;
        }
      }
      return inList != token.negated;
    }
    case Kind::AnyRun:
      break;
  }
  return false;
}

LikeText::LikeText(std::string_view text, bool ignoreCase)
    : text_(text), chars_(codePoints(ignoreCase ? likeLower(text) : text_)), ignoreCase_(ignoreCase) {}

bool LikePattern::matches(std::string_view text) const {
  if (!valid()) return false;
  return matches(LikeText(text, ignoreCase_));
}

bool LikePattern::matches(const LikeText& text) const {
  if (!valid()) return false;
  // A text prepared with the other case rule is matched again from its raw text under this
  // pattern's rule.
  if (text.ignoreCase_ != ignoreCase_) return matches(text.text_);
  const std::vector<char32_t>& chars = text.chars_;
  // Every token but "*" takes exactly one character, so the classic single-backtrack walk is
  // enough: on a mismatch, let the last "*" take one character more and go on from there.
  std::size_t t = 0;
  std::size_t c = 0;
  std::size_t starToken = SIZE_MAX;
  std::size_t starChar = 0;
  // Trace of "a*c" against "abcc": "a" matches, "*" marks character 1, "b" fails "c" and the star
  // takes it, "c" matches at 2, and at 3 the tokens have run out, so the star takes up to 3 and
  // "c" matches at 3.
  while (c < chars.size()) {
    if (t < tokens_.size() && tokens_[t].kind == Kind::AnyRun) {
      starToken = t++;
      starChar = c;
    } else if (t < tokens_.size() && tokenMatches(tokens_[t], chars[c])) {
      ++t;
      ++c;
    } else if (starToken != SIZE_MAX) {
      t = starToken + 1;
      c = ++starChar;
    } else {
      return false;
    }
  }
  while (t < tokens_.size() && tokens_[t].kind == Kind::AnyRun) ++t;
  // Trailing stars match the empty rest, so "*" matches "" and "ab*" matches "ab".
  return t == tokens_.size();
}

// Compiles the pattern anew on every call.
bool matchesLike(std::string_view text, std::string_view pattern, bool ignoreCase) {
  return LikePattern(pattern, ignoreCase).matches(text);
}

}  // namespace strovia

// The text rules shared by the INI files and the registry store: where the two forms agree and
// where they keep reading differently.

#include "platform/base/ini_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using strovia::ini_text::Escapes;
using strovia::ini_text::Headers;
namespace ini_text = strovia::ini_text;

// The position unquote returns when it cannot read a quoted text.
constexpr auto npos = std::string_view::npos;

TEST(IniText, LinesEndWithLineFeedAndLoseOneCarriageReturnBeforeIt) {
  using Lines = std::vector<std::string_view>;
  // Empty text has no lines, and a final line feed does not open an empty last line; in
  // "a\r\n\r\n" the second CRLF ends an empty line, giving "a" and "".
  EXPECT_EQ(ini_text::splitLines(""), Lines{});
  EXPECT_EQ(ini_text::splitLines("a\r\nb\nc"), (Lines{"a", "b", "c"}));
  EXPECT_EQ(ini_text::splitLines("a\r\n\r\n"), (Lines{"a", ""}));
  // Only the one CR right before the LF is removed: of "\r\r\n" the first CR stays, as does the
  // lone CR after "one".
  EXPECT_EQ(ini_text::splitLines("one\rtwo\r\r\n"), (Lines{"one\rtwo\r"}));  // a CR inside a line stays
}

// One text with its expected quoted form in each style.
struct QuoteCase {
  std::string text;
  std::string ini;       // as an INI file quotes it
  std::string registry;  // as the registry store quotes it
};

TEST(IniText, BothFormsEscapeQuotesBackslashesAndLineEndsAndDifferInTheRest) {
  // Both styles escape backslash, quote, CR and LF alike; NUL becomes \0 in INI but \x00 in the
  // registry; tab and other control bytes stay raw in INI but are escaped in the registry; UTF-8
  // stays raw in both.
  const std::vector<QuoteCase> cases = {
      {"plain", "\"plain\"", "\"plain\""},
      {"a\\b\"c\r\nd", "\"a\\\\b\\\"c\\r\\nd\"", "\"a\\\\b\\\"c\\r\\nd\""},
      {std::string("nul\0", 4), "\"nul\\0\"", "\"nul\\x00\""},
      {"tab\t\x01\x7f", "\"tab\t\x01\x7f\"", "\"tab\\t\\x01\\x7f\""},
      {"Grüße", "\"Grüße\"", "\"Grüße\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ini_text::quote(c.text, Escapes::Ini), c.ini) << c.text;
    EXPECT_EQ(ini_text::quote(c.text, Escapes::Registry), c.registry) << c.text;
    for (const auto escapes : {Escapes::Ini, Escapes::Registry}) {
      const std::string quoted = ini_text::quote(c.text, escapes);
      std::string back;
      // Each style must read its own quoted form back whole; the returned end equals the quoted
      // length.
      EXPECT_EQ(ini_text::unquote(quoted, 0, back, escapes), quoted.size()) << c.text;
      EXPECT_EQ(back, c.text);
    }
  }
}

// For each stored text, the position just past the closing quote and the decoded text under each
// style; npos means unreadable.
struct UnquoteCase {
  std::string stored;
  std::size_t iniEnd;
  std::string ini;
  std::size_t registryEnd;
  std::string registry;
};

TEST(IniText, UnknownEscapesReadAsWrittenInIniFilesAndMakeRegistryTextsUnreadable) {
  // In "C:\temp" INI keeps \t as written and stops at 9, before "=x", while the registry reads a
  // tab; \x41 decodes to A only in the registry; a one-digit \x4 and an unknown \q make registry
  // text unreadable.
  const std::vector<UnquoteCase> cases = {
      {"\"C:\\temp\"=x", 9, "C:\\temp", 9, "C:\temp"},
      {"\"\\x41\"", 6, "\\x41", 6, "A"},
      {"\"\\x4\"", 5, "\\x4", npos, ""},
      {"\"\\q\"", 4, "\\q", npos, ""},
      {"\"\\0\"", 4, std::string("\0", 1), npos, ""},
      {"\"open", npos, "", npos, ""},
      {"\"ends in a backslash\\", npos, "", npos, ""},
      {"\"escaped quote\\\"", npos, "", npos, ""},
      {"no quote", npos, "", npos, ""},
      {"", npos, "", npos, ""},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(ini_text::unquote(c.stored, 0, out, Escapes::Ini), c.iniEnd) << c.stored;
    // The text is compared only after a successful read.
    if (c.iniEnd != npos) {
      EXPECT_EQ(out, c.ini) << c.stored;
    }
    EXPECT_EQ(ini_text::unquote(c.stored, 0, out, Escapes::Registry), c.registryEnd) << c.stored;
    if (c.registryEnd != npos) {
      EXPECT_EQ(out, c.registry) << c.stored;
    }
  }
  std::string out;
  // Reading starts at index 2, past "@="; the result 5 is an absolute index, the whole string's
  // length, not a count from the start.
  EXPECT_EQ(ini_text::unquote("@=\"x\"", 2, out, Escapes::Registry), 5u);  // starts where it is told
  EXPECT_EQ(out, "x");
}

TEST(IniText, IniHeadersAreReadLooselyRegistryHeadersExactly) {
  struct Case {
    std::string line;
    const char* ini;       // nullptr: no header
    const char* registry;  // nullptr: no header
  };
  // INI trims blanks around and inside the brackets, ignores text after ']' and accepts a missing
  // ']'; the registry needs '[' first and ']' last with nothing around them and keeps inner
  // blanks. Both take the last ']', so "[a]b]" names "a]b".
  const std::vector<Case> cases = {
      {"[Settings]", "Settings", "Settings"},
      {"  [ Settings ]  ", "Settings", nullptr},
      {"[Key with blank ]", "Key with blank", "Key with blank "},
      {"[a]b]", "a]b", "a]b"},
      {"[Other] trailing", "Other", nullptr},
      {"[No close", "No close", nullptr},
      {"[]", "", ""},
      {"[", "", nullptr},
      {"key=[value]", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    std::string name;
    // name is reused and checked only where a header is expected.
    EXPECT_EQ(ini_text::sectionHeader(c.line, Headers::Ini, name), c.ini != nullptr) << c.line;
    if (c.ini) {
      EXPECT_EQ(name, c.ini) << c.line;
    }
    EXPECT_EQ(ini_text::sectionHeader(c.line, Headers::Registry, name), c.registry != nullptr) << c.line;
    if (c.registry) {
      EXPECT_EQ(name, c.registry) << c.line;
    }
  }
}

}  // namespace

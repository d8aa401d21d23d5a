#pragma once
// Name patterns with the rules of the Like operator (? * # [list] [!list]), used where the user types a pattern
// (the restore window's file search, the backup's file masks):
//
//   ?        any one character
//   *        any run of characters, none included
//   #        one digit 0-9
//   [abc]    one character of the list; "a-c" in a list is the range a to c (by code point)
//   [!abc]   one character that is not in the list
//   []       matches nothing (an empty text); "[!]" matches any one character
//
// The whole text must match. Inside brackets "*", "?", "#" and "[" stand for themselves, so "[*]"
// matches a star and "[[]" an opening bracket; a "-" first or last in a list is a plain hyphen and
// "!" is a negation only as the list's first character. A "]" outside a list is a plain character.
//
// Text is UTF-8 and compared by code point; a byte that is not valid UTF-8 stands for itself.
// With ignoreCase both the text and the pattern are lower-cased first (likeLower).
//
// A pattern is compiled once: an unclosed "[" or a range written backwards ("[z-a]") makes it
// invalid, with a message the caller shows or logs once; an invalid pattern matches nothing.

#include <string>
#include <string_view>
#include <vector>

namespace strovia {

// A text prepared once (decoded, and lower-cased with ignoreCase) for matching against several
// patterns of the same case rule.
class LikeText {
 public:
  LikeText(std::string_view text, bool ignoreCase);

 private:
  friend class LikePattern;
  std::string text_;
  std::vector<char32_t> chars_;
  bool ignoreCase_;
};

class LikePattern {
 public:
  // Compiles `pattern`; see valid() and error().
  explicit LikePattern(std::string_view pattern, bool ignoreCase = false);

  bool valid() const { return error_.empty(); }
  // Why the pattern is invalid ("" when it is valid).
  const std::string& error() const { return error_; }

  bool matches(std::string_view text) const;
  // The same for a prepared text; one prepared with another case rule is prepared again.
  bool matches(const LikeText& text) const;

 private:
  struct Range {
    char32_t first;
    char32_t last;
  };
  enum class Kind { Literal, AnyChar, AnyRun, Digit, Set };
  struct Token {
    Kind kind = Kind::Literal;
    char32_t literal = 0;
    bool negated = false;
    std::vector<Range> ranges;
  };
  bool tokenMatches(const Token& token, char32_t c) const;

  bool ignoreCase_;
  std::vector<Token> tokens_;
  std::string error_;
};

// Compiles and matches in one call; an invalid pattern gives false.
bool matchesLike(std::string_view text, std::string_view pattern, bool ignoreCase);

// Lower case as the Western code page knows it: the ASCII letters and the letters of
// Windows-1252 (À-Þ, Š, Œ, Ž, Ÿ). Everything else, invalid UTF-8 included, passes unchanged.
std::string likeLower(std::string_view text);

}  // namespace strovia

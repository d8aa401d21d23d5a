#include "common/like_pattern.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using strovia::likeLower;
using strovia::LikePattern;
using strovia::LikeText;
using strovia::matchesLike;

struct LikeCase {
  std::string text;
  std::string pattern;
  bool ignoreCase;
  bool expected;
};

TEST(LikePattern, MatchesTheWholeTextByTheOperatorsRules) {
  const LikeCase cases[] = {
      // "*" and "?"
      {"report.doc", "*.doc", false, true},
      {"x.docx", "*.doc", false, false},
      {"report.doc", "*", false, true},
      {"", "*", false, true},
      {"", "?", false, false},
      {"a", "?", false, true},
      {"ab", "?", false, false},
      {"abc", "a*c", false, true},
      {"ac", "a*c", false, true},
      {"abcbc", "a*bc", false, true},
      {"abcbd", "a*bc", false, false},
      {"aXbYc", "a*b*c", false, true},
      {"archive", "*.*", false, false},  // "*.*" needs a dot, unlike a file-system mask
      {"a.b.c", "*.*", false, true},
      // "#"
      {"img042.jpg", "img###.jpg", false, true},
      {"imgA42.jpg", "img###.jpg", false, false},
      {"img42.jpg", "img###.jpg", false, false},
      // lists and ranges
      {"b1", "[a-c]#", false, true},
      {"d1", "[a-c]#", false, false},
      {"d1", "[!a-c]#", false, true},
      {"b1", "[!a-c]#", false, false},
      {"x", "[xyz]", false, true},
      {"q", "[!xyz]", false, true},
      {"-", "[a-]", false, true},
      {"-", "[-a]", false, true},
      {"!", "[a!]", false, true},  // "!" after the first place is plain
      {"*", "[*]", false, true},
      {"a", "[*]", false, false},
      {"[", "[[]", false, true},
      {"a]", "a]", false, true},
      {"ab", "a[]b", false, true},  // an empty list matches an empty text
      {"aXb", "a[!]b", false, true},
      // case
      {"Report.doc", "R*.doc", false, true},
      {"report.doc", "R*.doc", false, false},
      {"report.doc", "R*.doc", true, true},
      {"report.DOC", "*.doc", true, true},
      {"REPORT.DOC", "[!a-c]*", true, true},   // lower-cased to "report.doc": r is not in a-c
      {"Bericht.doc", "[!a-c]*", true, false},  // "b"
      {"Bericht.doc", "[!a-c]*", false, true},  // "B" is not in a-c when case counts
      // UTF-8: "?" takes one character, not one byte
      {"\xC3\xA4.txt", "?.txt", false, true},
      {"\xC3\x84.TXT", "\xC3\xA4.txt", true, true},
      {"\xC3\x84.TXT", "\xC3\xA4.txt", false, false},
      {"\xE2\x82\xAC", "[\xE2\x82\xAC]", false, true},
      {"\xFF", "?", false, true},  // an invalid byte is one character of its own
  };
  for (const auto& c : cases) {
    EXPECT_EQ(matchesLike(c.text, c.pattern, c.ignoreCase), c.expected)
        << '"' << c.text << "\" Like \"" << c.pattern << "\" ignoreCase=" << c.ignoreCase;
    // A text prepared once for several masks, with the pattern's case rule or the other one.
    const LikePattern pattern(c.pattern, c.ignoreCase);
    for (bool preparedIgnoringCase : {false, true}) {
      EXPECT_EQ(pattern.matches(LikeText(c.text, preparedIgnoringCase)), c.expected)
          << '"' << c.text << "\" prepared with ignoreCase=" << preparedIgnoringCase << " Like \"" << c.pattern
          << "\" ignoreCase=" << c.ignoreCase;
    }
  }
}

TEST(LikePattern, CompileReportsAnUnclosedBracketOrABackwardRangeOnce) {
  const LikePattern unclosed("report[a-c.doc");
  EXPECT_FALSE(unclosed.valid());
  EXPECT_NE(unclosed.error().find("position 7"), std::string::npos) << unclosed.error();
  EXPECT_FALSE(unclosed.matches("report[a-c.doc"));
  EXPECT_FALSE(unclosed.matches("reporta"));

  const LikePattern backwards("[z-a]");
  EXPECT_FALSE(backwards.valid());
  EXPECT_FALSE(backwards.error().empty());

  const LikePattern fine("[a-z]*.doc");
  EXPECT_TRUE(fine.valid());
  EXPECT_TRUE(fine.error().empty());
  EXPECT_FALSE(matchesLike("x", "[x", false));
}

TEST(LikePattern, LongStarPatternsStayFast) {
  // A naive recursive matcher takes exponential time on this; the walk must not.
  const std::string text(2000, 'a');
  EXPECT_FALSE(matchesLike(text, "*a*a*a*a*a*a*a*a*b", false));
}

TEST(LikePattern, LowerCaseFollowsTheWesternCodePage) {
  EXPECT_EQ(likeLower("Report.DOC"), "report.doc");
  EXPECT_EQ(likeLower("\xC3\x80\xC3\x9E\xC3\x97"), "\xC3\xA0\xC3\xBE\xC3\x97");  // ÀÞ× -> àþ×
  EXPECT_EQ(likeLower("\xC5\xA0\xC5\x92\xC5\xBD\xC5\xB8"), "\xC5\xA1\xC5\x93\xC5\xBE\xC3\xBF");  // ŠŒŽŸ
  EXPECT_EQ(likeLower("\xD0\x96"), "\xD0\x96");  // other scripts pass unchanged
  EXPECT_EQ(likeLower("A\xC3"), "a\xC3");       // a cut sequence stays
}

}  // namespace

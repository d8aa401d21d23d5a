/*
 * Checks the path text helpers of QVZ_File_Dir on POSIX paths, where only '/' separates and a
 * backslash is an ordinary character. sFixDirString, sParsePath and sParseFile return new text.
 * sParseLastDir also shortens the string it is given, so its tests check both the result and the
 * variable afterwards. IsValidFilename is checked against a table of characters and byte lengths.
 */
#include "common/path_strings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace QVZ_File_Dir;

// One input with its expected output, shared by the table tests that check a single returned text.
struct TextCase {
  std::string input;
  std::string expected;
};

// A slash is added only when the text does not already end in one. Doubled slashes are kept as
// they are ("dir//"), and empty text becomes the root.
TEST(PathStrings, FixDirStringAddsOneSlash) {
  const TextCase cases[] = {
      {"", "/"},
      {"/", "/"},
      {"/home", "/home/"},
      {"/home/", "/home/"},
      {"a\\", "a\\/"},  // a backslash is an ordinary character
      {"dir//", "dir//"},
  };
  for (const auto& c : cases) EXPECT_EQ(sFixDirString(c.input), c.expected) << '"' << c.input << '"';
}

// The folder part is everything before the last slash, with a trailing slash dropped:
// "/dir/file.txt" gives "/dir" and "/a/b/c/" gives "/a/b/c". A path with no separator gives empty
// text.
TEST(PathStrings, ParsePathGivesTheFolderPart) {
  const TextCase cases[] = {
      {"", "/"},                    // shorter than root + 1: through sFixDirString
      {"/", "/"},
      {"a", "a/"},
      {"ab", ""},                   // no separator
      {"file.txt", ""},
      {"/file.txt", "/"},           // directly below the root: the root
      {"/x", "/"},
      {"//", "/"},
      {"/dir/file.txt", "/dir"},
      {"/dir/", "/dir"},
      {"/a/b/c/", "/a/b/c"},
      {"dir/sub/file.zip", "dir/sub"},
      {"/a\\b/c", "/a\\b"},
  };
  for (const auto& c : cases) EXPECT_EQ(sParsePath(c.input), c.expected) << '"' << c.input << '"';
}

// The name is whatever follows the last '/', so a path ending in a slash gives an empty name, and
// text with no slash is returned whole.
TEST(PathStrings, ParseFileGivesTheNameAfterTheLastSlash) {
  const TextCase cases[] = {
      {"/dir/file.txt", "file.txt"},
      {"/dir/", ""},
      {"dir/sub/file.zip", "file.zip"},
      {"a\\b/c", "c"},
      {"a\\b", "a\\b"},  // a backslash is part of a POSIX name
      {"name", "name"},
      {"", ""},
      {"/", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(sParseFile(c.input), c.expected) << '"' << c.input << '"';
}

// sParseLastDir takes its argument by reference. It removes one trailing slash from the caller's
// text and returns the last name. For "/a//", one slash is removed, leaving "/a/", whose last name
// is empty.
TEST(PathStrings, ParseLastDirShortensTheCallersText) {
  struct Case {
    std::string input;
    std::string result;
    std::string leftInVariable;
  };
  const Case cases[] = {
      {"/a/b/", "b", "/a/b"},
      {"/a/b", "b", "/a/b"},
      {"/a//", "", "/a/"},
      {"/", "/", "/"},  // the root keeps its slash and is its own name
      {"/home", "home", "/home"},
      {"folder", "folder", "folder"},
      {"folder/", "folder", "folder"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    std::string variable = c.input;
    EXPECT_EQ(sParseLastDir(variable), c.result) << '"' << c.input << '"';
    EXPECT_EQ(variable, c.leftInVariable) << '"' << c.input << '"';
  }
}

// The first call already took the trailing slash away, so the second finds the shortened text and
// gives the same name without changing it further.
TEST(PathStrings, ParseLastDirSecondCallChangesNothing) {
  std::string variable = "/a/b/";
  EXPECT_EQ(sParseLastDir(variable), "b");
  EXPECT_EQ(sParseLastDir(variable), "b");
  EXPECT_EQ(variable, "/a/b");
}

TEST(PathStrings, IsValidFilenameTable) {
  const std::string n254(254, 'n');
  const std::string n255(255, 'n');
  const std::string n256(256, 'n');
  struct Case {
    std::string name;
    bool valid;
  };
  // The NUL case is built with an explicit length of 5, because a string literal would end at the
  // embedded '\0'. "." and the root alone are refused, while ".." is accepted. Names of 255 bytes
  // pass and 256 fail at the boundaries listed.
  const Case cases[] = {
      {"", false},
      {".", false},
      {"/", false},  // the root alone is no file name
      {"..", true},
      {"/a", true},
      {"dir/", true},
      {"//server/share/f.txt", true},
      {"a//b", true},
      {"My Profile", true},
      {"Müller", true},
      {"/home/me/backup.zip", true},
      {"a:b", false},
      {"ab:c", false},
      {"/a:", false},
      {"a|b", false},
      {"a\"b", false},
      {"a\\b", false},
      {"a*b", false},
      {"a?b", false},
      {"a<b", false},
      {"a>b", false},
      {"line\nbreak", false},
      {"car\rriage", false},
      {"tab\tname", false},
      {std::string("nul\0x", 5), false},
      {"del\x7f", false},
      {n255, true},
      {n256, false},
      {n254 + "/x", true},
      {n255 + "/x", false},
      {"/" + n254 + "/" + n255, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsValidFilename(c.name), c.valid) << '"' << c.name << "\" (" << c.name.size() << " bytes)";
  }
}

// The length limit counts UTF-8 bytes, not characters: "ü" takes two bytes, so 127 of them make
// 254 bytes, one more byte reaches the 255 allowed, and one more "ü" goes past it.
TEST(PathStrings, IsValidFilenameCountsBytesOfUtf8Names) {
  std::string name;
  for (int i = 0; i < 127; ++i) name += "ü";  // 254 bytes
  EXPECT_TRUE(IsValidFilename(name));
  EXPECT_TRUE(IsValidFilename(name + "a"));
  EXPECT_FALSE(IsValidFilename(name + "ü"));  // 256 bytes, 128 characters
}

}  // namespace

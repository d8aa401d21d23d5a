/*
 * Tests the run log's helpers and the RunLog file writer. shorten_path trims a path to a character
 * width, keeping the first folder and the end. pathField pads or shortens a path to the
 * 66-character field that starts every stored, skipped, split and locked line. compressionRatio
 * and ratioText give the percent column. RunLog appends lines stamped with the installed clock's
 * local time and ended by CR LF, creates new logs readable only by their owner, and writes in
 * blocks, so a failing write surfaces at a block or at close.
 */
#include "engine/display_path.h"
#include "engine/run_log.h"

#include "common/log_capture.h"
#include "platform/clock.h"
#include "support/fake_clock.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

using namespace strovia::engine;
using strovia::test::makeTempDir;
using strovia::test::readFile;

// A path of exactly `length` characters.
std::string pathOfLength(std::size_t length) {
  // Lengths under 8 still give the 8-character prefix; every case here asks for 10 or more.
  std::string path = "/backup/";
  while (path.size() < length) path += 'x';
  return path;
}

TEST(ShortenPath, KeepsTheFirstFolderAndTheEnd) {
  struct Case {
    const char* path;
    int width;
    const char* expected;
  } cases[] = {
      {"/home/anna/Documents and Settings/Local Settings/Application Data/Mail/inbox.dbx", 65,
       "/home/... Settings/Local Settings/Application Data/Mail/inbox.dbx"},
      {"/home/anna/Projects/2005/Reports/Quarterly/Summary of the first quarter.doc", 65,
       "/home/.../2005/Reports/Quarterly/Summary of the first quarter.doc"},
      {"/home/anna/Projects/2005/Reports/Quarterly/Summary of the first quarter.doc", 40,
       "/home/...ummary of the first quarter.doc"},
      {"/home/anna/short.txt", 65, "/home/anna/short.txt"},  // not longer than the width: unchanged
      // No "/" after the root, or a first folder too long to keep: "..." and the end.
      {"/a-very-long-file-name-without-any-folder-of-its-own.txt", 40, "...ame-without-any-folder-of-its-own.txt"},
      {"/an-extremely-long-first-folder-name-that-fills-the-width/x.txt", 40, "...older-name-that-fills-the-width/x.txt"},
  };
  for (const auto& c : cases) {
    const std::string shortened = shorten_path(c.path, c.width);
    EXPECT_EQ(shortened, c.expected) << c.path;
    // Whatever the case, the result must fit the width counted in characters, not bytes.
    EXPECT_LE(characterCount(shortened), static_cast<std::size_t>(c.width)) << c.path;
  }
}

TEST(ShortenPath, CountsCharactersNotBytes) {
  // 72 characters, several of them two bytes long: shortened to 65 characters, none cut in two.
  const std::string path = "/home/jörg/Übersicht/äöü äöü äöü/Grüße aus München und Köln am Rhein.txt";
  ASSERT_EQ(characterCount(path), 72u);
  const std::string shortened = shorten_path(path, 65);
  EXPECT_EQ(characterCount(shortened), 65u);
  // "/home/..." takes 9 of the 65 characters, so the last 56 characters of the path follow it, and
  // no two-byte letter is split.
  EXPECT_EQ(shortened, "/home/...icht/äöü äöü äöü/Grüße aus München und Köln am Rhein.txt");
}

TEST(RunLogLines, StoredFileLineHasTheExactWidths) {
  const std::string path = "/data/report.doc";  // 16 characters
  const std::string line = storedFileLine(path, 24576, 5120);
  // The 16-character path plus 50 blanks fills the 66-character field; "24576" plus 6 blanks and
  // "5120" plus 7 blanks each fill an 11-character column; 5120 of 24576 is about 20.8 %, so 79 %
  // is saved.
  EXPECT_EQ(line, path + std::string(50, ' ') + "24576" + std::string(6, ' ') + "--> " + "5120" +
                      std::string(7, ' ') + "79 %");
}

TEST(RunLogLines, PathFieldPadsToSixtySixCharacters) {
  struct Case {
    std::size_t length;
    std::size_t shownLength;  // characters of the path in the field
    std::size_t blanks;
  } cases[] = {{10, 10, 56}, {65, 65, 1}, {66, 65, 1}, {200, 65, 1}};
  for (const auto& c : cases) {
    const std::string path = pathOfLength(c.length);
    const std::string field = pathField(path);
    EXPECT_EQ(characterCount(field), c.shownLength + c.blanks) << c.length;
    EXPECT_EQ(field.substr(field.size() - c.blanks), std::string(c.blanks, ' ')) << c.length;
    // The character before the padding must not be a blank, so the blank count is exact.
    EXPECT_NE(field[field.size() - c.blanks - 1], ' ') << c.length;
    if (c.length <= 65) {
      EXPECT_EQ(field.substr(0, c.length), path);
    }
  }
}

TEST(RunLogLines, RatioIsRoundedHalfToEvenWithAtLeastTwoDigits) {
  struct Case {
    std::uint64_t compressed, uncompressed;
    const char* text;
  } cases[] = {
      {0, 0, "00"},        // an empty file
      {93, 100, "07"},
      {0, 100, "100"},
      {102, 100, "-02"},   // stored larger than the file
      {5120, 24576, "79"},
      {1, 8, "88"},        // 87.5: halves to even
      {5, 8, "38"},        // 37.5 -> 38
      {3, 8, "62"},        // 62.5 -> 62
  };
  // The ratio is the share saved: 93 of 100 leaves 7, shown as "07"; 102 of 100 gives -2, shown as
  // "-02"; 1 of 8 saves 87.5, which rounds to the even 88.
  for (const auto& c : cases) {
    EXPECT_EQ(ratioText(compressionRatio(c.compressed, c.uncompressed)), c.text)
        << c.compressed << "/" << c.uncompressed;
  }
  // An empty file gets "0" plus 10 blanks in each size column and the ratio "00".
  EXPECT_EQ(storedFileLine("/e", 0, 0), pathField("/e") + "0" + std::string(10, ' ') + "--> 0" + std::string(10, ' ') + "00 %");
}

TEST(RunLogLines, SkippedSplitAndLockedLines) {
  const std::string path = "/data/big.iso";
  EXPECT_EQ(skippedFileLine(path), pathField(path) + "to large - file was skipped");
  EXPECT_EQ(splitFileLine(path), pathField(path) + "to large - file was splitted");
  EXPECT_EQ(lockedFileLine(path), pathField(path) + "File locked - skipped backup");
}

TEST(RunLogFile, AppendsDatedLinesWithCrLf) {
  using namespace strovia::platform;
  // Advancing 15 hours from 09:05:07 crosses midnight, so the second stamp shows the next day,
  // proving each line reads the clock when it is written.
  FakeClock clock{fromLocalTime(2005, 2, 15, 9, 5, 7)};
  ScopedClock installed{clock};
  const auto log = makeTempDir() / "Standard_Strovia_d_20050215__1.zip.log";
  strovia::test::writeFile(log, "earlier line\r\n");
  RunLog runLog;
  // The existing line is kept: open appends rather than truncating.
  runLog.open(log.string());
  runLog.writeLine("first");
  clock.advance(std::chrono::hours(15));
  runLog.writeLine("second");
  runLog.close();
  EXPECT_EQ(readFile(log), "earlier line\r\n15.02.2005 09:05:07 first\r\n16.02.2005 00:05:07 second\r\n");
  EXPECT_FALSE(runLog.isOpen());
  // Once closed, writeLine is expected to drop the line without throwing.
  runLog.writeLine("ignored while closed");
}

TEST(RunLogFile, NewLogIsPrivate) {
  const auto log = makeTempDir() / "new.log";
  RunLog runLog;
  runLog.open(log.string());
  struct stat status {};
  ASSERT_EQ(::stat(log.c_str(), &status), 0);
  // Only the permission bits are compared, owner read and write alone.
  EXPECT_EQ(status.st_mode & 0777, 0600u);
}

// Lines are written in blocks: a write that fails is an error when its block is written, and a
// failure at the last block, when the log closes, reaches the error log.
class RunLogFailure : public strovia::test::FreshErrorLog {};

TEST_F(RunLogFailure, AWriteThatFailsIsReportedByTheBlockOrWhenTheLogCloses) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  RunLog full;
  // Every write to /dev/full fails; this single line stays buffered until close, which reports the
  // failure once to the error log under "RunLog.close".
  full.open("/dev/full");
  full.writeLine("kept until the log closes");
  full.close();
  EXPECT_EQ(reportsOf("RunLog.close"), 1);

  full.open("/dev/full");
  const std::string line(200, 'x');
  // A thousand 200-character lines are expected to fill a block, whose write fails inside
  // writeLine and throws std::system_error.
  EXPECT_THROW(
      {
        for (int i = 0; i < 1000; ++i) full.writeLine(line);
      },
      std::system_error);
  full.close();
}

TEST(RunLogFile, ManyLinesArriveWholeAndInOrder) {
  const auto log = makeTempDir() / "many.log";
  RunLog runLog;
  runLog.open(log.string());
  for (int i = 0; i < 5000; ++i) runLog.writeLine("line " + std::to_string(i));
  runLog.close();
  const std::string text = readFile(log);
  // Exactly 5000 line ends, with the first and last lines in place, show that no line was split,
  // lost or reordered across blocks.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5000);
  EXPECT_NE(text.find(" line 0\r\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 11), std::string("line 4999\r\n"));
}

TEST(RunLogLines, ControlCharactersInANameAreEscapedAndTheFieldIsMeasuredEscaped) {
  const std::string name = "/data/two\nlines\rand\ttab.txt";
  const std::string field = pathField(name);
  EXPECT_EQ(field.find_first_of("\r\n\t"), std::string::npos) << field;
  EXPECT_EQ(field.rfind("/data/two\\nlines\\rand\\ttab.txt", 0), 0u) << field;
  // The escaped name is 30 characters (27 plus one per escape), so 36 blanks fill the field to 66.
  EXPECT_EQ(field.size(), 66u) << "the escaped form fills the field to its width";
  EXPECT_EQ(lockedFileLine(name).find('\n'), std::string::npos);
}

}  // namespace

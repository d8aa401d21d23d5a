// A restore of many rows: each archive opened once for all its rows, rows that name one file
// (versions from parts whose names do not order them) leaving the version dated newest, archives
// missing among several, every byte and date of many files from several archives, and the one
// flush of the restored files at the end.

#include "restore_fixture.h"
#include "support/failing_io.h"
#include "support/file_times.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace strovia;
using namespace strovia::controls;
using strovia::test::readFile;
using strovia::test::RestoreWindowTest;
using strovia::test::writeFile;
namespace fs = std::filesystem;

class RestoreBatchTest : public RestoreWindowTest {
 protected:
  // Three parts, each holding its own version of data/a.txt between two files of its own; the
  // version's text names its part, and the parts are written in the order of their names. The
  // program makes no such part names, so the versions' stored dates order them (all alike, or the
  // version of `newest` a day later), and on equal dates the part written last.
  fs::path threeVersions(const std::string& newest = "") {
    const fs::path file = sources / "data" / "a.txt";
    const auto day = platform::fromLocalTime(2005, 2, 15, 9, 0, 0);
    for (const char* part : {"p1.zip", "p2.zip", "p3.zip"}) {
      const std::string stem = fs::path(part).stem().string();
      writeFile(file, std::string("version of ") + part);
      strovia::test::setModificationTime(file.string(), part == newest ? day + std::chrono::hours(24) : day);
      archive(part, {source(stem + "/before.txt", "before " + stem), file, source(stem + "/after.txt", "after " + stem)});
    }
    return file;
  }
};

TEST_F(RestoreBatchTest, EachArchiveIsOpenedOnceForAllItsRows) {
  const fs::path a = source("o/a.txt", "A");
  const fs::path b = source("o/b.txt", "B");
  const fs::path c = source("o/c.txt", "C");
  archive("one.zip", {a, b, c});
  forms::frmRestore& w = openWindowWithRoot();
  search(w, "*.txt");
  ASSERT_EQ(w.FG3.Rows(), 4);
  // The archive goes away once the second row is under way: only an archive opened once for all
  // its rows still gives the third.
  auto watch = w.ProgressBar3.watch([&](const Change& change) {
    if (change.prop == Prop::Value && w.ProgressBar3.Value() == 2) fs::remove(archives / "one.zip");
  });
  restoreRows(w, 1, 3, platform::vbNo);
  EXPECT_EQ(readFile(restored(memberOf(a))), "A");
  EXPECT_EQ(readFile(restored(memberOf(b))), "B");
  EXPECT_EQ(readFile(restored(memberOf(c))), "C");
  EXPECT_EQ(boxPrompts(), (std::vector<std::string>{"Overwrite existing files ?", "text 187"}));
}

// Three parts whose names the program does not make hold versions of one file; the rows run down
// or up, answered Yes or No: the same version either way. (Archive parts under the names the
// program makes: part_chain_restore_test.cpp.)
struct OneFileCase {
  const char* what;
  const char* newest;  // the part whose version is dated newest ("" for all dated alike)
  bool upward;         // the selection is dragged from the last row up to the first
  int answer;          // the overwrite answer
  bool exists;         // the file is on disk before the restore
  const char* gone;    // a part removed after the search ("" for none)
  const char* expected;
  std::vector<std::string> messages;  // the boxes between the question and the final message
};

class RowsNamingOneFile : public RestoreBatchTest, public ::testing::WithParamInterface<OneFileCase> {};

TEST_P(RowsNamingOneFile, LeaveTheVersionDatedNewestAndOnATieThePartWrittenLast) {
  const OneFileCase& c = GetParam();
  const fs::path file = threeVersions(c.newest);
  const fs::path target = restored(memberOf(file));
  if (c.exists) writeFile(target, "on disk");
  forms::frmRestore& w = openWindowWithRoot();
  search(w, "*.txt");
  ASSERT_EQ(w.FG3.Rows(), 10);  // p1's three files, then p2's, then p3's
  if (*c.gone) fs::remove(archives / c.gone);
  if (c.upward) {
    restoreRows(w, 9, 1, c.answer);
  } else {
    restoreRows(w, 1, 9, c.answer);
  }
  EXPECT_EQ(readFile(target), c.expected);
  std::vector<std::string> expected{"Overwrite existing files ?"};
  expected.insert(expected.end(), c.messages.begin(), c.messages.end());
  expected.push_back(!c.messages.empty() ? "text 185" : (c.answer == platform::vbYes ? "text 186" : "text 187"));
  EXPECT_EQ(boxPrompts(), expected);
  // The other files of the parts that are there are restored.
  for (const std::string stem : {"p1", "p2", "p3"}) {
    if (stem + ".zip" == c.gone) continue;
    EXPECT_EQ(readFile(restored(memberOf(sources / stem / "after.txt"))), "after " + stem);
  }
}

const std::vector<std::string> kFirstPartGone = {
    "There was a problem restoring before.txt", "There was a problem restoring before.txt",
    "There was a problem restoring after.txt", "There was a problem restoring after.txt"};
// The last part opens for the newest version first; the version before it comes in a second round.
const std::vector<std::string> kLastPartGone = {
    "There was a problem restoring a.txt",      "There was a problem restoring a.txt",
    "There was a problem restoring before.txt", "There was a problem restoring before.txt",
    "There was a problem restoring after.txt",  "There was a problem restoring after.txt"};

INSTANTIATE_TEST_SUITE_P(
    Versions, RowsNamingOneFile,
    ::testing::Values(
        OneFileCase{"yes: the part written last", "", false, platform::vbYes, true, "", "version of p3.zip", {}},
        OneFileCase{"yes upward: the part written last", "", true, platform::vbYes, false, "", "version of p3.zip", {}},
        OneFileCase{"no: the part written last", "", false, platform::vbNo, false, "", "version of p3.zip", {}},
        OneFileCase{"no upward: the part written last", "", true, platform::vbNo, false, "", "version of p3.zip", {}},
        OneFileCase{"yes upward: the newest dated", "p1.zip", true, platform::vbYes, true, "", "version of p1.zip", {}},
        OneFileCase{"no: the newest dated", "p2.zip", false, platform::vbNo, false, "", "version of p2.zip", {}},
        OneFileCase{"no over an existing file: every row passed over", "", false, platform::vbNo, true, "", "on disk",
                    {}},
        OneFileCase{"no, the first part gone: the part written last", "", false, platform::vbNo, false, "p1.zip",
                    "version of p3.zip", kFirstPartGone},
        OneFileCase{"yes, the last part gone: the version before it", "", false, platform::vbYes, false, "p3.zip",
                    "version of p2.zip", kLastPartGone}));

TEST_F(RestoreBatchTest, AMissingArchiveAmongSeveralCostsOnlyItsOwnRows) {
  const fs::path a = source("x/a.txt", "A");
  const fs::path b1 = source("y/b1.txt", "B1");
  const fs::path b2 = source("y/b2.txt", "B2");
  const fs::path c = source("z/c.txt", "C");
  archive("a.zip", {a});
  archive("b.zip", {b1, b2});
  archive("c.zip", {c});
  writeFile(restored(memberOf(b2)), "kept");  // answered No: this row is passed over silently
  forms::frmRestore& w = openWindowWithRoot();
  search(w, "*.txt");
  ASSERT_EQ(w.FG3.Rows(), 5);
  fs::remove(archives / "b.zip");

  restoreRows(w, 1, 4, platform::vbNo);
  EXPECT_EQ(readFile(restored(memberOf(a))), "A");
  EXPECT_EQ(readFile(restored(memberOf(c))), "C");
  EXPECT_FALSE(fs::exists(restored(memberOf(b1))));
  EXPECT_EQ(readFile(restored(memberOf(b2))), "kept");
  EXPECT_EQ(boxPrompts(), (std::vector<std::string>{"Overwrite existing files ?", "There was a problem restoring b1.txt",
                                                    "There was a problem restoring b1.txt", "text 185"}));
  EXPECT_EQ(reportsOf("cmdRestore_Click of Formular frmRestore"), 2);
}

TEST_F(RestoreBatchTest, ManyRowsFromSeveralArchivesRestoreEveryByteAndDateWithOneFlush) {
  std::mt19937 random(7);
  struct Original {
    fs::path path;
    std::string bytes;
    std::chrono::system_clock::time_point modified;
  };
  std::vector<Original> originals;
  const auto base = std::chrono::system_clock::time_point(std::chrono::seconds(1'600'000'000));
  for (int part = 0; part < 3; ++part) {
    std::vector<fs::path> files;
    for (int i = 0; i < 40; ++i) {
      std::string bytes;
      const int size = i == 0 ? 0 : (i == 1 ? 1'500'000 : static_cast<int>(random() % 20'000));
      for (int k = 0; k < size; ++k)
        bytes += static_cast<char>(i % 2 ? random() & 0xFF : 'a' + (k % 7));  // random and compressible
      const fs::path path =
          source("many/p" + std::to_string(part) + "/d" + std::to_string(i % 4) + "/f" + std::to_string(i) + ".bin", bytes);
      // Even seconds: the stored date keeps two-second steps.
      const auto modified = base + std::chrono::seconds(2 * (part * 100 + i) * 3601);
      strovia::test::setModificationTime(path.string(), modified);
      originals.push_back({path, bytes, modified});
      files.push_back(path);
    }
    archive("part" + std::to_string(part) + ".zip", files);
  }
  forms::frmRestore& w = openWindowWithRoot();
  search(w, "*.bin");
  ASSERT_EQ(w.FG3.Rows(), 121);
  // Sorted by name, the rows of the three archives interleave.
  w.FG3.raiseUserSelection(1, 1, 1, 1);
  w.FG3.raiseClick();
  w.FG3_DblClick();
  ASSERT_NE(w.FG3.TextMatrix(1, 4), w.FG3.TextMatrix(2, 4));

  strovia::test::FailingIo flushes(fileio::Operation::Sync, INT_MAX);
  restoreRows(w, 120, 1, platform::vbYes);
  EXPECT_EQ(boxPrompts(), (std::vector<std::string>{"Overwrite existing files ?", "text 186"}));
  for (const Original& original : originals) {
    const fs::path target = restored(memberOf(original.path));
    ASSERT_EQ(readFile(target), original.bytes) << target;
    struct stat status {};
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    EXPECT_EQ(std::chrono::system_clock::from_time_t(status.st_mtime), original.modified) << target;
  }
  // One flush of the file system that holds them all, none for each file.
  EXPECT_EQ(flushes.count(), 1);
}

TEST_F(RestoreBatchTest, AFailedFlushAtTheEndIsToldAsAProblem) {
  const fs::path a = source("s/a.txt", "A");
  archive("a.zip", {a});
  forms::frmRestore& w = openWindowWithRoot();
  search(w, "a.txt");
  strovia::test::FailingIo flushes(fileio::Operation::Sync, 1);
  restoreRows(w, 1, 1, platform::vbNo);
  EXPECT_EQ(boxPrompts(), (std::vector<std::string>{"Overwrite existing files ?", "There was a problem restoring a.txt",
                                                    "text 185"}));
  EXPECT_EQ(reportsOf("cmdRestore_Click of Formular frmRestore"), 1);
}

TEST_F(RestoreBatchTest, AFailedFlushNamesAFileItWasToMakeDurable) {
  const fs::path a = source("s/a.txt", "A");
  const fs::path b = source("t/b.txt", "B");
  archive("a.zip", {a});
  archive("b.zip", {b});
  forms::frmRestore& w = openWindowWithRoot();
  search(w, "*.txt");
  ASSERT_EQ(w.FG3.Rows(), 3);
  fs::remove(archives / "b.zip");  // b.txt, the last row, is not restored
  strovia::test::FailingIo flushes(fileio::Operation::Sync, 1);
  restoreRows(w, 1, 2, platform::vbNo);
  EXPECT_EQ(readFile(restored(memberOf(a))), "A");
  EXPECT_EQ(boxPrompts(), (std::vector<std::string>{"Overwrite existing files ?", "There was a problem restoring b.txt",
                                                    "There was a problem restoring b.txt",
                                                    "There was a problem restoring a.txt", "text 185"}));
}

}  // namespace

/*
 * Tests that split a source file into numbered raw parts of a set size plus a sh script that joins
 * them back, checking part sizes and names, the script's text and what it does when run. Each
 * FileSplit test gets fresh temporary folders and a fresh error log from its FreshErrorLog base.
 * Refused or failing calls are checked through the log's last line or its report count. The
 * joining script runs as a separate sh process and must rebuild the file, remove the parts and
 * itself, and refuse an existing target or a changed part, which it finds by size and by POSIX
 * cksum. PosixCksum is compared with the system's cksum, and the path helpers are checked on their
 * own.
 */
#include "crypto/file_split.h"

#include "common/log_capture.h"  // tests/common: a fresh error log per test
#include "crypto/posix_cksum.h"

#include "support/failing_io.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using strovia::fileio::Operation;
using strovia::test::randomBytes;
using strovia::test::readFile;
using strovia::test::runProgram;
using strovia::test::writeFile;

namespace {

// Sorted so the result can be compared with a sorted expected list whatever order the directory
// yields.
std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class FileSplit : public strovia::test::FreshErrorLog {
 protected:
  fs::path sourceDir = strovia::test::makeTempDir("split-src");
  // A subfolder that does not exist yet, so the tests can see that SplitFiles creates it and that
  // a refused call leaves it absent or empty.
  fs::path partsDir = strovia::test::makeTempDir("split-parts") / "splitfile";

  // Starts the error log afresh within a test.
  void resetLog() { FreshErrorLog::SetUp(); }

  // Runs the joining script with sh, from another folder than its own; returns its exit status.
  int runJoin(const std::string& name, std::string* output = nullptr) {
    // The script is given by an absolute path while the current folder stays the test's, so the
    // script must find its parts beside itself rather than in the current folder.
    return runProgram({"sh", (partsDir / (name + ".sh")).string()}, output);
  }
};

TEST_F(FileSplit, PartsAreRawSlicesAndTheScriptJoinsThemBack) {
  struct Case {
    std::size_t size;
    std::vector<std::size_t> partSizes;
  };
  // Boundary cases at 1000 bytes a part: 999 and 1000 give one part with no empty second one, 1001
  // gives 1000 and 1, and 10005 gives ten full parts and a last one of 5.
  const Case cases[] = {
      {999, {999}},
      {1000, {1000}},
      {1001, {1000, 1}},
      {2000, {1000, 1000}},
      {10005, {1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 5}},
  };
  for (const Case& c : cases) {
    fs::remove_all(partsDir);
    // Seeded by the size, so each case has different content that stays the same from run to run.
    const std::string original = randomBytes(c.size, static_cast<unsigned>(c.size));
    writeFile(sourceDir / "data.mdb", original);
    ASSERT_TRUE(QVZ_FileSplit::SplitFiles((sourceDir / "data.mdb").string(), partsDir.string(), 1000)) << c.size;
    EXPECT_EQ(readFile(sourceDir / "data.mdb"), original);  // only read

    std::vector<std::string> expectedNames{"data.mdb.sh"};
    std::string joined;
    for (std::size_t i = 0; i < c.partSizes.size(); ++i) {
      const std::string name = "data.mdb." + std::to_string(i + 1);
      expectedNames.push_back(name);
      EXPECT_EQ(fs::file_size(partsDir / name), c.partSizes[i]) << name;
      joined += readFile(partsDir / name);
    }
    std::sort(expectedNames.begin(), expectedNames.end());
    EXPECT_EQ(namesIn(partsDir), expectedNames);
    // Compared with == rather than EXPECT_EQ, so a failure does not print the random bytes.
    EXPECT_TRUE(joined == original);

    std::string output;
    ASSERT_EQ(runJoin("data.mdb", &output), 0) << output;
    EXPECT_TRUE(readFile(partsDir / "data.mdb") == original) << c.size;
    EXPECT_EQ(namesIn(partsDir), std::vector<std::string>{"data.mdb"});  // parts and script gone
  }
}

// 1050 bytes at 100 a part gives 11 parts; each append line must come after the one before, so
// part 10 and 11 follow part 2 rather than sorting as text.
TEST_F(FileSplit, ScriptNamesPartsInNumericOrder) {
  writeFile(sourceDir / "big.bin", randomBytes(1050, 1));
  ASSERT_TRUE(QVZ_FileSplit::SplitFiles((sourceDir / "big.bin").string(), partsDir.string(), 100));
  const std::string script = readFile(partsDir / "big.bin.sh");
  std::size_t previous = 0;
  for (int part = 1; part <= 11; ++part) {
    const std::size_t at = script.find("append 'big.bin." + std::to_string(part) + "'\n");
    ASSERT_NE(at, std::string::npos) << part;
    EXPECT_GT(at, previous) << part;
    previous = at;
  }
  EXPECT_EQ(script.find("big.bin.12"), std::string::npos);
  // An rfind starting at 0 matches only at the start, so this checks the script begins with the
  // shebang.
  EXPECT_EQ(script.rfind("#!/bin/sh\n", 0), 0u);
}

TEST_F(FileSplit, AnyFileNameIsSafeInTheScript) {
  // Names with quotes, command substitutions, backquotes, an option-like name, a newline, a
  // backslash and a glob character; each must survive the join unchanged.
  const std::string names[] = {"it's $(x) \"q\".db", "$(touch pwned) `touch pwned2`;rm -rf x", "-n", "a\nb\\c *"};
  for (const std::string& name : names) {
    fs::remove_all(partsDir);
    const std::string original = randomBytes(2500, 2);
    writeFile(sourceDir / name, original);
    ASSERT_TRUE(QVZ_FileSplit::SplitFiles((sourceDir / name).string(), partsDir.string(), 1000)) << name;
    std::string output;
    ASSERT_EQ(runJoin(name, &output), 0) << name << ": " << output;
    EXPECT_TRUE(readFile(partsDir / name) == original) << name;
    EXPECT_EQ(namesIn(partsDir), std::vector<std::string>{name});
  }
  // Neither substitution in the second name may have run.
  EXPECT_FALSE(fs::exists(partsDir / "pwned"));
  EXPECT_FALSE(fs::exists(partsDir / "pwned2"));
}

TEST_F(FileSplit, ScriptRunFromItsOwnFolderByBareName) {
  const std::string original = randomBytes(2100, 3);
  writeFile(sourceDir / "report.pst", original);
  ASSERT_TRUE(QVZ_FileSplit::SplitFiles((sourceDir / "report.pst").string(), partsDir.string(), 1000));
  // The folder is passed as $1, so its path is never spliced into the command text.
  ASSERT_EQ(runProgram({"sh", "-c", "cd \"$1\" && sh report.pst.sh", "sh", partsDir.string()}), 0);
  EXPECT_TRUE(readFile(partsDir / "report.pst") == original);
}

TEST_F(FileSplit, ScriptRefusesAnExistingTargetAndKeepsTheParts) {
  writeFile(sourceDir / "data.mdb", randomBytes(2500, 4));
  ASSERT_TRUE(QVZ_FileSplit::SplitFiles((sourceDir / "data.mdb").string(), partsDir.string(), 1000));
  writeFile(partsDir / "data.mdb", "newer data");
  const auto before = namesIn(partsDir);
  std::string output;
  EXPECT_NE(runJoin("data.mdb", &output), 0);
  EXPECT_NE(output.find("already exists"), std::string::npos) << output;
  EXPECT_EQ(readFile(partsDir / "data.mdb"), "newer data");
  EXPECT_EQ(namesIn(partsDir), before);
}

TEST_F(FileSplit, FailedJoinKeepsThePartsAndLeavesNoTarget) {
  const std::string original = randomBytes(2500, 5);
  writeFile(sourceDir / "data.mdb", original);
  ASSERT_TRUE(QVZ_FileSplit::SplitFiles((sourceDir / "data.mdb").string(), partsDir.string(), 1000));

  // With part 2 gone, the join must fail without writing the target and without deleting the parts
  // or the script.
  fs::remove(partsDir / "data.mdb.2");  // a missing part
  EXPECT_NE(runJoin("data.mdb"), 0);
  EXPECT_EQ(namesIn(partsDir), (std::vector<std::string>{"data.mdb.1", "data.mdb.3", "data.mdb.sh"}));

  // 999 bytes where 1000 were split off, so the size check catches it.
  writeFile(partsDir / "data.mdb.2", original.substr(1000, 999));  // a part one byte short
  std::string output;
  EXPECT_NE(runJoin("data.mdb", &output), 0);
  EXPECT_NE(output.find("data.mdb.2 differs from the part that was split off"), std::string::npos) << output;
  EXPECT_EQ(namesIn(partsDir), (std::vector<std::string>{"data.mdb.1", "data.mdb.2", "data.mdb.3", "data.mdb.sh"}));

  std::string sameSize = original.substr(1000, 1000);
  sameSize[500] ^= 1;  // one bit changed, the size kept: only the checksum sees it
  writeFile(partsDir / "data.mdb.2", sameSize);
  EXPECT_NE(runJoin("data.mdb", &output), 0);
  EXPECT_NE(output.find("data.mdb.2 differs"), std::string::npos) << output;
  EXPECT_FALSE(fs::exists(partsDir / "data.mdb"));
  EXPECT_EQ(namesIn(partsDir).size(), 4u) << "the parts are kept";
}

TEST(PosixCksum, MatchesTheSystemsCksum) {
  const fs::path dir = strovia::test::makeTempDir("cksum");
  // Empty input, one byte, 256 bytes of 0xff and 70000 random bytes; cksum prints "CRC size" and a
  // newline.
  for (const std::string& bytes : {std::string(), std::string("a"), std::string(256, '\xff'), randomBytes(70000, 9)}) {
    writeFile(dir / "f", bytes);
    std::string output;
    // The file's path is passed to sh as $0, so it is never spliced into the command.
    ASSERT_EQ(runProgram({"sh", "-c", "cksum < \"$0\"", (dir / "f").string()}, &output), 0);
    strovia::crypto::PosixCksum sum;
    sum.add(bytes.data(), bytes.size());
    EXPECT_EQ(output, std::to_string(sum.value()) + " " + std::to_string(bytes.size()) + "\n") << bytes.size();
  }
}

// Leftovers from an earlier split: 1500 bytes at 1000 gives parts 1 and 2, so the old part 2 must
// be overwritten at 500 bytes, while part 5 lies beyond the new count, stays out of the script and
// survives the join.
TEST_F(FileSplit, StalePartsAreReplacedOrLeftAloneButNeverJoined) {
  fs::create_directories(partsDir);
  writeFile(partsDir / "data.mdb.2", "stale part two, longer than the new one");
  writeFile(partsDir / "data.mdb.5", "stale part five");
  const std::string original = randomBytes(1500, 6);
  writeFile(sourceDir / "data.mdb", original);
  ASSERT_TRUE(QVZ_FileSplit::SplitFiles((sourceDir / "data.mdb").string(), partsDir.string(), 1000));
  EXPECT_EQ(fs::file_size(partsDir / "data.mdb.2"), 500u);
  EXPECT_EQ(readFile(partsDir / "data.mdb.sh").find("data.mdb.5"), std::string::npos);
  ASSERT_EQ(runJoin("data.mdb"), 0);
  EXPECT_TRUE(readFile(partsDir / "data.mdb") == original);
  EXPECT_EQ(readFile(partsDir / "data.mdb.5"), "stale part five");
}

TEST_F(FileSplit, EmptySourceGivesNoPartAndAScriptThatMakesItEmpty) {
  writeFile(sourceDir / "empty.dat", "");
  ASSERT_TRUE(QVZ_FileSplit::SplitFiles((sourceDir / "empty.dat").string(), partsDir.string(), 1000));
  EXPECT_EQ(namesIn(partsDir), std::vector<std::string>{"empty.dat.sh"});
  ASSERT_EQ(runJoin("empty.dat"), 0);
  EXPECT_EQ(fs::file_size(partsDir / "empty.dat"), 0u);
  // A part size of 0 holds nothing, which is fine only for an empty file.
  fs::remove_all(partsDir);
  // A part size of 0 is accepted for this empty file but refused for data, as a case below shows.
  EXPECT_TRUE(QVZ_FileSplit::SplitFiles((sourceDir / "empty.dat").string(), partsDir.string(), 0));
}

// Each refused call must return false, leave the parts folder absent or empty, and end the log
// with a line naming the step at which it was refused.
TEST_F(FileSplit, RefusedCallsWriteNothing) {
  writeFile(sourceDir / "data.mdb", randomBytes(32767, 7));
  struct Case {
    std::string source;
    std::int32_t chunkSize;
    long step;  // reported at
  };
  const Case cases[] = {
      {(sourceDir / "vanished.mdb").string(), 1000, 4},  // missing: not created empty
      {sourceDir.string() + "/", 1000, 4},               // names no file
      {(sourceDir / "data.mdb").string(), -1, 2},
      {(sourceDir / "data.mdb").string(), 0, 4},          // would drop the data
      {(sourceDir / "data.mdb").string(), 1, 4},          // 32,767 parts
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(QVZ_FileSplit::SplitFiles(c.source, partsDir.string(), c.chunkSize)) << c.source << " " << c.chunkSize;
    EXPECT_FALSE(fs::exists(partsDir) && !fs::is_empty(partsDir)) << c.source << " " << c.chunkSize;
    ASSERT_FALSE(logLines().empty());
    EXPECT_NE(logLines().back().find("  SplitFiles of Modul QVZ_FileSplit  " + std::to_string(c.step) + "  "),
              std::string::npos)
        << logLines().back();
  }
  // A missing source must not be created by the attempt.
  EXPECT_FALSE(fs::exists(sourceDir / "vanished.mdb"));
}

TEST_F(FileSplit, ReadOrWriteErrorsFailTheSplitAndWriteNoScript) {
  writeFile(sourceDir / "data.mdb", randomBytes(5000, 8));
  // For a read failure and then a write failure, the split must fail, leave no script, and be
  // reported exactly once.
  for (const Operation operation : {Operation::Read, Operation::Write}) {
    fs::remove_all(partsDir);
    strovia::test::FailingIo failing(operation, 3);
    EXPECT_FALSE(QVZ_FileSplit::SplitFiles((sourceDir / "data.mdb").string(), partsDir.string(), 1000));
    EXPECT_FALSE(fs::exists(partsDir / "data.mdb.sh"));
    EXPECT_EQ(reportsOf("SplitFiles of Modul QVZ_FileSplit"), 1);
    // Restarts the log so the next operation's report count starts from nothing.
    resetLog();
  }
}

TEST(FileSplitPaths, DirectoryAndFileNameOfAPath) {
  struct Case {
    const char* path;
    const char* directory;
    const char* fileName;
  };
  // The directory keeps its trailing slash; a path without a slash has an empty directory, and one
  // ending in a slash has an empty file name.
  const Case cases[] = {
      {"/data/a.txt", "/data/", "a.txt"}, {"a.txt", "", "a.txt"}, {"/data/", "/data/", ""},
      {"/a", "/", "a"},                   {"", "", ""},           {"x/y/z.tar.gz", "x/y/", "z.tar.gz"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QVZ_FileSplit::DetermineDirectory(c.path), c.directory) << c.path;
    EXPECT_EQ(QVZ_FileSplit::DetermineFilename(c.path), c.fileName) << c.path;
  }
}

}  // namespace

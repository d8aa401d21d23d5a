// "File copy" without the sub-folder structure through the program binary ("/run"): of two ticked
// files of one name, the first keeps the name in the destination folder run after run, and each
// run names the second as not backed up and ends with status 1, also when only the second changed;
// and when the file that holds the name changes from run to run, the destination's file of that
// name always holds the copy of the file that holds it now.

#include "common/system_info.h"
#include "support/installed_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace strovia::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFlatProfile = "Flat";

class FileCopyFlatNamesProgram : public InstalledProgramTest {
 protected:
  FileCopyFlatNamesProgram() : data_(makeTempDir("data")), copies_(makeTempDir("copies")) {
    QVZ_GetSystemInfos::GetPCInfos();
  }

  // A File copy profile of the backup type "Incremental (archive bit reset)" without the
  // sub-folder structure that ticks `ticks`.
  void writeProfile(const std::vector<fs::path>& ticks) {
    std::string text =
        "[Settings]\r\noptBuMode0=0\r\noptBuMode1=-1\r\ncmbBackupTypesListIndex=0\r\nchkInclSubDirStruct=0\r\n"
        "[SourceFoldersFiles]\r\n";
    for (const fs::path& tick : ticks) text += tick.string() + "=2\r\n";
    writeFile(programFolder() / "profiles" / g_UserName / (std::string(kFlatProfile) + ".pfl"), text);
  }

  // A profile of the same kind that ticks the folders `ticks`, of the backup type at list
  // position `type`.
  void writeFolderProfile(const std::vector<fs::path>& ticks, int type) {
    std::string text = "[Settings]\r\noptBuMode0=0\r\noptBuMode1=-1\r\ncmbBackupTypesListIndex=" + std::to_string(type) +
                       "\r\nchkInclSubDirStruct=0\r\n[SourceFoldersFiles]\r\n";
    for (const fs::path& tick : ticks) text += tick.string() + "=2\r\n";
    writeFile(programFolder() / "profiles" / g_UserName / (std::string(kFlatProfile) + ".pfl"), text);
  }

  int runOnce(std::string* output) {
    return run({"/run", "/profile:" + std::string(kFlatProfile), "/dir:" + copies_.string()}, output);
  }

  std::vector<std::string> namesInCopies() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(copies_)) names.push_back(entry.path().filename().string());
    return names;
  }

  fs::path data_;
  fs::path copies_;
};

TEST_F(FileCopyFlatNamesProgram, TheFirstFileKeepsTheNameAndEveryRunNamesTheSecond) {
  const fs::path first = data_ / "x/same.txt";
  const fs::path second = data_ / "y/same.txt";
  writeFile(first, "the first file");
  writeFile(second, "the second file");
  writeProfile({first, second});
  const std::string named = "1 chosen file was not backed up (the first: " + second.string() +
                            ": the name same.txt in the destination is held by " + first.string();
  for (int run = 1; run <= 3; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    if (run > 1) writeFile(second, "the second file, changed for run " + std::to_string(run));
    std::string output;
    EXPECT_EQ(runOnce(&output), 1) << output;
    EXPECT_NE(output.find(named), std::string::npos) << output;
    EXPECT_EQ(output.find("complete"), std::string::npos) << output;
    EXPECT_EQ(readFile(copies_ / "same.txt"), "the first file");
    EXPECT_EQ(namesInCopies(), std::vector<std::string>{"same.txt"});
  }
}

// The folders x and y each hold same.txt. The runs tick both, then y alone, then both again with
// nothing changed (x's record has not moved since the first run, yet the destination holds y's
// copy), then both with the Normal type, and then x's file is deleted, so that y holds the name
// again while the destination holds x's copy. With the parameter, another profile's ZIP run
// stores y's file before that last run, so that y's own record says it is backed up.
class FileCopyFlatNameChangesHands : public FileCopyFlatNamesProgram, public ::testing::WithParamInterface<bool> {};

TEST_P(FileCopyFlatNameChangesHands, TheDestinationHoldsTheCopyOfTheFileThatHoldsTheName) {
  const fs::path x = data_ / "x";
  const fs::path y = data_ / "y";
  writeFile(x / "same.txt", "x's content");
  writeFile(y / "same.txt", "y's content");
  constexpr int kIncremental = 0;
  constexpr int kNormal = 2;
  struct Step {
    const char* what;
    std::vector<fs::path> ticks;
    int type;
    bool deleteX;
    const char* content;  // of the destination's same.txt afterwards
    bool namesY;          // the run names y's file as not backed up (exit status 1)
  } steps[] = {
      {"x and y", {x, y}, kIncremental, false, "x's content", true},
      {"y alone", {y}, kIncremental, false, "y's content", false},
      {"x and y again, nothing changed", {x, y}, kIncremental, false, "x's content", true},
      {"x and y, Normal", {x, y}, kNormal, false, "x's content", true},
      {"x's file deleted", {x, y}, kIncremental, true, "y's content", false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.deleteX) {
      fs::remove(x / "same.txt");
      if (GetParam()) {
        // Another profile's ZIP run backs y's file up: its record is cleared again.
        writeFile(programFolder() / "profiles" / g_UserName / "Other.pfl",
                  "[Settings]\r\noptBuMode0=-1\r\noptBuMode1=0\r\ncmbBackupTypesListIndex=0\r\n"
                  "[SourceFoldersFiles]\r\n" + y.string() + "=2\r\n");
        std::string output;
        ASSERT_EQ(run({"/run", "/profile:Other", "/dir:" + makeTempDir("archives").string()}, &output), 0) << output;
      }
    }
    writeFolderProfile(step.ticks, step.type);
    std::string output;
    const int status = runOnce(&output);
    EXPECT_EQ(readFile(copies_ / "same.txt"), step.content) << output;
    EXPECT_EQ(namesInCopies(), std::vector<std::string>{"same.txt"});
    if (step.namesY) {
      EXPECT_EQ(status, 1) << output;
      const std::string named = "1 chosen file was not backed up (the first: " + (y / "same.txt").string() +
                                ": the name same.txt in the destination is held by " + (x / "same.txt").string();
      EXPECT_NE(output.find(named), std::string::npos) << output;
    } else {
      EXPECT_EQ(status, 0) << output;
      EXPECT_EQ(output.find("not backed up"), std::string::npos) << output;
      EXPECT_EQ(output.find("No file was new or changed"), std::string::npos) << output;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutAZipRun, FileCopyFlatNameChangesHands, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "AfterAnotherProfilesZipRun" : "OneProfile");
                         });

}  // namespace
}  // namespace strovia::test

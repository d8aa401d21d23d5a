// "File copy" without the sub-folder structure through the program binary ("/run"): of two ticked
// files of one name, the first keeps the name in the destination folder run after run, and each
// run names the second as not backed up and ends with status 1, also when only the second changed.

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

  int runOnce(std::string* output) {
    return run({"/run", "/profile:" + std::string(kFlatProfile), "/dir:" + copies_.string()}, output);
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
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(copies_)) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"same.txt"});
  }
}

}  // namespace
}  // namespace strovia::test

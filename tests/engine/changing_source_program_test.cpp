// Files written while the program binary copies them ("/run" in File copy and File sync mode): the
// change is made at the program's test-only pause point between its open of the source and the
// end of its copy (armed for each copy, as it is passed for every file), so it is certain. One
// change is copied again whole; a file that changes during each copy is named, its older copy
// stays byte for byte, and the run fails; a file replaced by a rename is copied whole from the
// file that was opened.

#include "common/system_info.h"
#include "support/changing_source.h"
#include "support/installed_program.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace strovia::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kChangingProfile = "Changing";

enum class Mode { FileCopy, SyncOneWay, SyncBothWays };

class ChangingSourceProgram : public InstalledProgramTest {
 protected:
  ChangingSourceProgram() : data_(makeTempDir("data")), copies_(makeTempDir("copies")), pause_(makeTempDir("pause")) {
    QVZ_GetSystemInfos::GetPCInfos();
  }

  void writeProfile(Mode mode) {
    std::string text = "[Settings]\r\noptBuMode0=0\r\n";
    if (mode == Mode::FileCopy) {
      text += "optBuMode1=-1\r\ncmbBackupTypesListIndex=2\r\nchkInclSubDirStruct=1\r\n";
    } else {
      text += "optBuMode2=-1\r\ntxtSourceSync=" + data_.string() + "\r\ntxtDestinySync=" + copies_.string() +
              "\r\nchkSyncSubDirs=1\r\nchkSyncBothDirections=" + (mode == Mode::SyncBothWays ? "1" : "0") + "\r\n";
    }
    text += "[SourceFoldersFiles]\r\n" + data_.string() + "=2\r\n";
    writeFile(programFolder() / "profiles" / g_UserName / (std::string(kChangingProfile) + ".pfl"), text);
  }

  // Waits until the program has opened the source for copy `copy` and holds there.
  bool reached(int copy) const { return reachedPausePoint(pause_, "source opened " + std::to_string(copy)); }
  void letGo(int copy) const { writeFile(pause_ / ("source opened " + std::to_string(copy) + ".go"), ""); }

  fs::path data_;
  fs::path copies_;
  fs::path pause_;
};

TEST_F(ChangingSourceProgram, AChangedSourceIsCopiedAgainOrNamedAndTheRunFails) {
  // File copy copies a file of more than 8 MiB itself, never ahead of its walk.
  const std::string older(9 << 20, 'o');
  const std::string newer(9 << 20, 'n');
  const std::string anew = std::string(9 << 20, 'w') + " written anew";
  struct Case {
    Mode mode;
    SourceChange change;
    int status;
  } cases[] = {
      {Mode::FileCopy, SourceChange::Once, 0},       {Mode::FileCopy, SourceChange::EveryRead, 1},
      {Mode::FileCopy, SourceChange::ReplacedByRename, 0}, {Mode::SyncOneWay, SourceChange::Once, 0},
      {Mode::SyncOneWay, SourceChange::EveryRead, 1},      {Mode::SyncOneWay, SourceChange::ReplacedByRename, 0},
      {Mode::SyncBothWays, SourceChange::Once, 0},         {Mode::SyncBothWays, SourceChange::EveryRead, 1},
      {Mode::SyncBothWays, SourceChange::ReplacedByRename, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.mode)) + " " + std::to_string(static_cast<int>(c.change)));
    for (const fs::path& folder : {data_, copies_, pause_}) {
      fs::remove_all(folder);
      fs::create_directories(folder);
    }
    fs::remove(errorLog());
    // Both ways, the newer file is the destination's and is copied to the source.
    const fs::path inData = data_ / "log.bin";
    const fs::path inCopies = c.mode == Mode::FileCopy ? copies_ / inData.relative_path() : copies_ / "log.bin";
    const bool back = c.mode == Mode::SyncBothWays;
    const fs::path from = back ? inCopies : inData;
    const fs::path to = back ? inData : inCopies;
    writeFile(to, older);
    setModificationTime(to.string(), changedTime(-7200));
    writeFile(from, newer);
    setModificationTime(from.string(), changedTime(-3600));
    writeProfile(c.mode);
    for (int copy : {1, 2}) writeFile(pause_ / ("source opened " + std::to_string(copy) + ".armed"), "");

    std::string output;
    int status = -1;
    std::thread program([&] {
      status = runProgram({"env", "STROVIA_HOME=" + programFolder().string(), "STROVIA_TEST_PAUSE=" + pause_.string(),
                           STROVIA_PROGRAM_PATH, "/run", "/profile:" + std::string(kChangingProfile),
                           "/dir:" + copies_.string()},
                          &output);
    });
    const bool opened = reached(1);
    if (opened) {
      if (c.change == SourceChange::ReplacedByRename) {
        replaceByRename(from, anew);
      } else {
        rewriteInPlace(from, anew, 1);
      }
    }
    if (c.change != SourceChange::EveryRead) letGo(2);
    letGo(1);
    const bool openedAgain = c.change == SourceChange::EveryRead && reached(2);
    if (openedAgain) rewriteInPlace(from, newer, 2);
    letGo(2);
    program.join();
    ASSERT_TRUE(opened) << output;
    EXPECT_EQ(openedAgain, c.change == SourceChange::EveryRead);

    EXPECT_EQ(status, c.status) << output;
    if (c.mode == Mode::FileCopy) {
      // File copy counts the file it could not copy, with its reason.
      EXPECT_EQ(output.find("1 chosen file was not backed up (the first: " + from.string() + ": changed while it was copied)") !=
                    std::string::npos,
                c.status != 0)
          << output;
    }
    const std::string expected = c.status != 0                   ? older
                                 : c.change == SourceChange::Once ? anew
                                                                  : newer;
    EXPECT_TRUE(readFile(to) == expected) << "the copy holds " << readFile(to).size() << " bytes";
    const std::string log = fs::exists(errorLog()) ? readFile(errorLog()) : std::string();
    EXPECT_EQ(log.find(from.string() + ": changed while it was copied") != std::string::npos ||
                  log.find("changed while it was copied: " + from.string()) != std::string::npos,
              c.status != 0)
        << log;
  }
}

// The point is passed for every file: a run with the pause folder set, as a test that pauses
// elsewhere starts it, is not held there while the point is not armed.
TEST_F(ChangingSourceProgram, TheCopiesAreNotHeldWhileThePointIsNotArmed) {
  writeFile(data_ / "a.txt", "alpha");
  writeFile(data_ / "b.txt", "bravo");
  for (Mode mode : {Mode::FileCopy, Mode::SyncOneWay}) {
    SCOPED_TRACE(static_cast<int>(mode));
    writeProfile(mode);
    std::string output;
    EXPECT_EQ(runProgram({"env", "STROVIA_TEST_PAUSE=" + pause_.string(), STROVIA_PROGRAM_PATH, "/run",
                          "/profile:" + std::string(kChangingProfile), "/dir:" + copies_.string()},
                         &output),
              0)
        << output;
    EXPECT_TRUE(fs::is_empty(pause_)) << "no pause point was reached";
  }
  EXPECT_EQ(readFile(copies_ / "b.txt"), "bravo");
}

}  // namespace
}  // namespace strovia::test

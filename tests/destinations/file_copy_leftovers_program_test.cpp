// The staged copies of File copy through the program binary ("/run"): a run killed while its
// staged copy of a file exists (held at the program's test-only pause point between its open of
// the source and the copy) leaves it beside the target; the next run removes it and copies the
// file whole, while the user's own hidden files beside it stay. Two runs at once into one folder
// never remove each other's copy under way.

#include "common/system_info.h"
#include "support/installed_program.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace strovia::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCopiesProfile = "Copies";
constexpr const char* kMarkInNames = ".strovia-sync-";

class FileCopyLeftoversProgram : public InstalledProgramTest {
 protected:
  FileCopyLeftoversProgram() : data_(makeTempDir("data")), copies_(makeTempDir("copies")), pause_(makeTempDir("pause")) {
    QVZ_GetSystemInfos::GetPCInfos();
    // File copy copies a file of more than 8 MiB itself, never ahead of its walk.
    writeFile(big_, randomBytes(9 << 20, 5));
  }

  // A File copy profile in the program folder `folder` that ticks `tick`, keeping the folder
  // structure below the destination.
  static void writeProfile(const fs::path& folder, const fs::path& tick) {
    writeFile(folder / "profiles" / g_UserName / (std::string(kCopiesProfile) + ".pfl"),
              "[Settings]\r\noptBuMode0=0\r\noptBuMode1=-1\r\ncmbBackupTypesListIndex=2\r\nchkInclSubDirStruct=1\r\n"
              "[SourceFoldersFiles]\r\n" +
                  tick.string() + "=2\r\n");
  }

  std::vector<std::string> arguments(const fs::path& folder, bool paused) const {
    std::vector<std::string> argv = {"env", "STROVIA_HOME=" + folder.string()};
    if (paused) argv.push_back("STROVIA_TEST_PAUSE=" + pause_.string());
    for (const std::string& argument : {std::string(STROVIA_PROGRAM_PATH), std::string("/run"),
                                        "/profile:" + std::string(kCopiesProfile), "/dir:" + copies_.string()}) {
      argv.push_back(argument);
    }
    return argv;
  }

  // Starts a run held at the pause point before its first copy of a file (armed here, since the
  // program passes it for every file); its output is dropped.
  pid_t startPausedRun(const fs::path& folder) const {
    writeFile(pause_ / "source opened 1.armed", "");
    std::vector<std::string> argv = arguments(folder, true);
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      std::vector<char*> args;
      for (std::string& argument : argv) args.push_back(argument.data());
      args.push_back(nullptr);
      ::execvp(args[0], args.data());
      ::_exit(127);
    }
    return pid;
  }

  // Waits until the paused run holds at its first copy of a file.
  bool reached() const { return reachedPausePoint(pause_, "source opened 1"); }

  fs::path target() const { return copies_ / big_.relative_path(); }

  // The names beside the copy that carry the program's mark.
  std::vector<std::string> stagedNames() const {
    std::vector<std::string> names;
    if (!fs::exists(target().parent_path())) return names;
    for (const auto& entry : fs::directory_iterator(target().parent_path())) {
      const std::string name = entry.path().filename().string();
      if (name.find(kMarkInNames) != std::string::npos) names.push_back(name);
    }
    return names;
  }

  std::vector<std::string> namesBesideTheCopy() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(target().parent_path())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path data_;
  fs::path copies_;
  fs::path pause_;
  fs::path big_ = data_ / "big.bin";
};

TEST_F(FileCopyLeftoversProgram, TheNextRunRemovesTheStagedCopyOfAKilledRunAndKeepsTheUsersHiddenFiles) {
  writeProfile(programFolder(), data_);
  const std::string users = "the user's own file, named like a staged copy of another program";
  const std::string older = "a staged copy of the older, unmarked form: it cannot be told from a user's file";
  for (const int signal : {SIGKILL, SIGTERM}) {
    SCOPED_TRACE(signal == SIGKILL ? "SIGKILL" : "SIGTERM");
    fs::remove_all(copies_);
    fs::remove_all(pause_);
    fs::create_directories(pause_);
    writeFile(target().parent_path() / ".big.bin.abcdef", users);
    writeFile(target().parent_path() / ".big.bin.Q7wZ3k", older);

    const pid_t killed = startPausedRun(programFolder());
    ASSERT_GT(killed, 0);
    const bool held = reached();
    const std::vector<std::string> staged = stagedNames();
    ::kill(killed, signal);
    int status = 0;
    ::waitpid(killed, &status, 0);
    ASSERT_TRUE(held) << "the run never reached its copy";
    ASSERT_EQ(staged.size(), 1u) << "the run had its staged copy beside the target";
    if (signal == SIGKILL) {
      EXPECT_EQ(stagedNames(), staged) << "a killed run leaves it";
    }

    std::string output;
    ASSERT_EQ(runProgram(arguments(programFolder(), false), &output), 0) << output;
    EXPECT_EQ(namesBesideTheCopy(), (std::vector<std::string>{".big.bin.Q7wZ3k", ".big.bin.abcdef", "big.bin"})) << output;
    EXPECT_TRUE(readFile(target()) == readFile(big_)) << "the copy is whole";
    EXPECT_EQ(readFile(target().parent_path() / ".big.bin.abcdef"), users);
    EXPECT_EQ(readFile(target().parent_path() / ".big.bin.Q7wZ3k"), older);
  }
}

TEST_F(FileCopyLeftoversProgram, TwoRunsAtOnceIntoOneFolderNeverRemoveEachOthersCopyUnderWay) {
  // The first run copies the big file and is held with its staged copy; the second, from another
  // program folder, copies a small file into the same folder meanwhile and cleans that folder.
  const fs::path small = data_ / "small.txt";
  writeFile(small, "small");
  writeProfile(programFolder(), big_);
  const fs::path other = makeInstallation() / "Strovia";
  writeProfile(other, small);

  const pid_t first = startPausedRun(programFolder());
  ASSERT_GT(first, 0);
  const bool held = reached();
  const std::vector<std::string> staged = stagedNames();
  std::string output;
  const int second = held ? runProgram(arguments(other, false), &output) : -1;
  const std::vector<std::string> stagedAfterSecond = stagedNames();
  writeFile(pause_ / "source opened 1.go", "");
  writeFile(pause_ / "source opened 2.go", "");
  int status = 0;
  ::waitpid(first, &status, 0);

  ASSERT_TRUE(held) << "the first run never reached its copy";
  EXPECT_EQ(second, 0) << output;
  ASSERT_EQ(staged.size(), 1u);
  EXPECT_EQ(stagedAfterSecond, staged) << "the second run kept the first run's copy under way";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(readFile(target()) == readFile(big_));
  EXPECT_EQ(readFile(copies_ / small.relative_path()), "small");
  EXPECT_TRUE(stagedNames().empty());
}

}  // namespace
}  // namespace strovia::test

// ZIP and File copy runs through the program binary ("/run") whose destination or temporary folder
// lies inside a ticked folder, reached through a bind mount in another place. The mount is made in
// a private mount namespace of each run alone (unshare -Urm), so the test needs no rights; where the
// system makes none, the test is skipped.

#include "common/system_info.h"
#include "support/installed_program.h"
#include "support/private_mounts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace strovia::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kProfile = "Nightly";

class BackupThroughABindMount : public InstalledProgramTest {
 protected:
  BackupThroughABindMount() : data_(makeTempDir("data")), elsewhere_(makeTempDir("elsewhere")) {
    QVZ_GetSystemInfos::GetPCInfos();
    ticked_ = data_ / "src";
    writeFile(ticked_ / "c.txt", "a ticked file");
    writeFile(ticked_ / "inner/d.txt", "another ticked file");
    mountPoint_ = elsewhere_ / "bind";
    fs::create_directories(mountPoint_);
  }

  void SetUp() override {
    if (const auto refusal = privateMountsRefusal(elsewhere_.string()))
      GTEST_SKIP() << "no private mount namespace can be made here (unshare -Urm): " << *refusal;
  }

  // The profile: `ticks` ticked, the other settings given as "key=value" lines. No filters: the
  // default masks would leave the program's parts and logs out by their extensions.
  void writeProfile(const std::vector<fs::path>& ticks, const std::vector<std::string>& settings) {
    std::string text = "[Settings]\r\nchkAppendArchive=0\r\nchkUsingFilters=0\r\n";
    for (const std::string& line : settings) text += line + "\r\n";
    text += "[SourceFoldersFiles]\r\n";
    for (const fs::path& tick : ticks) text += tick.string() + "=2\r\n";
    writeFile(programFolder() / "profiles" / g_UserName / (std::string(kProfile) + ".pfl"), text);
  }

  // A run into `destination`, in a mount namespace of its own in which `folder` is also mounted on
  // mountPoint_.
  int runWithBindMount(const fs::path& folder, const fs::path& destination, std::string* output) {
    return runProgramWithBindMount(folder.string(), mountPoint_.string(),
                                   {"/run", "/profile:" + std::string(kProfile), "/dir:" + destination.string()}, output);
  }

  // The archive parts in `folder`, by name.
  static std::vector<fs::path> parts(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().extension() == ".zip") found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    return found;
  }

  // The member names of an archive as unzip lists them, sorted.
  static std::vector<std::string> members(const fs::path& archive) {
    std::string output;
    EXPECT_EQ(runProgram({"unzip", "-Z1", archive.string()}, &output), 0) << output;
    std::vector<std::string> names;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty()) names.push_back(line);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  static std::string memberName(const fs::path& file) { return file.string().substr(1); }

  std::string errorLogText() const { return fs::exists(errorLog()) ? readFile(errorLog()) : std::string(); }

  fs::path data_, elsewhere_, ticked_, mountPoint_;
};

// The destination src/dest is reached through the mount point: the second of two complete runs
// holds the ticked files again, and none of the parts and run logs of the run before.
TEST_F(BackupThroughABindMount, TwoZipRunsIntoTheMountedDestinationArchiveOnlyTheTickedFiles) {
  const fs::path destination = ticked_ / "dest";
  struct Case {
    const char* what;
    fs::path tick;
    std::vector<std::string> userFiles;  // in the destination
    std::vector<std::string> expected;   // below the ticked folder src
  } cases[] = {
      {"a ticked folder holds the destination", ticked_, {}, {"c.txt", "inner/d.txt"}},
      {"the destination is the ticked folder", destination, {"notes.txt"}, {"dest/notes.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(destination);
    fs::create_directories(destination);
    for (const std::string& file : c.userFiles) writeFile(destination / file, "a file of the user's");
    writeProfile({c.tick}, {"cmbBackupTypesListIndex=2"});
    std::string output;
    ASSERT_EQ(runWithBindMount(destination, mountPoint_, &output), 0) << output;
    ASSERT_EQ(runWithBindMount(destination, mountPoint_, &output), 0) << output;

    const std::vector<fs::path> written = parts(destination);
    ASSERT_EQ(written.size(), 2u) << output;
    std::vector<std::string> expected;
    for (const std::string& file : c.expected) expected.push_back(memberName(ticked_ / file));
    EXPECT_EQ(members(written[1]), expected) << output;
  }
}

TEST_F(BackupThroughABindMount, FileCopyIntoTheMountedDestinationIsRefusedAndCopiesNothing) {
  const fs::path destination = ticked_ / "dest";
  fs::create_directories(destination);
  writeProfile({ticked_}, {"optBuMode0=0", "optBuMode1=-1", "cmbBackupTypesListIndex=2", "chkInclSubDirStruct=1"});
  std::string output;
  EXPECT_EQ(runWithBindMount(destination, mountPoint_, &output), 1) << output;
  EXPECT_TRUE(fs::is_empty(destination)) << output;
  const std::string said =
      "The ticked folder " + ticked_.string() + " is the destination folder or holds it: the copies would land inside it";
  EXPECT_NE(errorLogText().find(said), std::string::npos) << errorLogText();
}

// The temporary folder lies in a ticked folder, reached through a mount elsewhere: the part the run
// builds there, and the run's lock file, are not archived.
TEST_F(BackupThroughABindMount, ATemporaryFolderInsideATickedFolderIsNotArchived) {
  const fs::path work = ticked_ / "work";
  fs::create_directories(work);
  const fs::path destination = makeTempDir("destination");
  writeProfile({ticked_}, {"cmbBackupTypesListIndex=2", "txtPathTemp=" + (mountPoint_ / "temp_qvz").string()});
  std::string output;
  ASSERT_EQ(runWithBindMount(work, destination, &output), 0) << output;
  const std::vector<fs::path> written = parts(destination);
  ASSERT_EQ(written.size(), 1u) << output;
  EXPECT_EQ(members(written[0]), (std::vector<std::string>{memberName(ticked_ / "c.txt"), memberName(ticked_ / "inner/d.txt")}))
      << output;
}

}  // namespace
}  // namespace strovia::test

// A "/run" that a box refuses before anything is backed up writes that box's reason to the error
// log, to which its last line points, through the program binary: a temporary folder on a small
// file system names its free space there, not the status text of the moment.

#include "common/system_info.h"
#include "support/installed_program.h"
#include "support/private_mounts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace strovia::test {
namespace {

namespace fs = std::filesystem;

class RunRefusalProgram : public InstalledProgramTest {
 protected:
  RunRefusalProgram() { QVZ_GetSystemInfos::GetPCInfos(); }
};

TEST_F(RunRefusalProgram, TooLittleRoomInTheTemporaryFolderIsTheLoggedReason) {
  if (!insidePrivateMounts()) {
    const auto run = rerunInPrivateMounts(tmpfsMount(2048), makeTempDir("small").string());
    if (!run) GTEST_SKIP() << "no private mount namespace can be made here (unshare -Urm)";
    EXPECT_EQ(run->status, 0) << run->output;
    return;
  }
  const fs::path temp = fs::path(mountedFolder()) / "temp_qvz";
  const fs::path data = makeTempDir("letters");
  writeFile(data / "to anna.txt", "Dear Anna");
  writeFile(programFolder() / "profiles" / g_UserName / "Small.pfl",
            "[Settings]\r\ncmbBackupTypesListIndex=3\r\ntxtMaxZIPsize=100\r\ntxtPathTemp=" + temp.string() +
                "\r\n[SourceFoldersFiles]\r\n" + data.string() + "=2\r\n");
  const fs::path destination = makeTempDir("destination");
  std::string output;
  EXPECT_EQ(run({"/run", "/profile:Small", "/dir:" + destination.string()}, &output), 1) << output;
  EXPECT_NE(output.find("not enough free space"), std::string::npos) << output;

  const std::string log = fs::exists(errorLog()) ? readFile(errorLog()) : "";
  const auto line = log.find("The backup of profile \"Small\" failed: ");
  ASSERT_NE(line, std::string::npos) << log;
  const std::string logged = log.substr(line, log.find('\n', line) - line);
  EXPECT_NE(logged.find("not enough free space for the ZIP archive in the temporary folder"), std::string::npos)
      << logged;
  EXPECT_NE(logged.find("The temporary folder " + temp.string() + " has "), std::string::npos) << logged;
  EXPECT_NE(logged.find(" MB free; "), std::string::npos) << logged;
  EXPECT_EQ(logged.find("Loading backup list"), std::string::npos) << logged;
}

}  // namespace
}  // namespace strovia::test

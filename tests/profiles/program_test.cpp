// The real program binary, started without a display in a temporary program folder.

#include "common/system_info.h"
#include "platform/instance_lock.h"
#include "platform/app_settings.h"
#include "support/installed_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using Program = strovia::test::InstalledProgramTest;

// Gives the profile "Standard" a ticked folder holding one file, so that a run of it has something
// to back up.
void tickAFolder(const fs::path& programFolder, const fs::path& folder) {
  QVZ_GetSystemInfos::GetPCInfos();
  strovia::test::writeFile(folder / "letter.txt", "to back up");
  strovia::test::writeFile(programFolder / "profiles" / g_UserName / "Standard.pfl",
                           "[SourceFoldersFiles]\r\n" + folder.string() + "=2\r\n");
}

TEST_F(Program, StartsWithoutADisplayAndEndsAfterStartUp) {
  std::string output;
  EXPECT_EQ(run({}, &output), 0) << output;
  EXPECT_NE(output.find("no display"), std::string::npos) << output;
  EXPECT_TRUE(fs::is_regular_file(errorLog())) << "start-up writes the error log's header";
  EXPECT_TRUE(fs::is_directory(programFolder() / "profiles"));
}

TEST_F(Program, RunEndsOnItsOwnWithTheRunsExitStatus) {
  tickAFolder(programFolder(), app_ / "data");
  const fs::path destination = app_ / "backups/daily";
  std::string output;
  EXPECT_EQ(run({"/run", "/profile:Standard", "/dir:" + destination.string() + "/"}, &output), 0) << output;
  EXPECT_TRUE(fs::is_directory(destination)) << "the destination of the command line is created";
  EXPECT_NE(output.find("the backup of profile \"Standard\" is complete"), std::string::npos) << output;

  // A destination that holds the temporary folder (by default "temp/temp_qvz" beside the program
  // folder) makes the run refuse to empty it: the run fails and says why.
  EXPECT_EQ(run({"/run", "/dir:" + (app_ / "temp").string()}, &output), 1) << output;
  EXPECT_NE(output.find("failed"), std::string::npos) << output;
}

// A language that is neither the user's nor shipped with the program.
TEST_F(Program, MissingLanguageFileEndsTheProgram) {
  QVZ_GetSystemInfos::GetPCInfos();
  strovia::test::writeFile(strovia::platform::appSettingsFile(),
            "[QVZ\\Strovia\\" + g_UserName + "\\Settings]\nLanguage=klingon\n");
  std::string output;
  EXPECT_EQ(run({"/run"}, &output), 2) << output;
  fs::remove(strovia::platform::appSettingsFile());
}

// The user's own language file comes first; the shipped one stands in where the user has none.
TEST_F(Program, ShippedLanguageFileServesWhenTheUserHasNone) {
  fs::remove(app_ / "Common/language/english.lng");
  tickAFolder(programFolder(), app_ / "data");
  std::string output;
  EXPECT_EQ(run({"/run"}, &output), 0) << output;
}

TEST_F(Program, SecondInstanceIsRefused) {
  QVZ_GetSystemInfos::GetPCInfos();
  fs::create_directories(programFolder() / "profiles");
  strovia::platform::InstanceLock running(programFolder() / "profiles" / (g_UserName + ".lock"));
  ASSERT_EQ(running.state(), strovia::platform::InstanceLock::State::Acquired);

  std::string output;
  EXPECT_EQ(run({"/run"}, &output), 3) << output;
  EXPECT_NE(output.find("Strovia is already running"), std::string::npos) << output;
  EXPECT_NE(output.find("Strovia Info"), std::string::npos) << output;
}

}  // namespace

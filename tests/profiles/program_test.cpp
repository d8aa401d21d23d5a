// The real program binary, started without a display in a temporary program folder.

#include "common/system_info.h"
#include "platform/instance_lock.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Env = strovia::test::ScopedEnvironmentVariable;
using strovia::test::runProgram;

class Program : public ::testing::Test {
 protected:
  Program() : app_(strovia::test::makeInstallation()) {}

  fs::path programFolder() const { return app_ / "Strovia"; }
  fs::path errorLog() const { return app_ / "Common/error.log"; }

  // Runs the program without a display in the temporary program folder.
  int run(const std::vector<std::string>& arguments, std::string* output) {
    std::vector<std::string> argv = {STROVIA_PROGRAM_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return runProgram(argv, output);
  }

  fs::path app_;
  Env home_{"STROVIA_HOME", programFolder().string()};
  Env display_{"DISPLAY", std::nullopt};
  Env wayland_{"WAYLAND_DISPLAY", std::nullopt};
  Env platform_{"QT_QPA_PLATFORM", std::nullopt};
};

TEST_F(Program, StartsWithoutADisplayAndEndsAfterStartUp) {
  std::string output;
  EXPECT_EQ(run({}, &output), 0) << output;
  EXPECT_NE(output.find("no display"), std::string::npos) << output;
  EXPECT_TRUE(fs::is_regular_file(errorLog())) << "start-up writes the error log's header";
  EXPECT_TRUE(fs::is_directory(programFolder() / "profiles"));
}

TEST_F(Program, RunEndsOnItsOwnWithTheRunsExitStatus) {
  // Nothing is ticked: the run has nothing to save, which is no failure.
  const fs::path destination = app_ / "backups/daily";
  std::string output;
  EXPECT_EQ(run({"/run", "/profile:Standard", "/dir:" + destination.string() + "/"}, &output), 0) << output;
  EXPECT_TRUE(fs::is_directory(destination)) << "the destination of the command line is created";
  EXPECT_NE(output.find("the backup of profile \"Standard\" is complete"), std::string::npos) << output;

  // The program folder as the destination holds the temporary folder, which the run refuses to
  // empty: the run fails and says why.
  EXPECT_EQ(run({"/run", "/dir:" + programFolder().string()}, &output), 1) << output;
  EXPECT_NE(output.find("failed"), std::string::npos) << output;
}

TEST_F(Program, MissingLanguageFileEndsTheProgram) {
  fs::remove(app_ / "Common/language/english.lng");
  std::string output;
  EXPECT_EQ(run({"/run"}, &output), 2) << output;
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

#pragma once
// The real program binary, run without a display in a fresh installation of its own
// (makeInstallation: <app>/Strovia is STROVIA_HOME, <app>/Common holds the shipped language files
// and the error log).

#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace strovia::test {

// Whether a program started with STROVIA_TEST_PAUSE=`pause` reached its pause point `point`
// (platform/test_pause.h) and holds there, waited for at most a minute.
inline bool reachedPausePoint(const std::filesystem::path& pause, const std::string& point) {
  const std::filesystem::path mark = pause / (point + ".reached");
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!std::filesystem::exists(mark) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return std::filesystem::exists(mark);
}

class InstalledProgramTest : public ::testing::Test {
 protected:
  InstalledProgramTest() : app_(makeInstallation()) {}

  std::filesystem::path programFolder() const { return app_ / "Strovia"; }
  std::filesystem::path errorLog() const { return app_ / "Common/error.log"; }

  // Runs the program without a display in the installation; returns its exit status.
  int run(const std::vector<std::string>& arguments, std::string* output) {
    std::vector<std::string> argv = {STROVIA_PROGRAM_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return runProgram(argv, output);
  }

  std::filesystem::path app_;
  ScopedEnvironmentVariable home_{"STROVIA_HOME", programFolder().string()};
  ScopedEnvironmentVariable display_{"DISPLAY", std::nullopt};
  ScopedEnvironmentVariable wayland_{"WAYLAND_DISPLAY", std::nullopt};
  ScopedEnvironmentVariable platform_{"QT_QPA_PLATFORM", std::nullopt};
};

}  // namespace strovia::test

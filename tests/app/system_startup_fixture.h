#pragma once
// Start-up with the program's own steps, in this process: the real main window model, the profile
// store and the instance lock, in a fresh installation (no display views, a fake clock for the
// splash window, scripted message boxes).

#include "common/system_info.h"
#include "platform/app_settings.h"
#include "platform/clock.h"
#include "support/fake_clock.h"
#include "support/scripted_ui_services.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace strovia::test {

class SystemStartupFixture : public ::testing::Test {
 protected:
  void SetUp() override { QVZ_GetSystemInfos::GetPCInfos(); }
  void TearDown() override { std::filesystem::remove(platform::appSettingsFile()); }

  std::filesystem::path profilesFolder() const { return installation_ / "Strovia/profiles"; }
  // The profile file `name` of the user, holding `text`.
  void writeProfile(const std::string& name, const std::string& text) const {
    writeFile(profilesFolder() / g_UserName / (name + ".pfl"), text);
  }
  static void storeProfileIndex(const std::string& index) {
    writeFile(platform::appSettingsFile(), "[QVZ\\Strovia\\" + g_UserName + "\\Settings]\nProfileIndex=" + index + "\n");
  }

  std::filesystem::path installation_ = makeInstallation();
  ScopedEnvironmentVariable home_{"STROVIA_HOME", (installation_ / "Strovia").string()};
  platform::FakeClock clock_;
  platform::ScopedClock installedClock_{clock_};
  platform::ScriptedUiServices ui_;
  platform::ScopedUiServices installedUi_{ui_};
};

}  // namespace strovia::test

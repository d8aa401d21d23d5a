#pragma once
// A main window for one test: a fresh error log, scripted boxes, a fake clock, the language table
// filled with "text N" for every number, and the program-wide values at their start values.

#include "app/main_form_events.h"
#include "common/language.h"
#include "common/log_capture.h"
#include "common/program_folder.h"
#include "common/program_values.h"
#include "common/system_info.h"
#include "engine/archive_state_store.h"
#include "engine/folder_selection.h"
#include "forms/main_form.h"
#include "platform/clock.h"
#include "support/fake_clock.h"
#include "support/scripted_ui_services.h"
#include "support/test_environment.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace strovia::test {

class MainFormTest : public FreshErrorLog {
 protected:
  void SetUp() override {
    FreshErrorLog::SetUp();
    removeProfilesFolder();
    g_LangText.assign(320, "");
    for (std::size_t n = 1; n < g_LangText.size(); ++n) g_LangText[n] = "text " + std::to_string(n);
    g_UserName = "TESTER";
    g_RunMode = false;
    g_HasSound = false;
    g_ProfilesDir.clear();
    g_SysStateBackupType.clear();
    g_WizardMode = WizardMode::None;
    form = std::make_unique<forms::MainForm>();
    // The folder tree's and the option tabs' events, as start-up wires them.
    app::connectMainFormEvents(*form);
  }
  void TearDown() override {
    form.reset();
    g_LangText.clear();
  }

  static std::filesystem::path profilesFolder() { return std::filesystem::path(programFolder()) / "profiles"; }
  // The profiles folder removed with the archive-state store in it: the program's store, opened by
  // an earlier test, is opened again at its path when next used, so that this test's runs and
  // "other programs" meet in one file.
  static void removeProfilesFolder() {
    std::filesystem::remove_all(profilesFolder());
    engine::reopenArchiveStateStoreIfReplaced();
  }
  static std::filesystem::path settingsFile() { return profilesFolder() / "TESTER.pfl"; }
  static void writeSettings(const std::string& settingsSection) {
    writeFile(settingsFile(), "[Settings]\r\n" + settingsSection);
  }

  // The names of the operations called, in their order, for seams wired with record().
  std::vector<std::string> calls;
  std::function<void()> record(std::string name) {
    return [this, name] { calls.push_back(name); };
  }

  platform::ScriptedUiServices ui;
  platform::ScopedUiServices installedUi{ui};
  platform::FakeClock clock{std::chrono::system_clock::time_point{} + std::chrono::hours(24 * 365 * 30)};
  platform::ScopedClock installedClock{clock};
  std::unique_ptr<forms::MainForm> form;
};

}  // namespace strovia::test

// Start-up with the program's own steps, in this process, in a fresh installation with the profiles
// Daily and Weekly.

#include "support/fake_drive_probe.h"
#include "app/startup.h"
#include "app/system_startup_fixture.h"
#include "app/system_startup_steps.h"
#include "common/program_values.h"
#include "common/seam.h"
#include "forms/main_form.h"
#include "platform/base/product.h"
#include "platform/drives.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace strovia;
using namespace strovia::app;

class SystemStartup : public test::SystemStartupFixture {
 protected:
  void SetUp() override {
    SystemStartupFixture::SetUp();
    for (const char* name : {"Daily", "Weekly"}) writeProfile(name, "");
  }
};

TEST_F(SystemStartup, CommandLineChoosesTheProfileAndCreatesTheDestination) {
  const fs::path destination = installation_ / "backups/daily";
  SystemStartupSteps steps(true);
  const StartupResult result = runStartup({"/profile:DAILY", "/dir:" + destination.string() + "/"}, steps);

  EXPECT_FALSE(result.programEnds);
  ASSERT_TRUE(hasMainForm());
  forms::MainForm& form = fMainForm();
  EXPECT_TRUE(form.isLoaded());
  EXPECT_EQ(form.Caption(), product::kProductName);
  EXPECT_EQ(form.cmbProfiles.Text(), "Daily");
  EXPECT_EQ(form.txtPathBackUp.Text(), destination.string());
  EXPECT_TRUE(fs::is_directory(destination));
  EXPECT_FALSE(g_RunMode);
  EXPECT_TRUE(ui_.boxes().empty());

  SystemStartupSteps second(true);
  EXPECT_FALSE(second.lockSingleInstance()) << "one running instance per user and program folder";
}

// The option tabs and the folder tree answer the user once start-up has made the window: their
// handlers are wired from outside the window class.
TEST_F(SystemStartup, TheOptionTabsAndTheFolderTreeAreWiredWhenTheWindowIsMade) {
  SystemStartupSteps steps(true);
  runStartup({}, steps);
  forms::MainForm& form = fMainForm();
  form.txtWaitSecondsBefore.setText("-7.5 s");
  EXPECT_EQ(form.txtWaitSecondsBefore.Text(), "7");
  EXPECT_TRUE(form.chkWinOnTop.Click);
  EXPECT_TRUE(form.fldrView.NodeChecked);
  EXPECT_TRUE(ui_.boxes().empty());
}

TEST_F(SystemStartup, ADestinationWhoseMediumIsMissingIsNotCreated) {
  platform::FakeDriveProbe drives;  // no volume is ready: the stick is not plugged in
  platform::ScopedDriveProbe installed(drives);
  const fs::path destination = installation_ / "media/usbstick/backup";
  SystemStartupSteps steps(true);
  runStartup({"/dir:" + destination.string()}, steps);
  EXPECT_EQ(fMainForm().txtPathBackUp.Text(), destination.string());
  EXPECT_FALSE(fs::exists(installation_ / "media")) << "nothing is made on the system disk";
}

TEST_F(SystemStartup, UnknownProfileFallsBackToTheStoredIndex) {
  storeProfileIndex("2");
  SystemStartupSteps steps(true);
  runStartup({"/profile:Monthly"}, steps);
  EXPECT_EQ(fMainForm().cmbProfiles.Text(), "Weekly");
}

TEST_F(SystemStartup, RunStartsTheRunAndUnloadsTheWindowWithoutSaving) {
  const fs::path settingsFile = installation_ / "Strovia/profiles" / (g_UserName + ".pfl");
  fs::remove(settingsFile);
  // The backup run, plugged into the real main window: it notes that it ran in run mode.
  struct StepsWithRun : SystemStartupSteps {
    StepsWithRun() : SystemStartupSteps(true) {}
    bool ran = false;
    void loadMainWindow() override {
      SystemStartupSteps::loadMainWindow();
      fMainForm().runBackup = [this] { ran = g_RunMode; };
    }
  } steps;
  const StartupResult result = runStartup({"/run", "/profile:Weekly"}, steps);
  EXPECT_TRUE(steps.ran) << "the run starts in run mode";
  EXPECT_TRUE(result.programEnds);
  EXPECT_EQ(result.exitStatus, kExitRunFailed) << "the run did not report a completed run";
  EXPECT_FALSE(fMainForm().isLoaded());
  const std::string settings = fs::exists(settingsFile) ? test::readFile(settingsFile) : "";
  EXPECT_EQ(settings.find("MainLeft"), std::string::npos) << "a \"/run\" start saves no settings: " << settings;
}

// Every slot through which one part of the program calls another is plugged once start-up has made
// the window: an empty one would do nothing and say nothing. The test starts from nothing plugged
// (the test environment plugs some slots for every test) and lists the slots that stay empty.
// The one slot that may stay empty here: the end of the program belongs to the display's event
// loop, which plugs it (ui/qt/main_window_loop.h); without a display, the program ends when
// start-up returns.
TEST_F(SystemStartup, StartUpPlugsEverySlotThroughWhichThePartsCallEachOther) {
  for (SeamSet* set : SeamSet::all()) set->unplugAll();
  SystemStartupSteps steps(true);
  runStartup({}, steps);

  std::set<std::string> owners;
  std::vector<std::string> empty;
  for (const SeamSet* set : SeamSet::all()) {
    owners.insert(set->owner());
    for (const SeamSet::Entry& entry : set->entries()) {
      if (!entry.seam->plugged()) empty.push_back(set->owner() + "." + entry.name);
    }
  }
  const std::set<std::string> expectedOwners = {"fMainForm", "engine::destinationCalls", "destinations::discRecorder",
                                                "destinations::ftpServer"};
  for (const std::string& owner : expectedOwners) EXPECT_EQ(owners.count(owner), 1u) << owner;
  EXPECT_EQ(empty, std::vector<std::string>{"fMainForm.endProgram"});
}

}  // namespace

// Every way the started program comes to show another profile: the start with and without
// "/profile:", a pick in the profile list, the wizard, the toolbar's SaveAs and Delete. Afterwards
// the Sources tab's "Profile name" names the profile the list shows, and a profile that backs up by
// "File copy" shows its destination folder, not the FTP set-up frame the previous profile left.

#include "app/startup.h"
#include "app/system_startup_fixture.h"
#include "app/system_startup_steps.h"
#include "common/program_values.h"
#include "forms/main_form.h"
#include "ui/frm_wizard.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace strovia;
using namespace strovia::app;

struct ProfileLoad {
  const char* way;
  std::vector<std::string> arguments;
  // What the user does in the started window (nothing for a start alone).
  std::function<void(forms::MainForm&, platform::ScriptedUiServices&)> action;
  const char* shown;  // the profile the list and the "Profile name" box name afterwards
  bool fileCopy;      // whether that profile backs up by "File copy"
};

void press(forms::MainForm& form, const char* key) { form.tbTools.raiseButtonClick(form.tbTools.Buttons(key).Index()); }

// The toolbar's "New" with the wizard's pages gone through and `name` typed.
void newProfile(forms::MainForm& form, const std::string& name) {
  form.openWizard = [name] {
    frmWizard wizard;
    wizard.Show();
    wizard.cmdNext.raiseClick();
    wizard.txtProfile.setText(name);
    wizard.cmdNext.raiseClick();
    wizard.cmdFinish.raiseClick();
  };
  press(form, "New");
}

std::ostream& operator<<(std::ostream& out, const ProfileLoad& load) { return out << load.way; }

// "Standard" and "d1" back up by File copy, "d2" (the one the settings name) by ZIP archive.
class ProfileLoads : public test::SystemStartupFixture, public ::testing::WithParamInterface<ProfileLoad> {
 protected:
  void SetUp() override {
    SystemStartupFixture::SetUp();
    const std::string fileCopy = "[Settings]\r\noptBuMode0=0\r\noptBuMode1=-1\r\noptBuMode2=0\r\n";
    writeProfile("Standard", fileCopy);
    writeProfile("d1", fileCopy);
    writeProfile("d2", "[Settings]\r\noptBuMode0=-1\r\noptBuMode1=0\r\noptBuMode2=0\r\n");
    test::writeFile(profilesFolder() / (g_UserName + ".pfl"), "[Settings]\r\nProfileText=d2\r\n");
  }
};

TEST_P(ProfileLoads, TheWindowNamesAndShowsTheProfileLoaded) {
  const ProfileLoad& load = GetParam();
  SystemStartupSteps steps(true);
  runStartup(load.arguments, steps);
  forms::MainForm& form = fMainForm();
  if (load.action) {
    // The previous profile backs up by ZIP archive; the user has looked at its FTP set-up.
    ASSERT_TRUE(form.optBuMode(forms::kModeZip).Value());
    form.cmdSetupFTP.raiseClick();
    ASSERT_TRUE(form.Frame10.Visible());
    load.action(form, ui_);
  }
  EXPECT_EQ(form.cmbProfiles.Text(), load.shown);
  EXPECT_EQ(form.txtProfile.Text(), load.shown) << "the Sources tab's profile name";
  EXPECT_EQ(form.optBuMode(forms::kModeFileCopy).Value(), load.fileCopy);
  EXPECT_NE(form.Frame3.Visible(), form.Frame10.Visible()) << "one set-up frame in the shared place";
  if (load.fileCopy) {
    EXPECT_TRUE(form.Frame3.Visible()) << "File copy shows where it writes";
  }
  EXPECT_EQ(ui_.unexpectedCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    EveryWay, ProfileLoads,
    ::testing::Values(
        ProfileLoad{"start", {}, nullptr, "d2", false},
        ProfileLoad{"start with /profile:", {"/profile:d1"}, nullptr, "d1", true},
        ProfileLoad{"start with /profile: in other letters", {"/PROFILE:STANDARD"}, nullptr, "Standard", true},
        ProfileLoad{"start with /profile: of no profile", {"/profile:none"}, nullptr, "Standard", true},
        ProfileLoad{"pick in the list", {},
                    [](forms::MainForm& form, platform::ScriptedUiServices&) {
                      form.cmbProfiles.raiseGotFocus();
                      form.cmbProfiles.setListIndex(form.cmbProfiles.findItem("d1"));
                    },
                    "d1", true},
        ProfileLoad{"wizard, a new profile", {},
                    [](forms::MainForm& form, platform::ScriptedUiServices&) { newProfile(form, "Photos"); }, "Photos",
                    false},
        ProfileLoad{"wizard, a listed profile in other letters", {},
                    [](forms::MainForm& form, platform::ScriptedUiServices&) { newProfile(form, "D1"); }, "d1", true},
        ProfileLoad{"SaveAs, a new name", {},
                    [](forms::MainForm& form, platform::ScriptedUiServices& ui) {
                      ui.answerNextDialog("Weekly");
                      press(form, "SaveAs");
                    },
                    "Weekly", false},
        ProfileLoad{"SaveAs, a listed name in other letters", {},
                    [](forms::MainForm& form, platform::ScriptedUiServices& ui) {
                      ui.answerNextDialog("STANDARD");
                      press(form, "SaveAs");
                    },
                    "Standard", false},
        ProfileLoad{"Delete", {},
                    [](forms::MainForm& form, platform::ScriptedUiServices& ui) {
                      ui.answerNextBox(platform::vbYes);
                      press(form, "Delete");
                    },
                    "Standard", true}),
    [](const ::testing::TestParamInfo<ProfileLoad>& info) {
      std::string name;
      for (const char* c = info.param.way; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      return name;
    });

}  // namespace

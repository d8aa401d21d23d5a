// The error report presses the media and FTP set-up buttons for its pictures: the pictures
// show each set-up, and afterwards the window shows what it showed before the "bug report" link was
// clicked (but for its first tab), in each backup mode, also when the report stops on a failure.

#include "common/shared_folders.h"
#include "platform/window_capture.h"
#include "profiles/profile_keys.h"
#include "profiles/profile_values.h"
#include "ui/error_report.h"
#include "ui/main_form_fixture.h"
#include "ui/option_handlers.h"
#include "ui/support_links.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace strovia;
using namespace strovia::controls;
namespace fs = std::filesystem;

struct ModeCase {
  const char* name;
  int mode;
  bool ftpFrameShown;  // the user pressed the FTP set-up before the report
  bool ftpChosen;      // else no destination is chosen, as a profile that names none loads
};

class ErrorReportWindow : public test::MainFormTest, public ::testing::WithParamInterface<ModeCase> {
 protected:
  void SetUp() override {
    MainFormTest::SetUp();
    ui::connectOptionHandlers(*form);
    ui::connectSupportLinks(*form);
    form->Load();
    for (const char* name : {"error.log", "login.gif", "error.zip"}) fs::remove(commonFolder() + "/" + name);
    // Each picture records what the Backup Media tab and the Schedule tab showed when it was taken.
    platform::setWindowCaptureBackend([this](const std::string&, const std::string& path) -> std::string {
      pictures.push_back(picture());
      const int pass = path[path.size() - 5] - '0';  // ".../tmp<pass>.bmp"
      if (failAtFirstPictureAfterTheMediaSetUp && pass >= 3) {
        // The picture cannot be packed: it is the archive being written.
        failAtFirstPictureAfterTheMediaSetUp = false;
        fs::create_hard_link(ui::errorReportArchive(), path);
      } else {
        test::writeFile(path, "BM");
      }
      return {};
    });
    // The drive destination unticked, the Schedule tab's second inner tab; then the mode
    // (File copy ticks the drive destination), then the FTP set-up where the case asks for it.
    if (GetParam().ftpChosen) {
      form->chkFTP.setValue(vbChecked);
      form->chkDrive.setValue(vbUnchecked);
    } else {
      auto check = std::exchange(form->chkDrive.Click, nullptr);
      form->chkDrive.setValue(vbUnchecked);
      form->chkDrive.Click = std::move(check);
    }
    form->SSTab2.setTab(1);
    form->optBuMode(GetParam().mode).setValue(true);
    if (GetParam().ftpFrameShown) form->cmdSetupFTP.raiseClick();
    ui.clear();
  }
  void TearDown() override {
    platform::setWindowCaptureBackend(nullptr);
    MainFormTest::TearDown();
  }

  std::string picture() const {
    return "tab " + std::to_string(form->SSTab1.Tab()) + (form->Frame3.Visible() ? " destination" : "") +
           (form->Frame10.Visible() ? " FTP" : "") + " inner tab " + std::to_string(form->SSTab2.Tab());
  }

  // What the user sees and what the profile would keep: each control's visibility and state, each
  // box's tick, each tab control's tabs and current tab (the main one's aside: the report ends on
  // its first tab), and the stored text of every profile key.
  std::vector<std::string> window() const {
    std::vector<std::string> lines;
    for (const Control* control : form->Controls()) {
      std::string line = control->displayName() + (control->Visible() ? " shown" : " hidden") +
                         (control->Enabled() ? " enabled" : " disabled");
      if (const auto* box = dynamic_cast<const CheckBox*>(control)) line += " value " + std::to_string(box->Value());
      if (const auto* option = dynamic_cast<const OptionButton*>(control)) line += option->Value() ? " on" : " off";
      if (const auto* tabs = dynamic_cast<const TabControl*>(control)) {
        if (tabs != &form->SSTab1) line += " on tab " + std::to_string(tabs->Tab());
        for (int tab = 0; tab < tabs->Tabs(); ++tab) line += tabs->TabVisible(tab) ? " +" : " -";
      }
      lines.push_back(line);
    }
    for (const profiles::ProfileKey& key : profiles::profileKeys())
      lines.push_back(std::string(key.key) + "=" + profiles::storedValue(key, *form));
    return lines;
  }

  std::vector<std::string> pictures;
  bool failAtFirstPictureAfterTheMediaSetUp = false;
};

TEST_P(ErrorReportWindow, PicturesShowEachSetUpAndTheWindowIsAsBeforeAfterwards) {
  const std::vector<std::string> before = window();
  form->lblBugReport(0).raiseClick();

  // Tabs 0 to 2; tab 3 with the media settings (twice), with the FTP settings;
  // tab 4; tab 5 on its first inner tab. A hidden tab gives no picture.
  const std::string frames = GetParam().ftpFrameShown ? " FTP" : " destination";
  std::vector<std::string> expected;
  for (int tab : {0, 1, 2}) expected.push_back("tab " + std::to_string(tab) + frames + " inner tab 1");
  if (GetParam().mode != forms::kModeFileSync) {
    expected.push_back("tab 3 destination inner tab 1");
    expected.push_back("tab 3 destination inner tab 1");
    expected.push_back("tab 3 FTP inner tab 1");
  }
  if (GetParam().mode == forms::kModeZip) expected.push_back("tab 4 FTP inner tab 1");
  expected.push_back("tab 5 FTP inner tab 0");
  EXPECT_EQ(pictures, expected);

  EXPECT_EQ(window(), before);
  EXPECT_EQ(form->chkDrive.Value(), GetParam().mode == forms::kModeFileCopy ? vbChecked : vbUnchecked);
  EXPECT_EQ(ui.boxes().size(), 1u) << "where the archive was written, and nothing else";
  // The Backup Media tab shows the frame it showed: in File copy mode, whose set-up buttons are
  // hidden, the destination folder.
  EXPECT_EQ(form->Frame3.Visible(), !GetParam().ftpFrameShown);
  EXPECT_EQ(form->Frame10.Visible(), GetParam().ftpFrameShown);
  EXPECT_EQ(form->SSTab2.Tab(), 1);
  EXPECT_EQ(form->SSTab1.Tab(), 0);
  EXPECT_EQ(reportsOf("lblBugReport_Click of Formular FrmMain"), 0);
}

TEST_P(ErrorReportWindow, AReportThatStopsAfterTheMediaSetUpLeavesTheWindowAsBefore) {
  const std::vector<std::string> before = window();
  const int tabBefore = form->SSTab1.Tab();
  failAtFirstPictureAfterTheMediaSetUp = true;
  form->lblBugReport(0).raiseClick();
  ASSERT_FALSE(failAtFirstPictureAfterTheMediaSetUp) << "no picture after the media set-up";
  EXPECT_EQ(reportsOf("lblBugReport_Click of Formular FrmMain"), 1);
  // Apart from the error link the failure shows and the tab the report stopped on, which the user
  // leaves by a click, the window is as before.
  EXPECT_TRUE(form->lblError.Visible());
  form->lblError.setVisible(false);
  form->SSTab1.setTab(tabBefore);
  EXPECT_EQ(window(), before);
  EXPECT_EQ(form->chkDrive.Value(), GetParam().mode == forms::kModeFileCopy ? vbChecked : vbUnchecked);
  for (int pass = 0; pass < 8; ++pass)
    EXPECT_FALSE(fs::exists(commonFolder() + "/tmp" + std::to_string(pass) + ".bmp"));
}

INSTANTIATE_TEST_SUITE_P(Modes, ErrorReportWindow,
                         ::testing::Values(ModeCase{"Zip", forms::kModeZip, false, true},
                                           ModeCase{"ZipOnTheFtpSetUp", forms::kModeZip, true, true},
                                           ModeCase{"ZipWithNoDestination", forms::kModeZip, false, false},
                                           ModeCase{"FileCopy", forms::kModeFileCopy, false, true},
                                           ModeCase{"FileSync", forms::kModeFileSync, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

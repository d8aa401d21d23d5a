// The destination switches and set-up buttons, append with the CD recorder, always on top, and the
// special-backup options.

#include "main_form_fixture.h"
#include "common/program_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace strovia;
using namespace strovia::controls;
using strovia::test::MainFormTest;

// Tests the main window's option switches through their Click handlers: the rule that a drive or
// FTP destination always remains chosen, the FTP and media set-up frames, append refused while the
// CD recorder is used, always on top around notices, and special backups this version refuses.
// preset sets a box with its handler detached so each test starts from a known state without
// notices, and prompts returns the recorded box texts in order for comparison. kLaterVersion is
// the two-line notice shared by every refused feature.
const std::string kLaterVersion = "text 21\r\ntext 22";

class OptionSwitches : public MainFormTest {
 protected:
  std::vector<std::string> prompts() const {
    std::vector<std::string> shown;
    for (const auto& box : ui.boxes()) shown.push_back(box.prompt);
    return shown;
  }
  // Sets a box without its handler, to build a starting state.
  static void preset(CheckBox& box, int value) {
    // The handler is moved out and the member set to nullptr explicitly, since a moved-from
    // std::function is left in an unspecified state; it is moved back once the value is set.
    auto handler = std::move(box.Click);
    box.Click = nullptr;
    box.setValue(value);
    box.Click = std::move(handler);
  }
  void destinations(int drive, int ftp, int mail) {
    preset(form->chkDrive, drive);
    preset(form->chkFTP, ftp);
    preset(form->chkSendEmail, mail);
    // Clears the recorded boxes so each test sees only what its own change shows.
    ui.clear();
  }
};

using Prompts = std::vector<std::string>;

// Turning off the last of drive and FTP shows text 287 and puts the drive back on, even when FTP
// was the box turned off; with another destination left no box appears.
TEST_F(OptionSwitches, AtLeastOneDestinationStaysChosen) {
  const struct {
    const char* what;
    int drive, ftp;
    bool changeDrive;  // else the FTP box
    int value;
    Prompts prompts;
    int driveAfter, ftpAfter;
  } cases[] = {
      {"drive off, no FTP", 1, 0, true, 0, {"text 287"}, 1, 0},
      {"FTP off, no drive", 0, 1, false, 0, {"text 287"}, 1, 0},
      {"drive off, FTP on", 1, 1, true, 0, {}, 0, 1},
      {"FTP on beside the drive", 1, 0, false, 1, {}, 1, 1},
  };
  for (const auto& c : cases) {
    destinations(c.drive, c.ftp, 0);
    (c.changeDrive ? form->chkDrive : form->chkFTP).setValue(c.value);
    EXPECT_EQ(prompts(), c.prompts) << c.what;
    EXPECT_EQ(form->chkDrive.Value(), c.driveAfter) << c.what;
    EXPECT_EQ(form->chkFTP.Value(), c.ftpAfter) << c.what;
    for (const auto& box : ui.boxes()) EXPECT_EQ(box.title, "text 23");
  }
}

// Mail cannot be chosen, so the box is unchecked with the later-version notice; when nothing else
// is chosen the destination rule follows, text 287 once, and the drive comes back on.
TEST_F(OptionSwitches, MailDeliveryFallsBackWithEachNoticeOnce) {
  destinations(1, 0, 0);
  form->chkSendEmail.setValue(vbChecked);
  EXPECT_EQ(prompts(), Prompts{kLaterVersion});
  EXPECT_EQ(form->chkSendEmail.Value(), vbUnchecked);
  EXPECT_EQ(form->chkDrive.Value(), vbChecked);

  destinations(0, 0, 0);
  form->chkSendEmail.setValue(vbChecked);
  EXPECT_EQ(prompts(), (Prompts{kLaterVersion, "text 287"}));
  EXPECT_EQ(form->chkSendEmail.Value(), vbUnchecked);
  EXPECT_EQ(form->chkDrive.Value(), vbChecked);
}

// Both set-up buttons use the same place: FTP shows Frame10 and hides Frame3, media does the
// reverse and also ticks the drive, while the FTP set-up leaves the FTP box as it was.
TEST_F(OptionSwitches, SetupButtonsShareOnePlace) {
  destinations(0, 1, 0);
  form->cmdSetupFTP.raiseClick();
  EXPECT_FALSE(form->Frame3.Visible());
  EXPECT_TRUE(form->Frame10.Visible());
  EXPECT_EQ(form->chkFTP.Value(), vbChecked);
  form->cmdSetupMedia.raiseClick();
  EXPECT_TRUE(form->Frame3.Visible());
  EXPECT_FALSE(form->Frame10.Visible());
  EXPECT_EQ(form->chkDrive.Value(), vbChecked) << "the media set-up chooses the drive as well";
  EXPECT_EQ(form->chkFTP.Value(), vbChecked);
  destinations(1, 0, 0);
  form->cmdSetupFTP.raiseClick();
  EXPECT_EQ(form->chkFTP.Value(), vbUnchecked) << "the FTP set-up does not choose FTP";
  EXPECT_TRUE(ui.boxes().empty());
}

// With the recorder ticked, append shows text 233 under "Strovia Info" and is unticked again;
// without it append stays ticked.
TEST_F(OptionSwitches, AppendIsRefusedWhileTheRecorderIsUsed) {
  preset(form->chkUseCDRecorder, vbChecked);
  form->chkAppendArchive.setValue(vbChecked);
  EXPECT_EQ(prompts(), Prompts{"text 233"});
  EXPECT_EQ(ui.boxes().at(0).title, "Strovia Info");
  EXPECT_EQ(form->chkAppendArchive.Value(), vbUnchecked);

  ui.clear();
  preset(form->chkUseCDRecorder, vbUnchecked);
  form->chkAppendArchive.setValue(vbChecked);
  EXPECT_TRUE(ui.boxes().empty());
  EXPECT_EQ(form->chkAppendArchive.Value(), vbChecked);
}

// setTopMost is wrapped to record each change: a refused feature's notice takes the window off the
// top while it shows and puts it back afterwards.
TEST_F(OptionSwitches, AlwaysOnTopFollowsTheBoxAndNoticesStepOutOfIt) {
  form->Load();
  form->chkWinOnTop.setValue(vbChecked);
  EXPECT_TRUE(form->TopMost());
  std::vector<bool> layers;
  form->errorDisplay.setTopMost = [&](bool onTop) {
    layers.push_back(onTop);
    form->setTopMost(onTop);
  };
  form->chkInclOutlook.setValue(vbChecked);
  EXPECT_EQ(layers, (std::vector<bool>{false, true})) << "off the top while the notice is shown";
  EXPECT_TRUE(form->TopMost());
  form->chkWinOnTop.setValue(vbUnchecked);
  EXPECT_FALSE(form->TopMost());
}

// Each of the three boxes shows the later-version notice once and stays unticked; the add button
// shows the same notice and the list keeps its single entry.
TEST_F(OptionSwitches, RefusedSpecialBackupsShowTheNoticeOnceAndStayOff) {
  for (CheckBox* box : {&form->chkInclOutlookE, &form->chkInclOutlook, &form->chkSystemStateData}) {
    ui.clear();
    box->setValue(vbChecked);
    EXPECT_EQ(prompts(), Prompts{kLaterVersion}) << box->Name();
    EXPECT_EQ(box->Value(), vbUnchecked) << box->Name();
  }
  ui.clear();
  form->lstUserDefinedSpecialFiles.AddItem("/etc/fstab");
  form->cmdAddSpecialFile.raiseClick();
  EXPECT_EQ(prompts(), Prompts{kLaterVersion});
  EXPECT_EQ(form->lstUserDefinedSpecialFiles.ListCount(), 1);
}

TEST_F(OptionSwitches, UserDefinedEntriesAreRemovedButNotTicked) {
  ListBox& list = form->lstUserDefinedSpecialFiles;
  for (const char* entry : {"/a", "/b", "/c"}) list.AddItem(entry);
  // A version of 0 makes selecting an entry show the NT-only message and clears the selection
  // again.
  g_WinVersion = 0;
  list.setSelected(2, true);
  EXPECT_EQ(prompts(), Prompts{"This function is only available for Win NT,2k,XP,2003"});
  EXPECT_FALSE(list.Selected(2));

  ui.clear();
  // Nothing is removed without a current entry; with entry 0 current, "/a" goes and "/b" moves up
  // to index 0.
  form->cmdRemoveSpecialFile.raiseClick();
  EXPECT_EQ(list.ListCount(), 3) << "no current entry: nothing removed";
  list.setListIndex(0);
  form->cmdRemoveSpecialFile.raiseClick();
  ASSERT_EQ(list.ListCount(), 2);
  EXPECT_EQ(list.List(0), "/b");
  EXPECT_TRUE(ui.boxes().empty());
}

}  // namespace

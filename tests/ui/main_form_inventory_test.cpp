// The main window holds every control that the profile store, the backup run and the other windows
// address by name, of the kind they expect, with the design-time values they rely on.

#include "main_form_fixture.h"

#include "platform/base/text.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

namespace {

using namespace strovia;
using namespace strovia::controls;
using strovia::test::MainFormTest;

// One control that the program looks up by name, with the type name TypeName must report.
struct Expected {
  const char* name;
  // The array index; -1 for controls listed without one.
  int index;
  // Compared as a C string against TypeName.
  const char* type;
};

// Grouped by who reads them; a control may appear in several groups.
const Expected kControls[] = {
    // Profile file keys, in the order of the key table.
    {"txtExclusions", -1, "TextBox"}, {"txtDirExclusions", -1, "TextBox"}, {"txtInclusions", -1, "TextBox"},
    {"chkUsingFilters", -1, "CheckBox"}, {"cmbBackupTypes", -1, "ComboBox"}, {"chkRemeberPassword", -1, "CheckBox"},
    {"txtEncryptPassword", -1, "TextBox"}, {"chkWinXPStyle", -1, "CheckBox"}, {"chkWriteLog", -1, "CheckBox"},
    {"Slider1", -1, "Slider"}, {"txtSpareSpace", -1, "TextBox"}, {"txtPathBackUp", -1, "TextBox"},
    {"txtPathTemp", -1, "TextBox"}, {"chkExclOldFiles", -1, "CheckBox"}, {"chkExclYoungFiles", -1, "CheckBox"},
    {"chkExclYoungDayFiles", -1, "CheckBox"}, {"txtExclYoungDay", -1, "TextBox"}, {"chkHiddenFolders", -1, "CheckBox"},
    {"chkEncrypt", -1, "CheckBox"}, {"chkDeleteArchive", -1, "CheckBox"}, {"txtDeleteArchive", -1, "TextBox"},
    {"txtMaxFiles", -1, "TextBox"}, {"txtMaxZIPsize", -1, "TextBox"}, {"optBuMode", 0, "OptionButton"},
    {"optBuMode", 1, "OptionButton"}, {"optBuMode", 2, "OptionButton"}, {"optArchive", 0, "OptionButton"},
    {"optArchive", 1, "OptionButton"}, {"optArchive", 2, "OptionButton"}, {"chkSendEmail", -1, "CheckBox"},
    {"chkFTP", -1, "CheckBox"}, {"chkDrive", -1, "CheckBox"}, {"chkAppendArchive", -1, "CheckBox"},
    {"DTPicker1", -1, "DTPicker"}, {"DTPicker2", -1, "DTPicker"}, {"chkSplit", -1, "CheckBox"},
    {"chkOverwriteFile", -1, "CheckBox"}, {"chkInclSubDirStruct", -1, "CheckBox"},
    {"chkResetArchiveBit", -1, "CheckBox"}, {"chkShutdown", -1, "CheckBox"}, {"txtFTPdir", -1, "TextBox"},
    {"chkRunBefore", -1, "CheckBox"}, {"chkRunAfter", -1, "CheckBox"}, {"txtPathBefore", -1, "TextBox"},
    {"txtCommandlineBefore", -1, "TextBox"}, {"txtPathAfter", -1, "TextBox"}, {"txtCommandlineAfter", -1, "TextBox"},
    {"cboDevices", -1, "ComboBox"}, {"cboWriteSpeed", -1, "ComboBox"}, {"chkUseCDRecorder", -1, "CheckBox"},
    {"chkUseBurnProof", -1, "CheckBox"}, {"txtOutlookPath", -1, "TextBox"}, {"chkInclRegistry", -1, "CheckBox"},
    {"optRegistryTXT", -1, "OptionButton"}, {"optRegistryREG", -1, "OptionButton"},
    {"chkInclOutlookE", -1, "CheckBox"}, {"chkInclOutlook", -1, "CheckBox"}, {"chkSystemStateData", -1, "CheckBox"},
    {"txtSourceSync", -1, "TextBox"}, {"txtDestinySync", -1, "TextBox"}, {"chkSyncBothDirections", -1, "CheckBox"},
    {"chkSyncSubDirs", -1, "CheckBox"}, {"txtWaitSecondsBefore", -1, "TextBox"},
    {"txtWaitSecondsAfter", -1, "TextBox"}, {"optWaitBefore", 0, "OptionButton"}, {"optWaitBefore", 1, "OptionButton"},
    {"optWaitBefore", 2, "OptionButton"}, {"optWaitAfter", 3, "OptionButton"}, {"optWaitAfter", 4, "OptionButton"},
    {"optWaitAfter", 5, "OptionButton"}, {"lstUserDefinedSpecialFiles", -1, "ListBox"},
    // Program settings and the settings loader.
    {"txtFTPserver", -1, "TextBox"}, {"txtFTPuser", -1, "TextBox"}, {"txtFTPpassword", -1, "TextBox"},
    {"txtFTPport", -1, "TextBox"}, {"txtFTPProxy", -1, "TextBox"}, {"chkProxy", -1, "CheckBox"},
    {"txtFTPrestoreDir", -1, "TextBox"}, {"chkWinOnTop", -1, "CheckBox"}, {"chkStartWithWindow", -1, "CheckBox"},
    {"chkSystray", -1, "CheckBox"}, {"chkErrMsgBox", -1, "CheckBox"}, {"chkErrorLogEmail", -1, "CheckBox"},
    {"chkProfileStandard", -1, "CheckBox"}, {"chkSound", -1, "CheckBox"}, {"cmbProfiles", -1, "ComboBox"},
    {"txtProfile", -1, "TextBox"}, {"cmbLanguage", -1, "ComboBox"}, {"RtbNews1", -1, "RichTextBox"},
    {"TimerRT", -1, "Timer"}, {"Frame7", -1, "Frame"}, {"Animation1", -1, "Animation"}, {"SSTab1", -1, "SSTab"},
    {"tbTools", -1, "Toolbar"}, {"List1", -1, "ListBox"}, {"Inet1", -1, "Inet"},
    // Statistics.
    {"frmZipStatistc", -1, "Frame"}, {"lblTotalSizeOfArchives", -1, "Label"}, {"lblNumberOfBackups", -1, "Label"},
    {"lblLastBackupDate", -1, "Label"}, {"lblAverageBuTime", -1, "Label"}, {"lblTotalNumOfFiles", -1, "Label"},
    {"lblAnzOfArchives", -1, "Label"},
    // The backup run.
    {"fldrView", -1, "FolderView"}, {"txtNews", -1, "TextBox"}, {"txtZipArchive", -1, "TextBox"},
    {"lstServerFiles", -1, "ListBox"}, {"txtTotalFiles", -1, "TextBox"}, {"txtTotalSize", -1, "TextBox"},
    {"txtCompSize", -1, "TextBox"}, {"txtBackUpTime", -1, "TextBox"}, {"txtAnzFiles", -1, "TextBox"},
    {"txtZipSize", -1, "TextBox"}, {"txtRemainSpace", -1, "TextBox"}, {"lblDriveInfo", 1, "Label"},
    {"ProgressBar1", -1, "ProgressBar"}, {"ProgressBar2", -1, "ProgressBar"}, {"ProgressBar3", -1, "ProgressBar"},
    {"Animation2", -1, "Animation"}, {"Frame14", -1, "Frame"}, {"sbStatusBar", -1, "StatusBar"},
    // Error display.
    {"ErrorIndicator", -1, "PictureBox"}, {"lblError", -1, "Label"},
    // Destinations, FTP, CD recorder.
    {"Frame3", -1, "Frame"}, {"Frame10", -1, "Frame"}, {"Label4", -1, "Label"}, {"cmdSelectPath", -1, "CommandButton"},
    {"lblFTPstatus", -1, "Label"}, {"txtRetrieveMask", -1, "TextBox"}, {"cmdFTPretrieve", -1, "CommandButton"},
    {"cmdSelectPathFTPrestore", -1, "CommandButton"}, {"cmdTestFTPconnection", -1, "CommandButton"},
    {"Inet2", -1, "Inet"}, {"CDWriterXP1", -1, "CDWriterXP"}, {"sckSMTP", -1, "Winsock"},
    {"cmdSetupMedia", -1, "CommandButton"}, {"cmdSetupFTP", -1, "CommandButton"},
    {"cmdSetupEmail", -1, "CommandButton"}, {"Frame9", -1, "Frame"},
    // Settings handlers, pickers, special backups, schedule, support links.
    {"cmdSelectPathTemp", -1, "CommandButton"}, {"cmdSelectSyncSourceDirectory", -1, "CommandButton"},
    {"cmdSelectSyncDestinyDirectory", -1, "CommandButton"}, {"cmdOutlookPath", -1, "CommandButton"},
    {"cmdSelectPathBefore", -1, "CommandButton"}, {"cmdSelectPathAfter", -1, "CommandButton"},
    {"cmdShowBackupLog", -1, "CommandButton"}, {"dlgCommonDialog", -1, "CommonDialog"},
    {"cmdAddSpecialFile", -1, "CommandButton"}, {"cmdRemoveSpecialFile", -1, "CommandButton"},
    {"SSTab2", -1, "SSTab"}, {"lstTasks", -1, "ListBox"}, {"cmdNew", -1, "CommandButton"},
    {"cmdProps", -1, "CommandButton"}, {"cdmDelete", -1, "CommandButton"}, {"cmdRun", -1, "CommandButton"},
    {"lbLabels", 0, "Label"}, {"lbLabels", 4, "Label"}, {"lblInfo", 0, "Label"}, {"lblInfo", 4, "Label"},
    {"Frame15", -1, "Frame"}, {"Frame11", -1, "Frame"}, {"cmdConfigAS", -1, "CommandButton"},
    {"lblBugReport", 0, "Label"}, {"Label32", -1, "Label"}, {"lblQVZHome", -1, "Label"},
    {"Command1", -1, "CommandButton"}, {"AniGIF1", -1, "AniGIF"}, {"tmrtimeout", -1, "Timer"},
    // The layout's other members, named by the mode handler and the layout.
    {"Label1", 0, "Label"}, {"Label26", -1, "Label"}, {"Label3", -1, "Label"}, {"Label22", -1, "Label"},
    {"pctArchive", -1, "PictureBox"}, {"picSync", -1, "PictureBox"}, {"Frame1", -1, "Frame"},
    {"Frame2", -1, "Frame"}, {"Frame4", -1, "Frame"}, {"Frame5", -1, "Frame"}, {"Frame6", -1, "Frame"},
    {"Frame8", -1, "Frame"}, {"Frame12", -1, "Frame"}, {"Frame13", -1, "Frame"}, {"Label43", 0, "Label"},
    {"Label44", 0, "Label"}, {"Label56", -1, "Label"}, {"Label42", -1, "Label"}, {"Label41", 0, "Label"},
    {"Label18", -1, "Label"}, {"Label19", -1, "Label"}, {"FlatScrollBar1", -1, "FlatScrollBar"},
    {"mnuPopup", -1, "Menu"}, {"mnuHelp", -1, "Menu"}, {"mnuShow", -1, "Menu"}, {"mnuExit", -1, "Menu"},
    {"mnuExit1", -1, "Menu"}, {"mnuHelp1", -1, "Menu"}, {"mnuAbout", -1, "Menu"},
};

// Each listed control must exist and report its type. ASSERT_NE ends the whole test at the first
// missing control, and SCOPED_TRACE names it.
TEST_F(MainFormTest, HoldsEveryControlThatTheProgramAddressesByName) {
  for (const Expected& expected : kControls) {
    SCOPED_TRACE(std::string(expected.name) + "(" + std::to_string(expected.index) + ")");
    Control* control = form->findControl(expected.name, expected.index);
    ASSERT_NE(control, nullptr);
    EXPECT_STREQ(control->TypeName(), expected.type);
  }
  // lblDesc and lblDriveInfo must each exist at every index from 0 to 11, twelve in all.
  for (int i = 0; i <= 11; ++i) {
    EXPECT_NE(form->findControl("lblDesc", i), nullptr);
    EXPECT_NE(form->findControl("lblDriveInfo", i), nullptr);
  }
}

// Names are lowercased before comparison, so two controls whose names differ only in letter case
// count as duplicates.
TEST_F(MainFormTest, EveryControlHasItsOwnNameAndIndex) {
  std::set<std::string> seen;
  for (const Control* control : form->Controls())
    EXPECT_TRUE(seen.insert(lowerAscii(control->displayName())).second) << control->displayName();
  // The form's own name, the one the error report in the type test carries.
  EXPECT_EQ(form->Name(), "fMainForm");
}

// The toolbar's buttons, keyed and ordered, plus the Help button's menu.
TEST_F(MainFormTest, ToolbarButtonsByKeyInTheirOrder) {
  // Seventeen buttons in all; an empty string stands for a button with no key.
  const std::vector<std::string> keys = {"Exit", "",        "Start", "Stop",   "",     "SaveAs",
                                         "New",  "Delete",  "",      "Restore", "",    "Help",
                                         "",     "Home",    "Update", "",      "Minimize"};
  ASSERT_EQ(form->tbTools.buttonCount(), static_cast<int>(keys.size()));
  // Buttons are numbered from 1, hence i + 1.
  for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(form->tbTools.Buttons(static_cast<int>(i + 1)).Key(), keys[i]);
  // Start and Stop sit at positions 3 and 4, matching the key list.
  EXPECT_EQ(form->tbTools.Buttons("Start").Index(), 3);
  EXPECT_EQ(form->tbTools.Buttons("Stop").Index(), 4);
  EXPECT_FALSE(form->tbTools.Buttons("Stop").Enabled()) << "Stop is off until a run starts";
  EXPECT_EQ(form->tbTools.Buttons("Minimize").ToolTipText(), "Minimize to system tray");
  std::vector<std::string> menuKeys;
  // Each menu entry is written as Key=Text; the separators have an empty key and "-" as their
  // text.
  for (const ButtonMenu& menu : form->tbTools.Buttons("Help").ButtonMenus()) menuKeys.push_back(menu.Key + "=" + menu.Text);
  EXPECT_EQ(menuKeys, (std::vector<std::string>{"Product=Product description", "=-", "Online=Online Help",
                                                "Forum=Support forum", "=-", "About=About"}));
}

// Design-time values that other code relies on.
TEST_F(MainFormTest, DesignTimeValuesOthersRelyOn) {
  // Both timers start off; only their intervals are fixed here.
  EXPECT_FALSE(form->TimerRT.Enabled());
  EXPECT_EQ(form->TimerRT.Interval(), 5000);
  EXPECT_FALSE(form->tmrtimeout.Enabled());
  EXPECT_EQ(form->tmrtimeout.Interval(), 10000);
  EXPECT_FALSE(form->mnuPopup.Visible());
  // These three items hang under the hidden popup menu.
  for (const Menu* item : {&form->mnuHelp, &form->mnuShow, &form->mnuExit}) EXPECT_EQ(item->parentMenu(), &form->mnuPopup);
  for (const Menu* hidden : {&form->mnuExit1, &form->mnuHelp1, &form->mnuAbout}) EXPECT_FALSE(hidden->Visible());
  // Six tab captions, each with a leading space, read by zero-based index.
  const std::vector<std::string> tabs = {" Backup", " Sources", " Options", " BU Media", " ZIP Options", " Schedule"};
  ASSERT_EQ(form->SSTab1.Tabs(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(form->SSTab1.TabCaption(i), tabs[i]);
  // Seven backup types; entry 6 is the one the type tests treat as the instant backup.
  ASSERT_EQ(form->cmbBackupTypes.ListCount(), 7);
  EXPECT_EQ(form->cmbBackupTypes.List(3), "Copy     (complete backup)");
  EXPECT_EQ(form->cmbBackupTypes.List(6), "Instant          backup");
  for (const Label* label : {&form->lblNumberOfBackups, &form->lblLastBackupDate, &form->lblAnzOfArchives})
    EXPECT_EQ(label->Caption(), "N/A");
  EXPECT_EQ(form->lblDesc(7).Caption(), "Serial Number:");
  EXPECT_EQ(form->lblDriveInfo(7).Caption(), "x");
  EXPECT_EQ(form->txtSpareSpace.Text(), "0");
  EXPECT_EQ(form->txtRetrieveMask.Text(), "*_Strovia_*.cry");
  EXPECT_TRUE(form->txtFTPpassword.masked());
  EXPECT_TRUE(form->txtEncryptPassword.masked());
  // The two set-up frames start with exactly one visible, the rule the set-up sequence test keeps.
  EXPECT_TRUE(form->Frame3.Visible() != form->Frame10.Visible()) << "the two set-up frames share one place";
  EXPECT_FALSE(form->lblError.Visible());
  EXPECT_EQ(form->lstUserDefinedSpecialFiles.Style(), ListStyle::CheckBox);
  // The profile list must not be a drop-down list, since that style would block typing a name.
  EXPECT_FALSE(form->cmbProfiles.Style() == ComboStyle::DropDownList) << "a name can be typed into the profile list";
}

// fMainForm returns the newest live window, falls back when that window is destroyed, and throws
// once none is left.
TEST_F(MainFormTest, TheNewestWindowIsTheMainWindow) {
  EXPECT_EQ(&fMainForm(), form.get());
  {
    // A second window takes over fMainForm only while it exists; once it leaves scope, fMainForm
    // returns to form.
    forms::MainForm second;
    EXPECT_EQ(&fMainForm(), &second);
  }
  EXPECT_EQ(&fMainForm(), form.get());
  form.reset();
  // With form destroyed no window is left, so hasMainForm is false and fMainForm throws
  // std::logic_error.
  EXPECT_FALSE(hasMainForm());
  EXPECT_THROW(fMainForm(), std::logic_error);
}

}  // namespace

namespace {

// Texts that named a Windows feature now name its Linux meaning.
TEST_F(MainFormTest, NoCaptionNamesWindows) {
  // Counts the controls that have a caption, so the check below can be shown not to be vacuous.
  int captions = 0;
  for (const strovia::controls::Control* control : form->Controls()) {
    const std::optional<std::string> caption = control->captionIfAny();
    // Controls whose captionIfAny is empty are skipped.
    if (!caption) continue;
    ++captions;
    EXPECT_EQ(caption->find("Windows"), std::string::npos) << control->displayName() << ": " << *caption;
  }
  // More than 100 captions must have been checked, so a captionIfAny that returned nothing for
  // every control would fail here.
  EXPECT_GT(captions, 100);
  // The form's own caption is checked too, because it is not in Controls().
  EXPECT_EQ(form->Caption().find("Windows"), std::string::npos);
  // The renamed captions are pinned exactly, except the recorder text, which only needs to contain
  // its phrase.
  EXPECT_EQ(form->chkWinOnTop.Caption(), "Window always on top");
  EXPECT_EQ(form->chkStartWithWindow.Caption(), "Start with the desktop session");
  EXPECT_EQ(form->chkWinXPStyle.Caption(), "Use the desktop style");
  EXPECT_EQ(form->chkSystemStateData.Caption(), "System state files  -  incl. registry");
  EXPECT_NE(form->chkUseCDRecorder.Caption().find(" - you need write access to the recorder"), std::string::npos);
}

}  // namespace

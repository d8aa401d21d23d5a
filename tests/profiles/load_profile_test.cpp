// Loading a profile into the window: the mask tables, the handlers that the loading runs, the
// special files and the switches that live in the settings file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/folder_selection.h"
#include "profile_store_fixture.h"
#include "profiles/mask_tables.h"

namespace {

using strovia::test::ProfileStoreTest;
using namespace strovia::controls;

class LoadProfile : public ProfileStoreTest {
 protected:
  void SetUp() override {
    ProfileStoreTest::SetUp();
    form->readBackupStatistic = [this] { ++statisticReads; };
  }
  int statisticReads = 0;
};

TEST_F(LoadProfile, ParsesTheMaskTablesFromTheLoadedBoxes) {
  writeProfile("Masks", "[Settings]\r\ntxtExclusions=tmp, *.bak\r\ntxtDirExclusions=cache;build\r\n");
  loadProfile("Masks");
  ASSERT_EQ(g_Exclusions.count, 2);
  EXPECT_EQ(g_Exclusions.mask[1], "*.TMP");
  EXPECT_EQ(g_Exclusions.mask[2], "*.BAK");
  ASSERT_EQ(g_DirExclusions.count, 2);
  EXPECT_EQ(g_DirExclusions.mask[2], "BUILD");
  ASSERT_EQ(g_Inclusions.count, 1);  // the default
  EXPECT_EQ(g_Inclusions.mask[1], "@*.ZIP");
}

// The backup mode's handler runs once with the mode that the profile ends with, whether or not the
// mode changes; the same for the backup type; the check list's handler once per marked entry.
TEST_F(LoadProfile, RunsTheModeTypeAndCheckListHandlersExactlyOnceEach) {
  std::vector<int> checks;
  form->lstUserDefinedSpecialFiles.ItemCheck = [&](int index) { checks.push_back(index); };
  writeProfile("Zip",
               "[Settings]\r\noptBuMode0=-1\r\noptBuMode1=0\r\noptBuMode2=0\r\ncmbBackupTypesListIndex=6\r\n"
               "[UserDefFiles]\r\nlstUserDefinedSpecialFiles0=/a\r\nlstUserDefinedSpecialFiles1=/b\r\n"
               "lstUserDefinedSpecialFiles2=/c\r\n"
               "[UserDefFilesSelected]\r\nlstUserDefinedSpecialFiles0=-1\r\nlstUserDefinedSpecialFiles1=0\r\n"
               "lstUserDefinedSpecialFiles2=-1\r\n");
  writeProfile("Sync", "[Settings]\r\noptBuMode0=0\r\noptBuMode1=0\r\noptBuMode2=-1\r\n");

  struct Case {
    int modeBefore;
    const char* profile;
    int statisticReads;  // the ZIP mode's handler reads the statistics
    int modeAfter;
  };
  for (const Case& c : {Case{2, "Zip", 1, 0}, Case{0, "Zip", 1, 0}, Case{0, "Sync", 0, 2}}) {
    SCOPED_TRACE(std::string(c.profile) + " after mode " + std::to_string(c.modeBefore));
    form->optBuMode(c.modeBefore).setValue(true);
    statisticReads = 0;
    ui.clear();
    checks.clear();
    loadProfile(c.profile);
    EXPECT_EQ(statisticReads, c.statisticReads);
    EXPECT_EQ(form->optBuMode.chosenIndex(), c.modeAfter);
    EXPECT_EQ(form->fldrView.Visible(), c.modeAfter != 2);
    if (std::string(c.profile) == "Zip") {
      // Entry 6 answers with the later-version notice once and falls back to entry 0.
      EXPECT_EQ(ui.boxes().size(), 1u);
      EXPECT_EQ(form->cmbBackupTypes.ListIndex(), 0);
      EXPECT_EQ(checks, (std::vector<int>{0, 2}));
    }
  }

  // A profile that marks no mode leaves none chosen and runs no mode handler.
  writeProfile("None", "[Settings]\r\noptBuMode0=0\r\noptBuMode1=0\r\noptBuMode2=0\r\n");
  statisticReads = 0;
  loadProfile("None");
  EXPECT_EQ(form->optBuMode.chosenIndex(), -1);
  EXPECT_EQ(statisticReads, 0);
}

TEST_F(LoadProfile, AProfileWithFewerSpecialFilesReplacesTheList) {
  auto& list = form->lstUserDefinedSpecialFiles;
  // The window takes back a user-defined entry's mark on this system (it answers as an older
  // one); the store's own round trip is tested without that handler.
  list.ItemCheck = nullptr;
  for (const char* entry : {"1", "2", "3", "4", "5"}) list.AddItem(entry);
  writeProfile("Two",
               "[UserDefFiles]\r\nlstUserDefinedSpecialFiles7=/second\r\nlstUserDefinedSpecialFiles0=/first\r\n"
               "[UserDefFilesSelected]\r\nlstUserDefinedSpecialFiles0=-1\r\n");
  loadProfile("Two");
  ASSERT_EQ(list.ListCount(), 2);
  EXPECT_EQ(list.List(0), "/second");  // the file's order, not the numbers in the names
  EXPECT_FALSE(list.Selected(0));
  EXPECT_EQ(list.List(1), "/first");
  EXPECT_TRUE(list.Selected(1));
}

TEST_F(LoadProfile, TheErrorReportSwitchesComeFromTheSettingsFile) {
  writeSettings("chkErrMsgBox=1\r\nchkErrorLogEmail=0\r\n");
  writeProfile("Own", "[Settings]\r\nchkErrMsgBox=0\r\nchkErrorLogEmail=1\r\n");
  loadProfile("Own");
  EXPECT_EQ(form->chkErrMsgBox.Value(), vbChecked);
  EXPECT_EQ(form->chkErrorLogEmail.Value(), vbUnchecked);
  EXPECT_EQ(form->INI.INIFile(), profilePath("Own").string());  // the INI object stays on the profile
}

TEST_F(LoadProfile, TheRecorderPositionsGoToTheirVariablesAndTheListsStayAsTheyAre) {
  g_CDDeviceIndex = 0;
  g_CDWriteSpeedIndex = 0;
  writeProfile("Cd", "[Settings]\r\ncboDevices=2\r\ncboWriteSpeed=1\r\n");
  loadProfile("Cd");
  EXPECT_EQ(g_CDDeviceIndex, 2);
  EXPECT_EQ(g_CDWriteSpeedIndex, 1);
  EXPECT_EQ(form->cboDevices.ListIndex(), -1);
}

TEST_F(LoadProfile, TheFolderTreeTakesTheProfilesCheckMarksLast) {
  form->Load_fldrView_Settings = [this] {
    // Everything else of the profile is in place when the tree is restored.
    EXPECT_EQ(form->optWaitAfter.chosenIndex(), 3);
    strovia::engine::Load_fldrView_Settings();
  };
  const auto data = strovia::test::makeTempDir("ticked");
  writeProfile("Tree", "[Settings]\r\noptWaitAfter3=-1\r\noptWaitAfter4=0\r\n[SourceFoldersFiles]\r\n" + data.string() +
                           "=2\r\n");
  loadProfile("Tree");
  EXPECT_TRUE(form->fldrView.SelectPath(data.string()));
  EXPECT_EQ(form->fldrView.SelectedNode()->CheckState(), 2);
}

}  // namespace

/*
 * Checks the folder selection against the main form's folder tree: which backup-list entries
 * Load_BackupList builds from the ticked nodes and the exclusion masks, how a user's tick is
 * refused or written to the profile's SourceFoldersFiles section, and how Load_fldrView_Settings
 * restores ticks from that section. Tests tick nodes either quietly, with the tree's events
 * paused, or as the user would through userSetChecked, which is what stores the change.
 * g_DirExclusions is a global that every test shares, so tests set their masks from index 1 and
 * TearDown clears them.
 */
#include "engine/folder_selection.h"

#include "common/ini_file.h"
#include "engine/files_not_backed_up.h"
#include "engine/run_state.h"
#include "profiles/mask_tables.h"
#include "support/scoped_home.h"
#include "ui/main_form_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace strovia::engine {
namespace {

namespace fs = std::filesystem;
using platform::FolderNode;

class FolderSelectionTest : public test::MainFormTest {
 protected:
  void TearDown() override {
    // Cleared before the base TearDown so that masks set by one test cannot filter the next test's
    // list.
    g_DirExclusions = {};
    test::MainFormTest::TearDown();
  }
  platform::FolderView& tree() { return form->fldrView; }
  // Ticks `paths` (below home) without storing them.
  void tick(std::initializer_list<std::string> relative) {
    // Pausing the tree's events keeps these ticks away from the handlers, so nothing is stored;
    // the pause ends when the loop's scope closes.
    platform::FolderView::EventsPaused quiet(tree());
    for (const auto& r : relative) {
      // An ASSERT in a void helper only returns from the helper; the path is streamed so that the
      // failure names it.
      ASSERT_TRUE(tree().SelectPath(home / r, 0, false)) << r;
      tree().SelectedNode()->setChecked(true);
    }
  }
  FolderNode* node(const std::string& relative) {
    // Returns nullptr when the tree cannot reach the path, so callers can assert on the node
    // before they use it.
    return tree().SelectPath(home / relative, 0, false) ? tree().SelectedNode() : nullptr;
  }
  // The run's part: the list emptied and given the special-backup entries, the top node opened, its
  // first child walked.
  std::vector<std::string> buildList(std::vector<std::string> specialEntries = {}) {
    form->List1.Clear();
    for (const auto& entry : specialEntries) form->List1.AddItem(entry);
    tree().SelectPath("", 0, false);
    tree().SelectedNode()->setExpanded(true);
    Load_BackupList(tree().SelectedNode()->FirstChild(0));
    std::vector<std::string> entries;
    for (int i = 0; i < form->List1.ListCount(); ++i) entries.push_back(form->List1.List(i));
    return entries;
  }
  // The file that accepted ticks are written to; tests read it with clsINI or compare its bytes.
  std::string profileFile() const { return programFolder() + "/profiles/TESTER/Standard.pfl"; }

  test::ScopedHome home;  // made before the window, whose tree shows it as "Home"
};

TEST_F(FolderSelectionTest, TheListFollowsTheTicksInTreeOrderDepthFirst) {
  for (const char* folder : {"W/A/X", "W/B", "W/Backup_leaf", "W/Backup_old/in", "W/Recycled/in", "W/Temp/in",
                             "W/temp_leaf", "P/keep/deep", "P/skip", "U/u"})
    fs::create_directories(home / folder);
  test::writeFile(home / "P/file.txt", "f");
  test::writeFile(home / "W/w.txt", "w");
  // Masks are set from index 1, with count giving how many are in use.
  g_DirExclusions.count = 1;
  g_DirExclusions.mask[1] = "TEMP";
  tick({"W", "P/keep", "P/file.txt"});
  // P has one ticked and one unticked child, so it is in the partly ticked state 3 and not ticked
  // as a whole.
  ASSERT_EQ(node("P")->CheckState(), 3);

  const std::string h = home.path().string();
  EXPECT_EQ(buildList({"/run/temp_qvz/registry/*.*"}),
            (std::vector<std::string>{
                "/run/temp_qvz/registry/*.*",  // the run's own entries stay first
                h + "/P/keep/*.*", h + "/P/keep/deep/*.*", h + "/P/file.txt",  // partly ticked P
                h + "/W/*.*", h + "/W/A/*.*", h + "/W/A/X/*.*", h + "/W/B/*.*",
                h + "/W/Backup_leaf/*.*",  // no sub-folders: listed without the tests
                h + "/W/temp_leaf/*.*",
            }))
      << "Backup_old, Recycled and Temp have sub-folders and are skipped; the same folders reached "
         "again through \"/\" are not listed twice";
  EXPECT_TRUE(logLines().empty());
}

// A wide tree, whose sub-folders are listed many at a time on several threads: the list is the
// same as of folders listed one by one, depth first in name order.
TEST_F(FolderSelectionTest, AWideTreeIsListedInTheSameOrderAsOneFolderAtATime) {
  const fs::path wide = home / "Wide";
  for (int s = 0; s < 40; ++s) {
    // Names run from s10 to s49, all with two digits, so their name order is their number order.
    const fs::path sub = wide / ("s" + std::to_string(10 + s));
    fs::create_directories(sub);
    // s == 21 is the folder s31.
    if (s == 21) continue;  // no sub-folders: listed without the tests
    for (int t = 0; t < 5; ++t) {
      fs::create_directories(sub / ("t" + std::to_string(t)) / (t % 2 == 0 ? "u" : "v"));
      test::writeFile(sub / ("t" + std::to_string(t)) / "file.txt", "x");
    }
  }
  g_DirExclusions.count = 1;
  // The mask is upper case and the folder is the lower-case s23 (s == 13), so the match ignores
  // letter case.
  g_DirExclusions.mask[1] = "S23";  // its sub-tree is left out
  tick({"Wide"});

  // What one folder at a time gives: each folder, then its sub-folders in name order.
  std::vector<std::string> expected;
  // The lambda receives itself as self so that it can recurse, because a lambda cannot name
  // itself.
  const auto add = [&](const auto& self, const fs::path& folder) -> void {
    if (folder.filename() == "s23") return;
    expected.push_back(folder.string() + "/*.*");
    std::vector<fs::path> subs;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.is_directory()) subs.push_back(entry.path());
    // fs::path compares element by element, which for these names is plain name order.
    std::sort(subs.begin(), subs.end());
    for (const fs::path& sub : subs) self(self, sub);
  };
  add(add, wide);
  // 40 folders less s23 and s31 leave 38, each giving 11 entries (itself, five t folders, five u
  // or v folders). Adding Wide and the bare s31 gives 1 + 418 + 1 = 420.
  ASSERT_EQ(expected.size(), 1u + 38u * 11u + 1u);
  EXPECT_EQ(buildList(), expected);
  EXPECT_TRUE(logLines().empty());
}

TEST_F(FolderSelectionTest, TickedFoldersThatAreNeverBackedUpAddNothingAndAGoneOneIsCounted) {
  // Only CACHE is masked here, so RECYCLED and backup_2024 are kept out of the list by something
  // other than g_DirExclusions.
  for (const char* folder : {"RECYCLED", "backup_2024", "Cache/x", "Gone"}) fs::create_directories(home / folder);
  g_DirExclusions.count = 1;
  g_DirExclusions.mask[1] = "CACHE";
  tick({"RECYCLED", "backup_2024", "Cache", "Gone"});
  fs::remove_all(home / "Gone");  // deleted after the tree showed it
  // Reset so that the count checked below comes from this list alone.
  engine::resetRunState();
  EXPECT_TRUE(buildList().empty());
  ASSERT_EQ(logLines().size(), 1u);
  EXPECT_NE(logLines()[0].find((home / "Gone") + ": the ticked folder does not exist"), std::string::npos);
  EXPECT_EQ(engine::filesNotBackedUp(), 1) << "a ticked folder that went is not backed up: the run says so";
}

TEST_F(FolderSelectionTest, AddSubListsTheRootAsSlashStarDotStar) {
  // The root's entry form, without walking the real disk: a folder mask stops at the first level.
  g_DirExclusions.count = 1;
  // "*" matches "/" itself, so AddSub adds nothing for the root.
  g_DirExclusions.mask[1] = "*";
  form->List1.Clear();
  AddSub("/");
  ASSERT_EQ(form->List1.ListCount(), 0) << "\"/\" itself is matched by the mask";
  // [!/]* matches any name that does not start with a slash. "/" fails the match and is listed,
  // while each first-level folder below it matches, so the walk stops there.
  g_DirExclusions.mask[1] = "[!/]*";
  AddSub("/");
  ASSERT_GE(form->List1.ListCount(), 1);
  EXPECT_EQ(form->List1.List(0), "/*.*");
}

TEST_F(FolderSelectionTest, ASpecialFolderIsRefusedWithItsBox) {
  fs::create_directories(home / "Documents/Letters");
  // The user-dirs file marks Documents below the scoped home as a special folder.
  test::writeFile(home / ".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
  FolderNode* documents = node("Documents");
  // The answer is queued before the tick that raises the box.
  ui.answerNextBox(platform::vbOK);
  tree().userSetChecked(*documents, true);

  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].prompt, "Please select subdirectories of Documents");
  EXPECT_EQ(ui.boxes()[0].title, "Help");
  EXPECT_EQ(ui.boxes()[0].style, platform::vbInformation);
  EXPECT_EQ(ui.unexpectedCount(), 0);
  // The refused tick is undone and the node is opened, so that its sub-folders can be picked.
  EXPECT_EQ(documents->CheckState(), 0);
  EXPECT_TRUE(documents->Expanded());
  // Passes when the profile file is absent or does not mention Documents.
  EXPECT_FALSE(fs::exists(profileFile()) && test::readFile(profileFile()).find("Documents") != std::string::npos);

  // Its sub-folders are accepted and stored.
  tree().userSetChecked(*node("Documents/Letters"), true);
  EXPECT_EQ(ui.boxes().size(), 1u);
  clsINI ini;
  // An accepted tick is stored as its full path for the key, with the value 2.
  EXPECT_EQ(ini.GetKeyValue("SourceFoldersFiles", home / "Documents/Letters", "", profileFile()), "2");
}

TEST_F(FolderSelectionTest, EveryAcceptedChangeIsStoredAtOnce) {
  fs::create_directories(home / "Data");
  // The name is only blanks; the store treats it as no name and uses Standard.
  form->cmbProfiles.setText("   ");  // a blank name is the profile "Standard"
  tree().userSetChecked(*node("Data"), true);
  EXPECT_EQ(form->cmbProfiles.Text(), "Standard");
  EXPECT_EQ(g_ProfilesDir, programFolder() + "/profiles/TESTER/");
  clsINI ini;
  EXPECT_EQ(ini.GetKeyValue("SourceFoldersFiles", home / "Data", "", profileFile()), "2");
  tree().userSetChecked(*node("Data"), false);
  // Unticking removes the key, and with no key left the section lists nothing.
  EXPECT_EQ(ini.GetKeysInSection("SourceFoldersFiles", profileFile()), "");
}

TEST_F(FolderSelectionTest, TicksRoundTripThroughTheProfileWithOddAndLongPaths) {
  std::string deep = "deep";
  // Eight parts of 150 letters each give a path of 4 + 8 × 151 = 1212 characters below home.
  for (int i = 0; i < 8; ++i) deep += "/" + std::string(150, static_cast<char>('a' + i));
  // Each name holds something that INI syntax treats as special: '=', a leading or trailing blank,
  // brackets or ';'.
  const std::vector<std::string> folders = {"a=b", "with blanks ", " leading", "[section]", "semi;colon", deep};
  for (const auto& f : folders) {
    fs::create_directories(home / f);
    tree().userSetChecked(*node(f), true);
  }
  test::writeFile(home / "notes=1.txt", "n");
  tree().userSetChecked(*node("notes=1.txt"), true);
  const auto stored = tree().tickedPaths();
  ASSERT_EQ(stored.size(), folders.size() + 1);
  const std::string fileBefore = test::readFile(profileFile());

  // The ticks are cleared, so the restore has to rebuild them from the profile alone.
  tree().ClearChecks();
  Load_fldrView_Settings();
  EXPECT_EQ(tree().tickedPaths(), stored);
  EXPECT_EQ(test::readFile(profileFile()), fileBefore) << "restoring writes nothing";
  EXPECT_TRUE(ui.boxes().empty());
  EXPECT_TRUE(logLines().empty());
}

TEST_F(FolderSelectionTest, TheRestoreReadsTheStoredValues) {
  for (const char* f : {"two", "three", "four", "zero", "one", "seven", "after"}) fs::create_directories(home / f);
  const std::string h = home.path().string();
  // Values 2, 3 and 4 tick, while 0, 1 and 7 do not. The key for home itself (h=2) ticks the top
  // path, and gone/away names no node.
  test::writeFile(profileFile(), "[SourceFoldersFiles]\r\n" + h + "/two=2\r\n" + h + "/three=3\r\n" + h +
                                     "/four=4\r\n" + h + "/zero=0\r\n" + h + "/one=1\r\n" + h + "/seven=7\r\n" + h +
                                     "/gone/away=2\r\n" + h + "=2\r\n");
  Load_fldrView_Settings();
  EXPECT_EQ(tree().tickedPaths(), (std::vector<std::string>{h, h + "/four", h + "/three", h + "/two"}));
  // A stored path the tree cannot reach ticks nothing (not its parent) and keeps its key.
  clsINI ini;
  EXPECT_EQ(ini.GetKeyValue("SourceFoldersFiles", h + "/gone/away", "", profileFile()), "2");
}

TEST_F(FolderSelectionTest, AnEmptyValueStopsTheRestoreAtItsKey) {
  for (const char* f : {"before", "after"}) fs::create_directories(home / f);
  const std::string h = home.path().string();
  // The empty value sits between two valid keys, so "after" shows whether the reading goes on past
  // it.
  test::writeFile(profileFile(), "[SourceFoldersFiles]\r\n" + h + "/before=2\r\n" + h + "/broken=\r\n" + h +
                                     "/after=2\r\n");
  Load_fldrView_Settings();
  EXPECT_EQ(tree().tickedPaths(), std::vector<std::string>{h + "/before"});
  // The stop is reported once, under this procedure's name.
  EXPECT_EQ(reportsOf("Load_fldrView_Settings of Formular fMainForm"), 1);
}

TEST_F(FolderSelectionTest, AProfileWithoutTheSectionRestoresNoTick) {
  fs::create_directories(home / "Data");
  // This tick is not stored, and the restore must clear it because the profile has no
  // SourceFoldersFiles section.
  tick({"Data"});
  test::writeFile(profileFile(), "[Settings]\r\nchkEncrypt=0\r\n");
  Load_fldrView_Settings();
  EXPECT_TRUE(tree().tickedPaths().empty());
}

TEST_F(FolderSelectionTest, ShortcutsBelowTheCurrentNodeAreRemoved) {
  fs::create_directories(home / "Data");
  // Two links to the same folder; Delete_ShortCuts takes both out of the tree and leaves the real
  // folder.
  fs::create_symlink(home / "Data", home / "link-one");
  fs::create_symlink(home / "Data", home / "link-two");
  ASSERT_NE(node(""), nullptr);  // home is current
  Delete_ShortCuts();
  std::vector<std::string> names;
  for (FolderNode* n = node("")->FirstChild(); n; n = n->NextSibling()) names.push_back(n->DisplayName());
  EXPECT_EQ(names, std::vector<std::string>{"Data"});
  // Removing the shortcuts also hides the current node's check box.
  EXPECT_FALSE(node("")->CheckBoxVisible());
  EXPECT_TRUE(logLines().empty());
}

TEST_F(FolderSelectionTest, RestoringMarksLeavesTheBoxOfTheFolderThePersonSelected) {
  fs::create_directories(home / "Data/sub");
  ASSERT_NE(node("Data"), nullptr);
  Load_fldrView_Settings();
  // Data was selected last through node(), so the restore keeps its box visible while the top
  // node's box stays hidden.
  EXPECT_TRUE(node("Data")->CheckBoxVisible());
  EXPECT_FALSE(tree().Root().CheckBoxVisible());
}

}  // namespace
}  // namespace strovia::engine

namespace strovia::engine {
namespace {

TEST_F(FolderSelectionTest, IncludeHiddenFilesAndFoldersShowsThemInTheTree) {
  fs::create_directories(home / ".config/app");
  // With hidden folders off, .config is not shown; it is home's only entry, so home has no child.
  form->chkHiddenFolders.setValue(0);
  EXPECT_EQ(node("")->FirstChild(), nullptr);
  form->chkHiddenFolders.setValue(1);
  ASSERT_NE(node("")->FirstChild(), nullptr);
  EXPECT_EQ(node("")->FirstChild()->DisplayName(), ".config");
}

}  // namespace
}  // namespace strovia::engine

// The restore window itself: its archive list, the stored search values, the grid's click and
// double click, resizing, and the way the main window opens it.

#include "restore_fixture.h"

#include "common/ini_file.h"
#include "platform/window_views.h"
#include "ui/restore_window.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace strovia;
using namespace strovia::controls;
using strovia::test::RestoreWindowTest;
using strovia::test::readFile;
using strovia::test::writeFile;
namespace fs = std::filesystem;

// Collects the texts of the archive list from entry 0 down, so a test can compare the whole list
// at once.
std::vector<std::string> listEntries(const forms::frmRestore& w) {
  std::vector<std::string> entries;
  for (int i = 0; i < w.List3.ListCount(); ++i) entries.push_back(w.List3.List(i));
  return entries;
}

TEST_F(RestoreWindowTest, ListsTheFoldersArchivesWhateverTheirLetterCase) {
  writeFile(archives / "A.ZIP", "x");
  writeFile(archives / "b.Cry", "x");
  writeFile(archives / "c.zip.bak", "x");
  writeFile(archives / ".hidden.zip", "x");
  writeFile(archives / "notes.txt", "x");
  fs::create_directory(archives / "folder.zip");
  // A link named like an archive whose target does not exist.
  fs::create_symlink(archives / "missing", archives / "dangling.zip");

  forms::frmRestore& w = openWindow();
  EXPECT_EQ(w.txtPathSearch.Text(), archives.string());
  // Entry 0 is always "text 243". Only the regular files ending in .zip or .cry, in any letter
  // case, follow it. The backup copy, the hidden file, the text file, the folder and the dangling
  // link are all left out.
  EXPECT_EQ(listEntries(w), (std::vector<std::string>{"text 243", "A.ZIP", "b.Cry"}));
  EXPECT_EQ(w.List3.ListIndex(), 0);
  EXPECT_TRUE(w.List3.Selected(0));
  EXPECT_FALSE(w.List3.Selected(1));
}

TEST_F(RestoreWindowTest, TypingAFolderCreatesNothing) {
  forms::frmRestore& w = openWindow();
  const std::string typed = (root / "ab").string();
  std::string text;
  // Each keystroke is set on its own, so every prefix of the path is seen by the window's change
  // handling, as if the user typed it.
  for (const char c : typed) {
    text += c;
    w.txtPathSearch.setText(text);
  }
  EXPECT_FALSE(fs::exists(root / "a"));
  EXPECT_FALSE(fs::exists(root / "ab"));
  EXPECT_EQ(listEntries(w), (std::vector<std::string>{"text 243"}));  // a missing folder: entry 0 alone

  // Blank text clears the list entirely, so not even entry 0 is left, which differs from a missing
  // folder. It also logs nothing.
  w.txtPathSearch.setText("   ");
  EXPECT_EQ(w.List3.ListCount(), 0);
  EXPECT_TRUE(logLines().empty()) << (logLines().empty() ? "" : logLines().back());
}

TEST_F(RestoreWindowTest, SearchValuesAreStoredOnClosingAndShownAtTheNextOpening) {
  {
    forms::frmRestore& w = openWindow();
    EXPECT_EQ(w.txtFileSearch.Text(), "*.*");
    EXPECT_EQ(w.chkCaseSensitive.Value(), 0);
    EXPECT_TRUE(w.txtEncryptPassword.masked());
    EXPECT_EQ(w.txtEncryptPassword.Text(), kPassword);
    w.txtFileSearch.setText("*.doc");
    w.chkCaseSensitive.setValue(1);
    // Leaving the search through the toolbar unloads the window, and unloading writes the search
    // values to the settings file.
    w.tbTools.raiseButtonClick(w.tbTools.Buttons("exitsearch").Index());
    EXPECT_FALSE(w.isLoaded());
  }
  clsINI ini;
  ini.INIFile(settingsFile().string());
  EXPECT_EQ(ini.GetKeyValue("Settings", "txtFileSearch"), "*.doc");
  EXPECT_EQ(ini.GetKeyValue("Settings", "chkCaseSensitive"), "1");
  // The profiles folder that holds the settings is left with owner-only permissions.
  EXPECT_EQ(fs::status(profilesFolder()).permissions() & fs::perms::all, fs::perms::owner_all);

  forms::frmRestore& again = openWindow();
  EXPECT_EQ(again.txtFileSearch.Text(), "*.doc");
  EXPECT_EQ(again.chkCaseSensitive.Value(), 1);
  // A fresh window has Restore and Cancel off until a search fills the grid; only Search is on.
  EXPECT_EQ(again.tbTools.Buttons(forms::kRestoreButton).Enabled(), false);
  EXPECT_EQ(again.tbTools.Buttons(forms::kCancelButton).Enabled(), false);
  EXPECT_EQ(again.tbTools.Buttons(forms::kSearchButton).Enabled(), true);
}

TEST_F(RestoreWindowTest, RestoreToOffersTheRootFirst) {
  forms::frmRestore& w = openWindow();
  ASSERT_GE(w.Drive1.ListCount(), 1);
  EXPECT_EQ(w.Drive1.List(0), "/");
  EXPECT_EQ(w.Drive1.Text(), "/");
}

TEST_F(RestoreWindowTest, TheGridClickTakesWholeRowsAndTheDoubleClickSortsOnTheClickedColumn) {
  const fs::path big = source("big.bin", std::string(1000, 'x'));
  const fs::path small = source("small.bin", std::string(900, 'y'));
  const fs::path tiny = source("tiny.bin", std::string(25, 'z'));
  archive("a.zip", {big, small, tiny});
  forms::frmRestore& w = openWindowWithRoot();
  search(w, "*");
  ASSERT_EQ(w.FG3.Rows(), 4);

  // A click on the size column's header (the view selects that column of every row).
  w.FG3.raiseUserSelection(1, 3, 3, 3);
  w.FG3.raiseClick();
  EXPECT_EQ(w.SortColumn, 3);
  EXPECT_EQ(w.FG3.Col(), 1);
  EXPECT_EQ(w.FG3.ColSel(), 6);
  EXPECT_EQ(w.FG3.RowSel(), 3);
  EXPECT_TRUE(w.tbTools.Buttons(forms::kRestoreButton).Enabled());

  // The double click sorts ascending on the recorded column and marks its header with " ^". It
  // also turns Restore off until the next click.
  w.FG3.raiseDblClick();
  EXPECT_FALSE(w.tbTools.Buttons(forms::kRestoreButton).Enabled());
  EXPECT_EQ(w.FG3.TextMatrix(0, 3), "File Size ^");
  EXPECT_EQ(column(w, 3), (std::vector<std::string>{"25", "900", "1000"}));

  // After the sort a row still restores its own file.
  selectRows(w, 1, 1);
  ui.answerNextBox(platform::vbYes);
  w.cmdRestore_Click();
  EXPECT_EQ(readFile(restored(memberOf(tiny))), std::string(25, 'z'));
  EXPECT_FALSE(fs::exists(restored(memberOf(big))));
}

TEST_F(RestoreWindowTest, ResizingFollowsTheWindowAndLogsImpossibleSizesWithoutABox) {
  forms::frmRestore& w = openWindow();
  w.setGeometry(0, 0, 12000, 9000);
  // The grid keeps 650 of the width and 4500 of the height for the rest of the window: 12000 by
  // 9000 gives 11350 by 4500.
  EXPECT_EQ(w.FG3.Width(), 12000 - 650);
  EXPECT_EQ(w.FG3.Height(), 9000 - 4500);
  EXPECT_EQ(w.ProgressBar3.Width(), 12000 - 650);
  // 500 - 650 = -150 and 4000 - 4500 = -500. The grid keeps its last sizes, and the error goes
  // only to the log.
  w.setGeometry(0, 0, 500, 4000);  // both sizes would be negative
  EXPECT_EQ(w.FG3.Width(), 12000 - 650);
  EXPECT_EQ(w.FG3.Height(), 9000 - 4500);
  EXPECT_GE(reportsOf("Form_Resize of Formular frmRestore"), 1);
  for (const auto& line : logLines()) EXPECT_NE(line.find("Invalid property value"), std::string::npos) << line;
  EXPECT_TRUE(ui.boxes().empty());
}

TEST_F(RestoreWindowTest, TheMainWindowsRestoreButtonOpensAndUnloadsTheWindow) {
  ui::plugRestoreWindow(*form);
  int views = 0;
  // Each window view is made before the window loads; the counter shows that exactly one restore
  // window is created.
  platform::setWindowViewFactory([&](Window& window) {
    ++views;
    EXPECT_NE(dynamic_cast<forms::frmRestore*>(&window), nullptr);
    EXPECT_FALSE(window.isLoaded());  // the view comes before the loading
  });
  form->Load();
  form->tbTools.raiseButtonClick(form->tbTools.Buttons("Restore").Index());
  // Clears the factory so that later tests build their windows without this check.
  platform::setWindowViewFactory(nullptr);
  EXPECT_EQ(views, 1);
  // Unloaded: the search values were written.
  clsINI ini;
  ini.INIFile(settingsFile().string());
  EXPECT_EQ(ini.GetKeyValue("Settings", "txtFileSearch"), "*.*");
  EXPECT_TRUE(form->Visible());
}

}  // namespace

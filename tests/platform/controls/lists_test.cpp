/*
 * Tests combo boxes, list boxes and check lists through one window whose handlers log each call.
 * Choosing an entry calls Click once, and choosing it again calls nothing. Typed text calls Change
 * and chooses an entry only on an exact match, while a drop-down list accepts only listed texts.
 * The current entry follows insertions and removals, and check marks call ItemCheck once per
 * changed mark. Bad positions raise error numbers 380, 381, 383 or 5.
 */
#include "platform/controls/controls.h"
#include "support/error_number.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace strovia::controls;

using strovia::test::errorNumberOf;

class ListsWindow : public Window {
 public:
  ListsWindow() : Window("frmLists") {
    cmbProfiles.Click = [this] { log.push_back("cmbProfiles_Click " + cmbProfiles.Text()); };
    cmbProfiles.Change = [this] { log.push_back("cmbProfiles_Change " + cmbProfiles.Text()); };
    cmbBackupTypes.Click = [this] { log.push_back("cmbBackupTypes_Click " + std::to_string(cmbBackupTypes.ListIndex())); };
    // ItemCheck receives the position of the changed mark and reads the mark's new state. With
    // refuseChecks set, clearing the mark from inside the handler calls it once more with the mark
    // off.
    lstUserDefinedSpecialFiles.ItemCheck = [this](int index) {
      log.push_back("ItemCheck " + std::to_string(index) + " " +
                    (lstUserDefinedSpecialFiles.Selected(index) ? "on" : "off"));
      // Refused on this system: the mark is taken off again.
      if (refuseChecks && lstUserDefinedSpecialFiles.Selected(index)) lstUserDefinedSpecialFiles.setSelected(index, false);
    };
    List3.Click = [this] { log.push_back("List3_Click"); };
  }

  std::vector<std::string> log;
  // False by default, so only the refusal test turns it on.
  bool refuseChecks = false;
  ComboBox cmbProfiles{*this, "cmbProfiles"};
  // cmbBackupTypes is a drop-down list, so its text can only be one of its entries.
  ComboBox cmbBackupTypes{*this, "cmbBackupTypes", ComboStyle::DropDownList};
  ListBox List1{*this, "List1"};
  // List3 allows several selected entries at once; List1 uses the default style.
  ListBox List3{*this, "List3", ListStyle::MultiSelect};
  CheckList lstUserDefinedSpecialFiles{*this, "lstUserDefinedSpecialFiles"};
};

TEST(ComboBox, StartsWithNoEntryChosenAndMinusOneChangesNothing) {
  ListsWindow w;
  EXPECT_EQ(w.cmbBackupTypes.ListIndex(), -1);
  w.cmbBackupTypes.AddItem("Incremental");
  w.cmbBackupTypes.AddItem("Normal");
  EXPECT_EQ(w.cmbBackupTypes.ListIndex(), -1);
  EXPECT_EQ(w.cmbBackupTypes.Text(), "");
  // Setting -1 when nothing is chosen is no change, so no Click is logged.
  w.cmbBackupTypes.setListIndex(-1);
  EXPECT_TRUE(w.log.empty());
}

TEST(ComboBox, ChoosingAnEntryClicksOnceAndShowsItsText) {
  ListsWindow w;
  for (const char* name : {"Standard", "Photos", "Work"}) w.cmbProfiles.AddItem(name);
  w.cmbProfiles.setListIndex(1);
  // The second setListIndex(1) finds entry 1 already chosen and logs nothing.
  w.cmbProfiles.setListIndex(1);
  EXPECT_EQ(w.cmbProfiles.Text(), "Photos");
  EXPECT_EQ(w.log, std::vector<std::string>{"cmbProfiles_Click Photos"});
}

TEST(ComboBox, TypedTextRunsChangeAndMatchesAnEntryWithoutAClick) {
  ListsWindow w;
  for (const char* name : {"Standard", "Photos"}) w.cmbProfiles.AddItem(name);
  w.cmbProfiles.setText("Photos");
  EXPECT_EQ(w.cmbProfiles.ListIndex(), 1);
  // Change is logged for every text set. ListIndex follows only an exact, case-sensitive match,
  // and no Click is logged.
  w.cmbProfiles.setText("Photo");
  EXPECT_EQ(w.cmbProfiles.ListIndex(), -1) << "a text that is not listed leaves no entry chosen";
  w.cmbProfiles.setText("photos");
  EXPECT_EQ(w.cmbProfiles.ListIndex(), -1) << "entries match exactly";
  EXPECT_EQ(w.log, (std::vector<std::string>{"cmbProfiles_Change Photos", "cmbProfiles_Change Photo",
                                             "cmbProfiles_Change photos"}));
}

TEST(ComboBox, DropDownListTextIsItsEntry) {
  ListsWindow w;
  w.cmbBackupTypes.AddItem("Incremental");
  w.cmbBackupTypes.AddItem("Normal");
  w.cmbBackupTypes.setText("Normal");
  EXPECT_EQ(w.cmbBackupTypes.ListIndex(), 1);
  // A text not in the list raises 383 and keeps entry 1 chosen.
  EXPECT_EQ(errorNumberOf([&] { w.cmbBackupTypes.setText("Daily"); }), 383);
  EXPECT_EQ(w.cmbBackupTypes.ListIndex(), 1);
}

TEST(ComboBox, ClearEmptiesEntriesTextAndChoice) {
  ListsWindow w;
  w.cmbProfiles.AddItem("Standard");
  w.cmbProfiles.setListIndex(0);
  w.log.clear();
  // Clear runs no handler even though the text and the choice go away.
  w.cmbProfiles.Clear();
  EXPECT_EQ(w.cmbProfiles.ListCount(), 0);
  EXPECT_EQ(w.cmbProfiles.ListIndex(), -1);
  EXPECT_EQ(w.cmbProfiles.Text(), "");
  EXPECT_TRUE(w.log.empty());
}

TEST(ListControl, BadPositionsRaiseTheControlErrorNumbers) {
  ListsWindow w;
  w.List1.AddItem("a");
  // Index 1 is past the single entry and -2 is below -1, giving 380. Reading entry 1 or the
  // selection of -1 gives 381. Inserting at 3 or removing 1 gives 5.
  EXPECT_EQ(errorNumberOf([&] { w.List1.setListIndex(1); }), 380);
  EXPECT_EQ(errorNumberOf([&] { w.List1.setListIndex(-2); }), 380);
  EXPECT_EQ(errorNumberOf([&] { (void)w.List1.List(1); }), 381);
  EXPECT_EQ(errorNumberOf([&] { (void)w.List1.Selected(-1); }), 381);
  EXPECT_EQ(errorNumberOf([&] { w.List1.AddItem("x", 3); }), 5);
  EXPECT_EQ(errorNumberOf([&] { w.List1.RemoveItem(1); }), 5);
}

TEST(ListControl, CurrentEntryFollowsInsertionsAndRemovals) {
  ListsWindow w;
  for (const char* item : {"a", "b", "c"}) w.List1.AddItem(item);
  w.List1.setListIndex(1);
  // Inserting at 0 moves the current entry b from 1 to 2, and appending leaves it there. Removing
  // entry 0 brings it back to 1. Removing the current entry leaves none chosen, with 3 of the 5
  // entries left.
  w.List1.AddItem("first", 0);
  EXPECT_EQ(w.List1.ListIndex(), 2);
  EXPECT_EQ(w.List1.List(w.List1.ListIndex()), "b");
  w.List1.AddItem("last");
  EXPECT_EQ(w.List1.ListIndex(), 2);
  w.List1.RemoveItem(0);
  EXPECT_EQ(w.List1.List(w.List1.ListIndex()), "b");
  w.List1.RemoveItem(w.List1.ListIndex());
  EXPECT_EQ(w.List1.ListIndex(), -1);
  EXPECT_EQ(w.List1.ListCount(), 3);
}

TEST(CheckList, ItemCheckRunsWithThePositionForEveryChangedMark) {
  ListsWindow w;
  for (const char* item : {"a.doc", "b.doc", "c.doc"}) w.lstUserDefinedSpecialFiles.AddItem(item);
  // Marking 2 twice logs one ItemCheck, and clearing 0, which is already clear, logs none.
  w.lstUserDefinedSpecialFiles.setSelected(2, true);
  w.lstUserDefinedSpecialFiles.setSelected(2, true);
  w.lstUserDefinedSpecialFiles.setSelected(0, false);
  EXPECT_EQ(w.log, std::vector<std::string>{"ItemCheck 2 on"});
  EXPECT_TRUE(w.lstUserDefinedSpecialFiles.Selected(2));
  EXPECT_EQ(w.lstUserDefinedSpecialFiles.SelCount(), 1);
  EXPECT_EQ(w.lstUserDefinedSpecialFiles.ListIndex(), -1) << "a check mark is not the current entry";
}

TEST(CheckList, HandlerTakingTheMarkOffRunsOnceMoreAndTheMarkStaysOff) {
  ListsWindow w;
  w.refuseChecks = true;
  w.lstUserDefinedSpecialFiles.AddItem("a.doc");
  // b.doc is inserted before a.doc, so position 1 holds a.doc, the entry marked below.
  w.lstUserDefinedSpecialFiles.AddItem("b.doc", 0);
  w.lstUserDefinedSpecialFiles.setSelected(1, true);
  EXPECT_EQ(w.log, (std::vector<std::string>{"ItemCheck 1 on", "ItemCheck 1 off"}));
  EXPECT_FALSE(w.lstUserDefinedSpecialFiles.Selected(1));
}

TEST(ListBox, StandardListSelectionIsTheCurrentEntry) {
  ListsWindow w;
  w.List1.AddItem("a");
  w.List1.AddItem("b");
  // In a single-select list, marking an entry makes it the current one, and clearing it leaves -1.
  w.List1.setSelected(1, true);
  EXPECT_EQ(w.List1.ListIndex(), 1);
  EXPECT_TRUE(w.List1.Selected(1));
  EXPECT_FALSE(w.List1.Selected(0));
  w.List1.setSelected(1, false);
  EXPECT_EQ(w.List1.ListIndex(), -1);
}

TEST(ListBox, UserSelectionOfSeveralEntriesClicksOnce) {
  ListsWindow w;
  for (const char* item : {"all", "a.zip", "b.cry"}) w.List3.AddItem(item);
  // Entries 0 and 2 are selected with 2 as the current entry, and one Click covers the whole
  // selection.
  w.List3.raiseUserSelection({0, 2}, 2);
  EXPECT_EQ(w.log, std::vector<std::string>{"List3_Click"});
  EXPECT_TRUE(w.List3.Selected(0));
  EXPECT_FALSE(w.List3.Selected(1));
  EXPECT_TRUE(w.List3.Selected(2));
  EXPECT_EQ(w.List3.SelCount(), 2);
  w.List3.raiseUserSelection({0, 2}, 2);
  EXPECT_EQ(w.log.size(), 1u) << "the same selection again is no change";
}

}  // namespace

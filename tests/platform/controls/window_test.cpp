/*
 * Tests the form-style control layer. It covers a window's registry of named controls and array
 * elements, control arrays with sparse indexes and one shared handler, and the order of load, show
 * and unload events. It also covers geometry in twips, modal showing through an installed loop,
 * and change reports to watchers. The remaining tests check the value and range rules of the tab,
 * toolbar, progress, slider, date and animation controls. Each test builds its window on the stack
 * and checks results through accessors and the numbers of the strovia::Error values thrown.
 */
#include "platform/controls/controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace strovia::controls;

// Members are created in declaration order, but lblDriveInfo's elements are added in the
// constructor body after every member exists, so they come last in the registry. The array's
// DblClick handler is wired after the first three adds and still covers later ones.
class RegistryWindow : public Window {
 public:
  RegistryWindow() : Window("fMainForm") {
    lblDriveInfo.add(0);
    lblDriveInfo.add(11);
    lblDriveInfo.add(1);
    lblDriveInfo.on(&Label::DblClick, [this](int index) { clicked.push_back(index); });
  }
  std::vector<int> clicked;
  CheckBox chkEncrypt{*this, "chkEncrypt"};
  TextBox txtPathBackUp{*this, "txtPathBackUp"};
  ControlArray<Label> lblDriveInfo{*this, "lblDriveInfo"};
  Timer TimerRT{*this, "TimerRT"};
};

// Gathers each registered control's displayName; for an array element this carries its index in
// parentheses.
std::vector<std::string> namesOf(const Window& w) {
  std::vector<std::string> names;
  for (const Control* control : w.Controls()) names.push_back(control->displayName());
  return names;
}

TEST(NameRegistry, ListsControlsInTheirOrderOfCreation) {
  RegistryWindow w;
  EXPECT_EQ(namesOf(w), (std::vector<std::string>{"chkEncrypt", "txtPathBackUp", "TimerRT", "lblDriveInfo(0)",
                                                  "lblDriveInfo(11)", "lblDriveInfo(1)"}));
  // Position 2 is TimerRT, the third control created.
  EXPECT_STREQ(w.Controls()[2]->TypeName(), "Timer");
}

TEST(NameRegistry, FindsByNameIgnoringCaseAndByIndex) {
  RegistryWindow w;
  EXPECT_EQ(w.findControl("chkencrypt"), &w.chkEncrypt);
  EXPECT_EQ(w.findControl("lblDriveInfo", 11), &w.lblDriveInfo(11));
  // Lookup ignores case. An array element matches only with its index, and a plain control only
  // without one.
  EXPECT_EQ(w.findControl("lblDriveInfo"), nullptr) << "an array element needs its index";
  EXPECT_EQ(w.findControl("lblDriveInfo", 5), nullptr);
  EXPECT_EQ(w.findControl("chkEncrypt", 0), nullptr);
}

TEST(NameRegistry, RemovedArrayElementLeavesTheRegistry) {
  RegistryWindow w;
  // Removing index 11 drops that element from the six registered controls, which leaves five.
  w.lblDriveInfo.remove(11);
  EXPECT_EQ(w.findControl("lblDriveInfo", 11), nullptr);
  EXPECT_EQ(w.Controls().size(), 5u);
}

TEST(ControlArray, SparseIndexesAndOneHandlerWithTheIndex) {
  RegistryWindow w;
  EXPECT_EQ(w.lblDriveInfo.Count(), 3);
  EXPECT_EQ(w.lblDriveInfo.LBound(), 0);
  EXPECT_EQ(w.lblDriveInfo.UBound(), 11);
  // indexes() comes back sorted although the elements were added as 0, 11, 1. LBound and UBound
  // are the smallest and largest index, not 0 and Count - 1.
  EXPECT_EQ(w.lblDriveInfo.indexes(), (std::vector<int>{0, 1, 11}));
  EXPECT_TRUE(w.lblDriveInfo(1).isArrayElement());
  EXPECT_EQ(w.lblDriveInfo(1).Index(), 1);

  // The handler receives the element's index, whether the element was added in the constructor or
  // later.
  w.lblDriveInfo(11).raiseDblClick();
  w.lblDriveInfo.add(4).raiseDblClick();  // wired when added later too
  EXPECT_EQ(w.clicked, (std::vector<int>{11, 4}));
}

TEST(ControlArray, MissingElementIsErrorThreeForty) {
  RegistryWindow w;
  try {
    // Index 2 lies between LBound and UBound but was never added, so using it throws number 340.
    w.lblDriveInfo(2).setCaption("x");
    FAIL() << "no error";
  } catch (const strovia::Error& e) {
    EXPECT_EQ(e.number(), 340);
  }
  EXPECT_THROW(w.lblDriveInfo.add(1), strovia::Error) << "an index is taken once";
}

// Records every window event it gets, in order, and answers QueryUnload with cancelQuery so that a
// test can veto closing.
class LifeCycleWindow : public Window {
 public:
  LifeCycleWindow() : Window("frmWizard") {}
  std::vector<std::string> events;
  int cancelQuery = 0;
  int lastUnloadMode = -1;

 protected:
  void Form_Initialize() override { events.push_back("Initialize"); }
  void Form_Load() override { events.push_back("Load"); }
  void Form_QueryUnload(int& cancel, int unloadMode) override {
    events.push_back("QueryUnload");
    lastUnloadMode = unloadMode;
    cancel = cancelQuery;
  }
  void Form_Unload(int&) override { events.push_back("Unload"); }
  void Form_Resize() override { events.push_back("Resize"); }
};

TEST(Window, LoadShowAndUnloadRunTheWindowEvents) {
  LifeCycleWindow w;
  w.Show();
  EXPECT_TRUE(w.Visible());
  w.cancelQuery = 1;
  // With cancel set, a close by the user is refused: userClose returns false, the window stays
  // loaded, and QueryUnload saw vbFormControlMenu.
  EXPECT_FALSE(w.userClose());
  EXPECT_TRUE(w.isLoaded());
  EXPECT_EQ(w.lastUnloadMode, vbFormControlMenu);
  w.cancelQuery = 0;
  // An unload from code asks QueryUnload with vbFormCode; when nothing cancels it, Unload runs and
  // the window is hidden.
  EXPECT_TRUE(w.Unload());
  EXPECT_EQ(w.lastUnloadMode, vbFormCode);
  EXPECT_FALSE(w.Visible());
  w.Load();
  // Initialize appears once although the window was loaded twice. Show and userClose add no
  // Resize.
  EXPECT_EQ(w.events, (std::vector<std::string>{"Initialize", "Load", "QueryUnload", "QueryUnload", "Unload", "Load"}));
}

TEST(Window, GeometryIsInTwipsAndResizingRunsResize) {
  LifeCycleWindow w;
  // Setting the size runs Resize, a move by setLeft does not, and minimising runs it again, which
  // makes two Resize events in all.
  w.setGeometry(1000, 1000, 9730, 7785);
  w.setLeft(1500);  // a move only
  w.setWindowState(vbMinimized);
  EXPECT_EQ(w.events, (std::vector<std::string>{"Resize", "Resize"}));
  EXPECT_EQ(w.Left(), 1500);
  // Width stays in twips, and twipsToPixels turns 9730 into 648.
  EXPECT_EQ(twipsToPixels(w.Width()), 648);
  // 3 is not an accepted window state, so it throws.
  EXPECT_THROW(w.setWindowState(3), strovia::Error);
}

TEST(Window, ModalShowRunsTheInstalledLoopUntilTheWindowCloses) {
  LifeCycleWindow w;
  std::vector<std::string> seen;
  // Show(vbModal) hands the window to the installed loop, which records how it was shown and
  // unloads it. Show then returns with the window unloaded.
  ScopedModalLoop loop([&](Window& shown) {
    seen.push_back(shown.Name() + (shown.isShownModal() ? " modal" : " modeless"));
    shown.Unload();
  });
  w.Show(vbModal);
  EXPECT_EQ(seen, std::vector<std::string>{"frmWizard modal"});
  EXPECT_FALSE(w.isLoaded());
}

TEST(Window, ModalShowWithoutADisplayReturnsAtOnce) {
  LifeCycleWindow w;
  // With no loop installed, the modal show returns at once, and the window is visible but not
  // marked modal.
  w.Show(vbModal);
  EXPECT_TRUE(w.Visible());
  EXPECT_FALSE(w.isShownModal());
}

TEST(Window, ViewsHearOfChangesButNotOfTheSameValue) {
  RegistryWindow w;
  std::vector<Prop> heard;
  // A watcher hears only real changes. The second setValue(1) and setVisible(true) on a visible
  // box report nothing, and once the subscription is reset nothing more is heard.
  auto subscription = w.chkEncrypt.watch([&](const Change& change) { heard.push_back(change.prop); });
  w.chkEncrypt.setValue(1);
  w.chkEncrypt.setValue(1);
  w.chkEncrypt.setEnabled(false);
  w.chkEncrypt.setToolTipText("tip");
  w.chkEncrypt.setVisible(true);
  EXPECT_EQ(heard, (std::vector<Prop>{Prop::Value, Prop::Enabled, Prop::ToolTipText}));
  subscription.reset();
  w.chkEncrypt.setValue(0);
  EXPECT_EQ(heard.size(), 3u);
}

TEST(TabControl, ChangingTheTabClicksWithThePreviousTab) {
  RegistryWindow owner;
  // Six tabs, numbered 0 to 5, so 6 is out of range for every tab accessor.
  TabControl SSTab1{owner, "SSTab1", 6};
  std::vector<int> previous;
  // Click receives the tab that was current before the change, and setting the current tab again
  // raises nothing. Going 0 to 3 reports 0, 3 to 3 reports nothing, and 3 to 0 reports 3.
  SSTab1.Click = [&](int previousTab) { previous.push_back(previousTab); };
  SSTab1.setTab(3);
  SSTab1.setTab(3);
  SSTab1.setTab(0);
  EXPECT_EQ(previous, (std::vector<int>{0, 3}));
  SSTab1.setTabVisible(4, false);
  SSTab1.setTabCaption(4, " ZIP Options");
  EXPECT_FALSE(SSTab1.TabVisible(4));
  EXPECT_TRUE(SSTab1.TabEnabled(4));
  EXPECT_EQ(SSTab1.TabCaption(4), " ZIP Options");
  EXPECT_THROW(SSTab1.setTab(6), strovia::Error);
  EXPECT_THROW((void)SSTab1.TabVisible(6), strovia::Error);
}

TEST(Toolbar, ButtonsByKeyOrPositionAndClicksOnlyFromTheUser) {
  RegistryWindow owner;
  Toolbar tbTools{owner, "tbTools"};
  // Buttons count from 1, and the separator takes a position, so Start is 3 and Help is 4. Keys
  // match ignoring case and can be taken only once.
  tbTools.addButton("Exit", "Exit", "Program Exit");
  tbTools.addSeparator();
  tbTools.addButton("Start", "Start", "Start backup");
  ToolbarButton& help = tbTools.addButton("Help", "Help", "Get Help", ButtonStyle::DropDown);
  help.addButtonMenu("Product", "Product description");
  help.addButtonMenu("", "-");
  help.addButtonMenu("About", "About");

  std::vector<std::string> clicks;
  tbTools.ButtonClick = [&](ToolbarButton& button) { clicks.push_back(button.Key()); };
  tbTools.ButtonMenuClick = [&](ToolbarButton& button, const ButtonMenu& menu) {
    clicks.push_back(button.Key() + "/" + menu.Key);
  };

  EXPECT_EQ(&tbTools.Buttons("start"), &tbTools.Buttons(3));
  tbTools.Buttons("Start").setEnabled(false);
  EXPECT_FALSE(tbTools.Buttons(3).Enabled());
  // Changing a button from code raises no ButtonClick.
  EXPECT_TRUE(clicks.empty());

  tbTools.raiseButtonClick(1);
  // The menu key matches ignoring case, so about finds About.
  tbTools.raiseButtonMenuClick(4, "about");
  EXPECT_EQ(clicks, (std::vector<std::string>{"Exit", "Help/About"}));

  EXPECT_THROW(tbTools.Buttons("Update"), strovia::Error);
  EXPECT_THROW(tbTools.Buttons(5), strovia::Error);
  EXPECT_THROW(tbTools.addButton("EXIT", "again"), strovia::Error);
}

TEST(RangeControls, ValuesOutsideTheirRangeAreErrorThreeEighty) {
  RegistryWindow owner;
  ProgressBar ProgressBar1{owner, "ProgressBar1"};
  Slider Slider1{owner, "Slider1"};
  int changes = 0;
  Slider1.Change = [&] { ++changes; };

  // A value above the maximum throws, and lowering the maximum below the current value pulls the
  // value down to it.
  ProgressBar1.setValue(42.5f);
  EXPECT_FLOAT_EQ(ProgressBar1.Value(), 42.5f);
  EXPECT_THROW(ProgressBar1.setValue(100.5f), strovia::Error);
  ProgressBar1.setMax(40);
  EXPECT_FLOAT_EQ(ProgressBar1.Value(), 40.0f) << "a lower maximum pulls the value down";

  // The second setValue(9) is no change. Change therefore runs once for 9 and once more when
  // setRange pulls 9 down to 5, which makes two. 11 is refused.
  Slider1.setValue(9);
  Slider1.setValue(9);
  EXPECT_THROW(Slider1.setValue(11), strovia::Error);
  Slider1.setRange(0, 5);
  EXPECT_EQ(Slider1.Value(), 5);
  EXPECT_EQ(changes, 2);
}

TEST(DatePicker, ChangeRunsForANewDateAndInvalidDatesAreRefused) {
  using namespace std::chrono;
  RegistryWindow owner;
  DatePicker DTPicker1{owner, "DTPicker1"};
  int changes = 0;
  DTPicker1.Change = [&] { ++changes; };
  // Setting the same date twice is one change. A 29 February that does not exist is refused, and
  // the previous value stays.
  DTPicker1.setValue(year{2024} / February / day{29});
  DTPicker1.setValue(year{2024} / February / day{29});
  EXPECT_EQ(changes, 1);
  EXPECT_THROW(DTPicker1.setValue(year{2023} / February / day{29}), strovia::Error);
  EXPECT_EQ(DTPicker1.Value(), year{2024} / February / day{29});
}

TEST(Animation, KeepsTheFileNameAndItsPlayingState) {
  RegistryWindow owner;
  Animation Animation1{owner, "Animation1"};
  Animation1.Open("/opt/strovia/Common/avi/update_app.AVI");
  Animation1.Play();
  EXPECT_TRUE(Animation1.isPlaying());
  EXPECT_EQ(Animation1.FileName(), "/opt/strovia/Common/avi/update_app.AVI");
  // Stopping keeps the file open; only Close ends that.
  Animation1.Stop();
  EXPECT_FALSE(Animation1.isPlaying());
  EXPECT_TRUE(Animation1.isOpen());
  Animation1.Close();
  EXPECT_FALSE(Animation1.isOpen());
}

}  // namespace

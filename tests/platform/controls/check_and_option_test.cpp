/*
 * Tests the event rules of check boxes, text boxes and option buttons through one window whose
 * handlers log each call. A handler runs once per real change of value, and nested handlers run in
 * the order their changes happen. A handler that resets its own control runs again for the reset.
 * Option buttons are grouped either as indexed arrays or through a shared OptionGroup, and
 * choosing one unchooses only the rest of its own group. Values outside the allowed range raise
 * error 380 and leave the control as it was.
 */
#include "platform/controls/controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace strovia::controls;

// A window with the kinds of handler chains the program's windows use: a check box whose handler
// sets other controls, a handler that refuses its own change, and option groups with sparse indexes.
class OptionsWindow : public Window {
 public:
  // Indexes 0 to 2 and 3 to 5 make two arrays, the second not starting at 0. Each array's handler
  // receives the index of the clicked button.
  OptionsWindow() : Window("frmOptions") {
    for (int i = 0; i <= 2; ++i) optWaitBefore.add(i);
    for (int i = 3; i <= 5; ++i) optWaitAfter.add(i);
    optWaitBefore.on(&OptionButton::Click, [this](int index) { log.push_back("optWaitBefore_Click " + std::to_string(index)); });
    optWaitAfter.on(&OptionButton::Click, [this](int index) { log.push_back("optWaitAfter_Click " + std::to_string(index)); });
    optRegistryTXT.Click = [this] { log.push_back("optRegistryTXT_Click"); };
    optRegistryREG.Click = [this] { log.push_back("optRegistryREG_Click"); };

    // Ticking chkRunBefore enables the text box and copies its value into chkWriteLog, whose own
    // handler then sets the text. One set therefore runs three handlers in that order.
    chkRunBefore.Click = [this] {
      log.push_back("chkRunBefore_Click " + std::to_string(chkRunBefore.Value()));
      txtPathBefore.setEnabled(chkRunBefore.ticked());
      chkWriteLog.setValue(chkRunBefore.Value());
    };
    chkWriteLog.Click = [this] {
      log.push_back("chkWriteLog_Click " + std::to_string(chkWriteLog.Value()));
      txtPathBefore.setText(chkWriteLog.ticked() ? "on" : "off");
    };
    txtPathBefore.Change = [this] { log.push_back("txtPathBefore_Change " + txtPathBefore.Text()); };
    // An option that is not offered: the handler takes the tick away again.
    chkInclOutlook.Click = [this] {
      log.push_back("chkInclOutlook_Click " + std::to_string(chkInclOutlook.Value()));
      // The inner setValue(0) calls this handler once more. On that second call the != 0 test does
      // not set again, so the chain ends after two calls.
      if (chkInclOutlook.Value() != 0) chkInclOutlook.setValue(0);
    };
  }

  // Handler calls in the order they ran; tests compare the whole vector.
  std::vector<std::string> log;
  CheckBox chkRunBefore{*this, "chkRunBefore"};
  CheckBox chkWriteLog{*this, "chkWriteLog"};
  CheckBox chkInclOutlook{*this, "chkInclOutlook"};
  TextBox txtPathBefore{*this, "txtPathBefore"};
  OptionButtonArray optWaitBefore{*this, "optWaitBefore"};
  OptionButtonArray optWaitAfter{*this, "optWaitAfter"};
  // registryFormat is declared before the two buttons that take it, and members are built in
  // declaration order, so the group exists when the buttons are constructed.
  OptionGroup registryFormat;
  OptionButton optRegistryTXT{*this, "optRegistryTXT", registryFormat};
  OptionButton optRegistryREG{*this, "optRegistryREG", registryFormat};
};

// Each case lists the values set in turn, the expected number of Click calls and the final value.
// For example, {2, 2, 1} gives 2 clicks: 0 to 2 and 2 to 1, while the repeated 2 runs nothing.
TEST(CheckBox, HandlerRunsOncePerRealChangeAndNeverForTheSameValue) {
  struct Case {
    std::vector<int> sets;
    int clicks;
    int finalValue;
  };
  const Case cases[] = {
      {{0}, 0, 0},           {{1}, 1, 1},       {{1, 1}, 1, 1},   {{1, 0}, 2, 0},
      {{2}, 1, 2},           {{2, 2, 1}, 2, 1}, {{1, 1, 0, 0}, 2, 0},
  };
  for (const Case& c : cases) {
    OptionsWindow w;
    int clicks = 0;
    // Replacing the handler drops the window's logging one, so only the clicks are counted.
    w.chkWriteLog.Click = [&] { ++clicks; };
    for (int value : c.sets) w.chkWriteLog.setValue(value);
    EXPECT_EQ(clicks, c.clicks) << "after " << c.sets.size() << " sets ending in " << c.sets.back();
    EXPECT_EQ(w.chkWriteLog.Value(), c.finalValue);
  }
}

TEST(CheckBox, GreyedValueTwoIsNotTicked) {
  OptionsWindow w;
  w.chkWriteLog.setValue(vbGrayed);
  EXPECT_EQ(w.chkWriteLog.Value(), 2);
  EXPECT_FALSE(w.chkWriteLog.ticked());
  w.chkWriteLog.setValue(vbChecked);
  EXPECT_TRUE(w.chkWriteLog.ticked());
}

// -1, 3 and 255 each throw error 380, and the value 1 set before stays after every attempt.
TEST(CheckBox, ValueOutsideZeroToTwoIsErrorThreeEightyAndKeepsTheValue) {
  OptionsWindow w;
  w.chkWriteLog.setValue(1);
  for (int bad : {-1, 3, 255}) {
    try {
      w.chkWriteLog.setValue(bad);
      ADD_FAILURE() << "no error for " << bad;
    } catch (const strovia::Error& e) {
      EXPECT_EQ(e.number(), 380);
    }
    EXPECT_EQ(w.chkWriteLog.Value(), 1);
  }
}

// A user toggle takes greyed (2) to ticked, and a second toggle takes ticked to unticked.
TEST(CheckBox, UserClickTurnsGreyedIntoTicked) {
  OptionsWindow w;
  w.chkWriteLog.setValue(vbGrayed);
  w.chkWriteLog.raiseUserToggle();
  EXPECT_EQ(w.chkWriteLog.Value(), vbChecked);
  w.chkWriteLog.raiseUserToggle();
  EXPECT_EQ(w.chkWriteLog.Value(), vbUnchecked);
}

TEST(Handlers, NestedHandlersRunInOrderEachOnce) {
  OptionsWindow w;
  w.chkRunBefore.setValue(1);
  const std::vector<std::string> expected = {"chkRunBefore_Click 1", "chkWriteLog_Click 1", "txtPathBefore_Change on"};
  EXPECT_EQ(w.log, expected);
  EXPECT_TRUE(w.txtPathBefore.Enabled());

  w.log.clear();
  w.chkRunBefore.setValue(0);
  const std::vector<std::string> back = {"chkRunBefore_Click 0", "chkWriteLog_Click 0", "txtPathBefore_Change off"};
  EXPECT_EQ(w.log, back);
  EXPECT_FALSE(w.txtPathBefore.Enabled());
}

TEST(Handlers, HandlerThatRefusesItsChangeRunsAgainForTheRevertAndSettles) {
  OptionsWindow w;
  w.chkInclOutlook.setValue(1);
  const std::vector<std::string> expected = {"chkInclOutlook_Click 1", "chkInclOutlook_Click 0"};
  EXPECT_EQ(w.log, expected);
  EXPECT_EQ(w.chkInclOutlook.Value(), 0);
}

// After 3 and then 5 are chosen, choosing 4 leaves only 4 chosen and logs a click for 4 alone.
TEST(OptionButtons, ChoosingFourInGroupThreeToFiveUnchoosesTheOthersAndClicksOnce) {
  OptionsWindow w;
  w.optWaitAfter(3).setValue(true);
  w.optWaitAfter(5).setValue(true);
  w.log.clear();

  w.optWaitAfter(4).setValue(true);
  EXPECT_FALSE(w.optWaitAfter(3).Value());
  EXPECT_TRUE(w.optWaitAfter(4).Value());
  EXPECT_FALSE(w.optWaitAfter(5).Value());
  EXPECT_EQ(w.optWaitAfter.chosenIndex(), 4);
  EXPECT_EQ(w.log, std::vector<std::string>{"optWaitAfter_Click 4"});

  w.log.clear();
  w.optWaitAfter(4).setValue(true);
  EXPECT_TRUE(w.log.empty()) << "choosing the chosen button again runs nothing";
}

TEST(OptionButtons, GroupsDoNotTouchEachOther) {
  OptionsWindow w;
  w.optWaitBefore(1).setValue(true);
  w.optWaitAfter(3).setValue(true);
  w.optRegistryREG.setValue(true);
  EXPECT_TRUE(w.optWaitBefore(1).Value());
  EXPECT_TRUE(w.optWaitAfter(3).Value());
  EXPECT_TRUE(w.optRegistryREG.Value());

  w.optRegistryTXT.setValue(true);
  EXPECT_FALSE(w.optRegistryREG.Value());
  // chosen() returns the button's address, so the group's choice is checked by identity.
  EXPECT_EQ(w.registryFormat.chosen(), &w.optRegistryTXT);
  EXPECT_TRUE(w.optWaitBefore(1).Value());
  EXPECT_EQ(w.log, (std::vector<std::string>{"optWaitBefore_Click 1", "optWaitAfter_Click 3", "optRegistryREG_Click",
                                             "optRegistryTXT_Click"}));
}

// Setting the chosen button false calls no handler and leaves the array with chosenIndex -1.
TEST(OptionButtons, TakingTheChoiceAwayRunsNothingAndLeavesNoneChosen) {
  OptionsWindow w;
  w.optWaitAfter(5).setValue(true);
  w.log.clear();
  w.optWaitAfter(5).setValue(false);
  EXPECT_TRUE(w.log.empty());
  EXPECT_EQ(w.optWaitAfter.chosenIndex(), -1);
}

TEST(OptionButtons, LoadingAGroupButtonByButtonKeepsTheLastChosen) {
  // A profile stores each button's value; loading sets them in order. The last true one wins.
  OptionsWindow w;
  const bool stored[] = {true, false, true};
  // Setting true, false, true in order: index 0 is chosen, the false on index 1 changes nothing,
  // and choosing 2 unchooses 0, so 2 remains.
  for (int i = 0; i <= 2; ++i) w.optWaitBefore(i).setValue(stored[i]);
  EXPECT_EQ(w.optWaitBefore.chosenIndex(), 2);
}

}  // namespace

// The profile wizard: its steps and buttons, the names Finish refuses and accepts, what it does
// outside the new-profile mode, and a profile made through the toolbar's "New" that the next start
// lists.

#include "platform/controls/controls.h"
#include "profiles/profile_store_fixture.h"
#include "ui/frm_wizard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace strovia::test {
namespace {

using namespace controls;
namespace fs = std::filesystem;

// One snapshot of the wizard: the visible step frame and whether Back, Next and Finish are
// enabled; the defaulted == lets EXPECT_EQ compare whole snapshots.
struct State {
  int step;
  bool back, next, finish;
  bool operator==(const State&) const = default;
};

// Lets gtest print a State in a failure message instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const State& s) {
  return out << "step " << s.step << " back " << s.back << " next " << s.next << " finish " << s.finish;
}

// Scans step frames 0 to 2; step stays -1 when none is visible, and a second visible frame fails
// the test while the last one found is returned.
State stateOf(const frmWizard& wizard) {
  int visible = -1;
  for (int step = 0; step <= 2; ++step)
    if (wizard.Frame1(step).Visible()) {
      EXPECT_EQ(visible, -1) << "one step frame at a time";
      visible = step;
    }
  return {visible, wizard.cmdBack.Enabled(), wizard.cmdNext.Enabled(), wizard.cmdFinish.Enabled()};
}

// Each test starts in new-profile mode, set before the main form loads, with the stored settings
// loaded into that form.
class WizardTest : public ProfileStoreTest {
 protected:
  void SetUp() override {
    ProfileStoreTest::SetUp();
    g_WizardMode = WizardMode::NewProfile;
    form->Load();
    A_Strovia_Sub::Load_Settings();
  }
  // Opens the wizard, types `name` on the name step and clicks Next, then Finish.
  static void finish(frmWizard& wizard, const std::string& name) {
    // The first Next leads to the name step 1, the second to step 2, where Finish is enabled (see
    // the "NN" case of StepsAndButtons).
    wizard.Show();
    wizard.cmdNext.raiseClick();
    wizard.txtProfile.setText(name);
    wizard.cmdNext.raiseClick();
    wizard.cmdFinish.raiseClick();
  }
};

// Each case loads a fresh wizard and replays its clicks. "NB" and "NNB" both end on step 1 with
// Back disabled. A third Next on step 2 ("NNN") leaves the state of "NN", since Next is disabled
// there.
TEST_F(WizardTest, StepsAndButtons) {
  struct Case {
    const char* clicks;  // N = Next, B = Back
    State state;
  };
  const Case cases[] = {
      {"", {0, false, true, false}},    {"N", {1, true, true, false}},  {"NN", {2, true, false, true}},
      {"NNB", {1, false, true, false}}, {"NB", {1, false, true, false}}, {"NNN", {2, true, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clicks);
    frmWizard wizard;
    wizard.Load();
    // 'N' clicks Next and any other character clicks Back.
    for (const char* click = c.clicks; *click; ++click) (*click == 'N' ? wizard.cmdNext : wizard.cmdBack).raiseClick();
    EXPECT_EQ(stateOf(wizard), c.state);
  }
}

TEST_F(WizardTest, NextShowsTheNameAsTyped) {
  frmWizard wizard;
  wizard.Load();
  wizard.cmdNext.raiseClick();
  wizard.txtProfile.setText(" Photos ");
  wizard.cmdNext.raiseClick();
  // The summary label shows the name as typed, blanks included; only Finish trims it (see the
  // trimmed-name test).
  EXPECT_EQ(wizard.lblProfileName.Caption(), " Photos ");
}

// Each refused name must give exactly one exclamation box with these texts, leave the wizard
// loaded on step 1 with Back disabled, and leave the main form's current profile unchanged.
TEST_F(WizardTest, FinishRefusesNamesThatCannotNameAProfile) {
  for (const char* name : {"", "   ", "a:b", "a\"b", "Financial data", "a/b", "a\\b", "a|b", "..", "tab\there"}) {
    SCOPED_TRACE(name);
    ui.clear();
    // Read before each attempt, so the check at the end covers that name alone.
    const std::string before = form->cmbProfiles.Text();
    frmWizard wizard;
    finish(wizard, name);
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].prompt, "text 273\r\ntext 274\r\ntext 277");
    EXPECT_EQ(ui.boxes()[0].title, "text 23");
    EXPECT_EQ(ui.boxes()[0].style, platform::vbExclamation);
    EXPECT_EQ(stateOf(wizard), (State{1, false, true, false}));
    EXPECT_TRUE(wizard.isLoaded()) << "the wizard stays open";
    EXPECT_EQ(form->cmbProfiles.Text(), before);
  }
}

// The names the wizard offers as examples are names its Finish accepts.
TEST_F(WizardTest, FinishAcceptsEachExampleName) {
  // A wizard that is only constructed is enough to read the examples label.
  const std::string examples = frmWizard().lblExamples.Caption();
  std::vector<std::string> names;
  // Splits at each CR LF; start <= size with std::min keeps the last line without a CR LF.
  // "A\r\nB" (size 4) gives end 1 and "A", then start 3, end 4 and "B", then start 6, which ends
  // the loop.
  for (size_t start = 0; start <= examples.size();) {
    const size_t end = std::min(examples.find("\r\n", start), examples.size());
    names.push_back(examples.substr(start, end - start));
    start = end + 2;
  }
  // A caption holding a single line fails here.
  ASSERT_GE(names.size(), 2u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    ui.clear();
    frmWizard wizard;
    finish(wizard, name);
    EXPECT_TRUE(ui.boxes().empty());
    EXPECT_EQ(form->cmbProfiles.Text(), name);
  }
}

TEST_F(WizardTest, FinishMakesTheTrimmedNameTheCurrentProfileWithDefaultValues) {
  // A marker value that the new profile's default values must replace (checked below).
  form->txtFTPdir.setText("from the old profile");
  // What the window showed of the previous profile: its name, its last run's outcome and archive.
  form->txtProfile.setText("Standard");
  form->txtNews.setText("The backup is finished - 01.02.2026 10:00:00\r\n");
  form->txtZipArchive.setText("/backups/Standard_20260201.zip");
  frmWizard wizard;
  finish(wizard, "  Photos  ");
  EXPECT_TRUE(ui.boxes().empty());
  // The wizard's own name box ends up trimmed, and the trimmed name is the one the main form
  // takes.
  EXPECT_EQ(wizard.txtProfile.Text(), "Photos");
  EXPECT_FALSE(wizard.isLoaded());
  EXPECT_EQ(form->cmbProfiles.Text(), "Photos");
  EXPECT_EQ(form->txtProfile.Text(), "Photos") << "the Sources tab names the new profile";
  EXPECT_EQ(form->txtNews.Text(), "") << "no outcome of the previous profile's run";
  EXPECT_EQ(form->txtZipArchive.Text(), "");
  EXPECT_NE(form->txtFTPdir.Text(), "from the old profile");
  // The pointer is expected back to the default once Finish is done.
  EXPECT_EQ(form->MousePointer(), vbDefault);
}

TEST_F(WizardTest, OutsideTheNewProfileModeItSaysSoAndCreatesNothing) {
  // In mode None, opening, Next and Finish each show the same information box, and no profile
  // called "Photos" becomes current.
  g_WizardMode = WizardMode::None;
  frmWizard wizard;
  wizard.Show();
  wizard.cmdNext.raiseClick();
  wizard.txtProfile.setText("Photos");
  wizard.cmdFinish.raiseClick();
  ASSERT_EQ(ui.boxes().size(), 3u) << "opening, Next and Finish";
  for (const auto& box : ui.boxes()) {
    EXPECT_EQ(box.prompt, "text 275");
    EXPECT_EQ(box.title, "text 23");
    EXPECT_EQ(box.style, platform::vbInformation);
  }
  EXPECT_NE(form->cmbProfiles.Text(), "Photos");
}

// The wizard's profile gets its settings at the next save of the settings; that save makes it an
// entry of the list, the chosen one, which the toolbar's Delete then takes.
TEST_F(WizardTest, TheNewProfileIsListedFromTheSaveThatWritesItsFile) {
  // Finds a toolbar button by its key and raises its click by that button's index.
  const auto press = [this](const char* key) { form->tbTools.raiseButtonClick(form->tbTools.Buttons(key).Index()); };
  struct Case {
    const char* name;
    std::function<void()> save;
    bool deletable;
  };
  // Each case finishes the wizard with the case's name, then saves one way. After that, the
  // profile file must exist, and the name must be listed once as the chosen entry.
  const Case cases[] = {
      {"RunStart", [&] { form->saveSettings(); }, true},  // a run from the window saves first
      {"LeftList", [&] { form->cmbProfiles.raiseGotFocus(); }, true},
      {"SavedAs",
       [&] {
         ui.answerNextDialog("SavedAs");
         press("SaveAs");
       },
       true},
      {"Exited", [&] { form->Unload(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frmWizard wizard;
    finish(wizard, c.name);
    ASSERT_EQ(form->cmbProfiles.Text(), c.name);
    c.save();
    ASSERT_TRUE(fs::is_regular_file(profilePath(c.name)));
    std::vector<std::string> names;
    for (int i = 0; i < form->cmbProfiles.ListCount(); ++i) names.push_back(form->cmbProfiles.List(i));
    EXPECT_EQ(std::count(names.begin(), names.end(), c.name), 1);
    ASSERT_GE(form->cmbProfiles.ListIndex(), 0);
    EXPECT_EQ(form->cmbProfiles.List(form->cmbProfiles.ListIndex()), c.name) << "the list's chosen entry";
    if (!c.deletable) continue;
    // Yes is queued for the confirmation that Delete shows. The profile file must then be gone, a
    // .bak copy must be in the user folder, and the name must be out of the list.
    ui.answerNextBox(platform::vbYes);
    press("Delete");
    EXPECT_FALSE(fs::exists(profilePath(c.name)));
    EXPECT_TRUE(fs::is_regular_file(userFolder() / (std::string(c.name) + ".bak")));
    EXPECT_EQ(form->cmbProfiles.findItem(c.name), -1);
  }
  // Checked once after all four cases.
  EXPECT_EQ(ui.unexpectedCount(), 0);
}

TEST_F(WizardTest, AProfileMadeThroughNewIsListedAtTheNextStart) {
  ui::plugWizard(*form);
  // The lambda clicks through the window handed to it by the modal loop, as a user would: Next,
  // the name, Next, Finish.
  ScopedModalLoop drive([](Window& window) {
    auto& wizard = dynamic_cast<frmWizard&>(window);
    wizard.cmdNext.raiseClick();
    wizard.txtProfile.setText("Photos");
    wizard.cmdNext.raiseClick();
    wizard.cmdFinish.raiseClick();
  });
  // The mode is a value: a translated title of the mode changes nothing.
  g_LangText[213] = "Neues Sicherungsprofil";
  // In mode None every wizard step shows a box (see the test above), so the empty box list below
  // shows that pressing New itself puts the wizard in new-profile mode.
  g_WizardMode = WizardMode::None;
  form->Show();
  const int count = form->tbTools.buttonCount();
  // Button indices run from 1 to buttonCount; the button is found by its key "New".
  for (int i = 1; i <= count; ++i)
    if (form->tbTools.Buttons(i).Key() == "New") form->tbTools.raiseButtonClick(i);
  EXPECT_TRUE(ui.boxes().empty());
  EXPECT_EQ(form->cmbProfiles.Text(), "Photos");
  EXPECT_TRUE(form->Visible());
  form->Unload();  // closing saves the settings and the new profile

  // A second main form, connected and loaded as at program start, must list "Photos" and have it
  // current.
  forms::MainForm next;
  app::connectMainFormEvents(next);
  profiles::connectProfileStore(next);
  next.Load();
  A_Strovia_Sub::Load_Settings();
  std::vector<std::string> names;
  for (int i = 0; i < next.cmbProfiles.ListCount(); ++i) names.push_back(next.cmbProfiles.List(i));
  EXPECT_NE(std::find(names.begin(), names.end(), "Photos"), names.end());
  EXPECT_EQ(next.cmbProfiles.Text(), "Photos");
}

}  // namespace
}  // namespace strovia::test

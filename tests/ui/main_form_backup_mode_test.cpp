// Backup mode and backup type: each mode and each list entry, from a state opposite to the one it
// must produce, so that a row the handler must leave alone is seen to stay as it was.

#include "main_form_fixture.h"
#include "setup_and_mode_steps.h"
#include "ui/option_handlers.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using namespace strovia;
using namespace strovia::controls;
using namespace strovia::platform;
using strovia::test::MainFormTest;

// One row of the mode table: a property of the window as a number, how to set it, and its value
// after each mode (nullopt: the mode leaves it alone).
struct ModeRow {
  // Used as the failure trace in SCOPED_TRACE, and startValue compares it against "heading" and
  // "Frame2 height" to find the two rows whose setter does not take the value it is given.
  std::string name;
  // Reads the property as an int: 1 or 0 for the visible and enabled flags, and the raw number for
  // the caption code, the height and the checkbox value.
  std::function<int(forms::MainForm&)> get;
  // Writes a row's start value before the handler runs; the heading and Frame2 height setters
  // ignore or invert the value they receive.
  std::function<void(forms::MainForm&, int)> set;
  // One entry per mode, in the order zip, copy, sync. The test indexes it with the mode constant,
  // so modes kModeZip through kModeFileSync must map onto the three slots.
  std::optional<int> after[3];
};

// The control getter is copied into both lambdas and called on whichever window is passed in, so
// one table serves each fresh window as well as the fixture's form.
ModeRow visibility(std::string name, std::function<Control&(forms::MainForm&)> control, std::optional<int> zip,
                   std::optional<int> copy, std::optional<int> sync) {
  // A visible control reads as 1 and a hidden one as 0, and any nonzero value sets it visible; the
  // table's shown and hidden values follow this encoding.
  return {name, [control](forms::MainForm& f) { return control(f).Visible() ? 1 : 0; },
          [control](forms::MainForm& f, int v) { control(f).setVisible(v != 0); }, {zip, copy, sync}};
}

// The same encoding as visibility, applied to the Enabled flag instead.
ModeRow enabled(std::string name, std::function<Control&(forms::MainForm&)> control, std::optional<int> zip,
                std::optional<int> copy, std::optional<int> sync) {
  // An enabled control reads as 1, and any nonzero value enables it.
  return {name, [control](forms::MainForm& f) { return control(f).Enabled() ? 1 : 0; },
          [control](forms::MainForm& f, int v) { control(f).setEnabled(v != 0); }, {zip, copy, sync}};
}

// The tab index becomes part of the row name, so a failure traces as "tab 3" or "tab 4".
ModeRow tabVisible(int tab, std::optional<int> zip, std::optional<int> copy, std::optional<int> sync) {
  // Tab visibility uses the same 1/0 encoding as the control rows.
  return {"tab " + std::to_string(tab), [tab](forms::MainForm& f) { return f.SSTab1.TabVisible(tab) ? 1 : 0; },
          [tab](forms::MainForm& f, int v) { f.SSTab1.setTabVisible(tab, v != 0); }, {zip, copy, sync}};
}

// Builds the table afresh on each call, so each test gets its own copy.
std::vector<ModeRow> modeTable() {
  // These names give the flag rows their 1/0 values; on and shown equal 1, which matches what the
  // getters return.
  constexpr int shown = 1, hidden = 0, on = 1, off = 0;
  // A kept slot holds nullopt: the mode must leave that row exactly as it found it.
  const std::nullopt_t kept = std::nullopt;
  // The heading getter maps the caption "text 285" to 285, "text 284" to 284 and any other caption
  // to 0. Its setter writes "other", so every mode starts from 0, a value that differs from both
  // expected codes.
  std::vector<ModeRow> rows = {
      {"heading", [](forms::MainForm& f) { return f.Label1(0).Caption() == "text 285" ? 285 : f.Label1(0).Caption() == "text 284" ? 284 : 0; },
       [](forms::MainForm& f, int) { f.Label1(0).setCaption("other"); },
       {284, 284, 285}},
      tabVisible(3, shown, shown, hidden),
      tabVisible(4, shown, hidden, hidden),
      visibility("fldrView", [](forms::MainForm& f) -> Control& { return f.fldrView; }, shown, shown, hidden),
      visibility("picSync", [](forms::MainForm& f) -> Control& { return f.picSync; }, hidden, hidden, shown),
      visibility("Label26", [](forms::MainForm& f) -> Control& { return f.Label26; }, hidden, hidden, shown),
      visibility("Label43(0)", [](forms::MainForm& f) -> Control& { return f.Label43(0); }, shown, shown, hidden),
      visibility("txtTotalFiles", [](forms::MainForm& f) -> Control& { return f.txtTotalFiles; }, shown, shown, hidden),
      visibility("txtTotalSize", [](forms::MainForm& f) -> Control& { return f.txtTotalSize; }, shown, shown, hidden),
      visibility("Label44(0)", [](forms::MainForm& f) -> Control& { return f.Label44(0); }, shown, shown, hidden),
      visibility("Label56", [](forms::MainForm& f) -> Control& { return f.Label56; }, shown, shown, hidden),
      visibility("txtCompSize", [](forms::MainForm& f) -> Control& { return f.txtCompSize; }, shown, shown, hidden),
      visibility("Label42", [](forms::MainForm& f) -> Control& { return f.Label42; }, shown, shown, hidden),
      visibility("ProgressBar1", [](forms::MainForm& f) -> Control& { return f.ProgressBar1; }, shown, shown, hidden),
      visibility("ProgressBar2", [](forms::MainForm& f) -> Control& { return f.ProgressBar2; }, shown, shown, hidden),
      visibility("Frame7", [](forms::MainForm& f) -> Control& { return f.Frame7; }, shown, shown, hidden),
      visibility("Frame5", [](forms::MainForm& f) -> Control& { return f.Frame5; }, shown, shown, hidden),
      visibility("Frame12", [](forms::MainForm& f) -> Control& { return f.Frame12; }, shown, shown, hidden),
      visibility("Frame4", [](forms::MainForm& f) -> Control& { return f.Frame4; }, shown, shown, hidden),
      {"Restore button", [](forms::MainForm& f) { return f.tbTools.Buttons("Restore").Enabled() ? 1 : 0; },
       [](forms::MainForm& f, int v) { f.tbTools.Buttons("Restore").setEnabled(v != 0); },
       {on, on, kept}},
      visibility("Label41(0)", [](forms::MainForm& f) -> Control& { return f.Label41(0); }, shown, hidden, hidden),
      visibility("txtZipSize", [](forms::MainForm& f) -> Control& { return f.txtZipSize; }, shown, hidden, hidden),
      visibility("Label18", [](forms::MainForm& f) -> Control& { return f.Label18; }, shown, hidden, hidden),
      visibility("txtAnzFiles", [](forms::MainForm& f) -> Control& { return f.txtAnzFiles; }, shown, hidden, hidden),
      visibility("Label19", [](forms::MainForm& f) -> Control& { return f.Label19; }, shown, hidden, hidden),
      visibility("txtZipArchive", [](forms::MainForm& f) -> Control& { return f.txtZipArchive; }, shown, hidden, hidden),
      {"Frame2 height", [](forms::MainForm& f) { return f.Frame2.Height(); },
       [](forms::MainForm& f, int v) { f.Frame2.setHeight(v == 920 ? 1830 : 920); },
       {920, 1830, 1830}},
      enabled("Frame8", [](forms::MainForm& f) -> Control& { return f.Frame8; }, on, off, off),
      // Each mode shows the options and figures it uses: the statistics of the runs that back files
      // up, File copy's folder structure with its note, ZIP archive's compression.
      visibility("frmZipStatistc", [](forms::MainForm& f) -> Control& { return f.frmZipStatistc; }, shown, shown, hidden),
      visibility("chkInclSubDirStruct", [](forms::MainForm& f) -> Control& { return f.chkInclSubDirStruct; }, hidden,
                 shown, hidden),
      visibility("Label3", [](forms::MainForm& f) -> Control& { return f.Label3; }, hidden, shown, hidden),
      visibility("Frame6", [](forms::MainForm& f) -> Control& { return f.Frame6; }, shown, hidden, hidden),
      visibility("pctArchive", [](forms::MainForm& f) -> Control& { return f.pctArchive; }, shown, hidden, hidden),
      visibility("chkSendEmail", [](forms::MainForm& f) -> Control& { return f.chkSendEmail; }, shown, hidden, kept),
      visibility("chkFTP", [](forms::MainForm& f) -> Control& { return f.chkFTP; }, shown, hidden, kept),
      enabled("chkDrive", [](forms::MainForm& f) -> Control& { return f.chkDrive; }, on, off, kept),
      {"chkDrive value", [](forms::MainForm& f) { return f.chkDrive.Value(); },
       [](forms::MainForm& f, int v) { f.chkDrive.setValue(v); }, {kept, vbChecked, kept}},
      visibility("cmdSetupMedia", [](forms::MainForm& f) -> Control& { return f.cmdSetupMedia; }, shown, hidden, kept),
      visibility("cmdSetupFTP", [](forms::MainForm& f) -> Control& { return f.cmdSetupFTP; }, shown, hidden, kept),
      visibility("cmdSetupEmail", [](forms::MainForm& f) -> Control& { return f.cmdSetupEmail; }, shown, hidden, kept),
      // File copy writes to the destination folder: its frame takes the place the FTP frame shares.
      visibility("Frame3", [](forms::MainForm& f) -> Control& { return f.Frame3; }, kept, shown, kept),
      visibility("Frame10", [](forms::MainForm& f) -> Control& { return f.Frame10; }, kept, hidden, kept),
  };
  // Returns the rows in declaration order; the snapshots below line up with that order by index.
  return rows;
}

// The value a row starts from: the opposite of what the mode must produce, or, for a row the mode
// leaves alone, one of the two values `keptValue` (0 or 1) so that both are seen to stay.
int startValue(const ModeRow& row, int mode, int keptValue) {
  // The row's expected value after this mode runs, or nullopt when the mode must not touch it.
  const std::optional<int>& after = row.after[mode];
  // A row the mode leaves alone starts at keptValue, and the test runs once with 0 and once with
  // 1, so a handler that forces such a row either way is caught.
  if (!after) return keptValue;
  // Passing the target itself makes these setters write something else. For example, in ZIP mode
  // Frame2 expects 920, so the setter receives 920 and writes 1830.
  if (row.name == "heading" || row.name == "Frame2 height") return *after;  // its setter picks another value
  // A target of 1, or any nonzero value such as vbChecked, starts at 0; a target of 0 starts at 1.
  return *after ? 0 : 1;
}

// For each mode and each kept start value, the test builds a fresh window, moves every row away
// from its expected result, runs the handler once, and compares every row.
TEST_F(MainFormTest, EachBackupModeFromTheOppositeState) {
  const auto rows = modeTable();
  for (int mode = forms::kModeZip; mode <= forms::kModeFileSync; ++mode) {
    // The kept rows are tried from both flag values; see startValue.
    for (int keptValue : {0, 1}) {
      SCOPED_TRACE("mode " + std::to_string(mode) + ", rows left alone start at " + std::to_string(keptValue));
      // This local window is not passed to connectMainFormEvents, unlike the fixture's form, and
      // the handler is called on it directly.
      forms::MainForm window;
      bool tab4VisibleWhenStatisticsRead = false;
      int statisticsRead = 0;
      // The seam counts how often the statistics are read and records whether the ZIP options tab
      // was visible at that moment, which lets the test check the order of steps.
      window.readBackupStatistic = [&] {
        ++statisticsRead;
        tab4VisibleWhenStatisticsRead = window.SSTab1.TabVisible(forms::kTabZipOptions);
      };
      // Start values are applied in table order, so each row's setter sees the window as the rows
      // before it left it.
      for (const auto& row : rows) row.set(window, startValue(row, mode, keptValue));
      // The snapshot is taken through the getters, so a kept row is compared with the value that
      // was actually read, not the value that was requested.
      const std::vector<int> before = [&] {
        std::vector<int> values;
        for (const auto& row : rows) values.push_back(row.get(window));
        return values;
      }();

      // The handler runs exactly once per case.
      window.optBuMode_Click(mode);

      for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        // A kept row must still equal its snapshot; any other row must equal its target.
        EXPECT_EQ(rows[i].get(window), rows[i].after[mode].value_or(before[i]));
        if (rows[i].after[mode]) {
          // This guards the table itself: if a row already started at its target, the check above
          // would pass even when the handler did nothing.
          EXPECT_NE(before[i], *rows[i].after[mode]) << "the row must start opposite";
        }
      }
      // Only ZIP mode reads the statistics, and it reads them exactly once.
      EXPECT_EQ(statisticsRead, mode == forms::kModeZip ? 1 : 0);
      // In modes that never read the statistics the flag stays false, so this check only bites in
      // ZIP mode.
      EXPECT_FALSE(tab4VisibleWhenStatisticsRead) << "the statistics are read before tab 4 comes back";
    }
  }
}

// Any index outside the three modes must leave every row exactly as it was.
TEST_F(MainFormTest, AModeOutsideTheGroupChangesNothing) {
  const auto rows = modeTable();
  // Putting the form into File sync first gives the snapshot a known, mode-produced state.
  form->optBuMode_Click(forms::kModeFileSync);
  std::vector<int> before;
  for (const auto& row : rows) before.push_back(row.get(*form));
  // The indices cover one below the range, one just above it and one far above it.
  for (int index : {-1, 3, 100}) {
    form->optBuMode_Click(index);
    // Every row is checked after each index, and the name and index are streamed into any failure.
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].get(*form), before[i]) << rows[i].name << " " << index;
  }
}

// Checks that a mode button reaches the mode handler, which is the route a user takes.
TEST_F(MainFormTest, ChoosingAModeButtonRunsTheModeHandler) {
  // The checks that follow need setting this value alone to have already applied File sync.
  form->optBuMode(forms::kModeFileSync).setValue(true);
  EXPECT_FALSE(form->fldrView.Visible());
  EXPECT_FALSE(form->SSTab1.TabVisible(forms::kTabMedia));
  // A user choice of ZIP must bring back the folder view and the media tab that File sync hid.
  form->optBuMode(forms::kModeZip).raiseUserChoice();
  EXPECT_TRUE(form->fldrView.Visible());
  EXPECT_TRUE(form->SSTab1.TabVisible(forms::kTabMedia));
}

// Covers the chkDrive slots of the table in sequence: File copy checks and disables the box, and
// ZIP, which leaves the value alone, only enables it again.
TEST_F(MainFormTest, FileCopyTicksTheDriveAndZipGivesItBackWithItsValue) {
  form->chkDrive.setValue(vbUnchecked);
  form->optBuMode_Click(forms::kModeFileCopy);
  EXPECT_EQ(form->chkDrive.Value(), vbChecked);
  EXPECT_FALSE(form->chkDrive.Enabled());
  // The value stays checked after ZIP because ZIP leaves the box's value alone; only Enabled comes
  // back.
  form->optBuMode_Click(forms::kModeZip);
  EXPECT_EQ(form->chkDrive.Value(), vbChecked);
  EXPECT_TRUE(form->chkDrive.Enabled());
}

// Every order of set-up presses and mode switches, as a user makes them: a set-up button is pressed
// only while it and the media tab are offered. After each step one of the two set-up frames holds
// their shared place, a pressed button's frame shows, and File copy shows its destination folder.
TEST_F(MainFormTest, EveryOrderOfSetupPressesAndModeSwitchesKeepsTheDestinationOfFileCopyInSight) {
  using test::SetupOrModeStep;
  // Each sequence of steps from stepSequences(4) runs on its own fresh window.
  for (const auto& sequence : test::stepSequences(4)) {
    forms::MainForm window;
    // Option handlers are connected explicitly because this window does not get the fixture's
    // event wiring.
    ui::connectOptionHandlers(window);
    // A no-op statistics reader, so the ZIP switches in a sequence read nothing.
    window.readBackupStatistic = [] {};
    for (std::size_t i = 0; i < sequence.size(); ++i) {
      SCOPED_TRACE(test::describe(sequence, i + 1));
      const SetupOrModeStep step = sequence[i];
      // Only consulted for set-up steps: the FTP step picks cmdSetupFTP and every other set-up
      // step picks cmdSetupMedia.
      CommandButton& setup = step == SetupOrModeStep::FtpSetup ? window.cmdSetupFTP : window.cmdSetupMedia;
      // modeOf below 0 marks a set-up step. Such a step is pressed only when its button and the
      // media tab are both shown; otherwise it is skipped, but the checks below still run.
      const bool pressed = test::modeOf(step) < 0 && setup.Visible() && window.SSTab1.TabVisible(forms::kTabMedia);
      if (pressed) setup.raiseClick();
      // A mode step goes through the mode button as a user choice.
      if (test::modeOf(step) >= 0) window.optBuMode(test::modeOf(step)).raiseUserChoice();

      // Exactly one of Frame3 and Frame10 is visible. ASSERT returns from the whole test, so the
      // first breach ends every remaining sequence.
      ASSERT_NE(window.Frame3.Visible(), window.Frame10.Visible()) << "one set-up frame in the shared place";
      if (pressed) {
        // Given the check above, a pressed FTP button shows Frame10, and a pressed media button
        // shows Frame3.
        EXPECT_EQ(window.Frame10.Visible(), step == SetupOrModeStep::FtpSetup);
      }
      // While File copy is chosen, the media tab and Frame3 must both be visible.
      if (window.optBuMode(forms::kModeFileCopy).Value()) {
        ASSERT_TRUE(window.SSTab1.TabVisible(forms::kTabMedia));
        ASSERT_TRUE(window.Frame3.Visible()) << "File copy shows where it writes";
      }
      // While File sync is chosen, the media tab must be hidden.
      if (window.optBuMode(forms::kModeFileSync).Value()) {
        ASSERT_FALSE(window.SSTab1.TabVisible(forms::kTabMedia));
      }
    }
  }
}

// ---- Backup type ----

struct TypeRow {
  // The entry's index in cmbBackupTypes.
  int position;
  // The value chkResetArchiveBit must hold after the entry is chosen.
  int resetArchiveBit;
  // The value g_SysStateBackupType must hold afterwards.
  const char* typeWord;  // nullptr: left as it was
  // Whether Frame14 must be visible afterwards.
  bool specialBackups;
};

// Each entry from 0 to 5 on a fresh window, starting from the opposite of what the entry must
// produce; entry 6 has its own test.
TEST_F(MainFormTest, EachBackupTypeFromTheOppositeState) {
  // For example, position 1 expects the box unchecked, the type word "incremental" and Frame14
  // hidden, so it starts with the box checked and Frame14 shown.
  const TypeRow rows[] = {
      {0, vbChecked, "incremental", true},    {1, vbUnchecked, "incremental", false},
      {2, vbChecked, "normal", true},         {3, vbUnchecked, "copy", true},
      {4, vbUnchecked, "differential", true}, {5, vbUnchecked, nullptr, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE("position " + std::to_string(row.position));
    forms::MainForm window;
    // The box starts at the other of vbChecked and vbUnchecked.
    window.chkResetArchiveBit.setValue(row.resetArchiveBit == vbChecked ? vbUnchecked : vbChecked);
    // Frame14 also starts opposite its expected visibility.
    window.Frame14.setVisible(!row.specialBackups);
    // The marker "before" shows whether the entry wrote a type word; position 5 must leave it in
    // place.
    g_SysStateBackupType = "before";
    // Setting the list index drives the type handler.
    window.cmbBackupTypes.setListIndex(row.position);
    EXPECT_EQ(window.chkResetArchiveBit.Value(), row.resetArchiveBit);
    EXPECT_EQ(g_SysStateBackupType, row.typeWord ? row.typeWord : "before");
    EXPECT_EQ(window.Frame14.Visible(), row.specialBackups);
    // The handler keeps the chosen entry rather than moving to another.
    EXPECT_EQ(window.cmbBackupTypes.ListIndex(), row.position);
  }
  // None of entries 0 to 5 shows a message box.
  EXPECT_TRUE(ui.boxes().empty());
}

// Entry 6 shows one box, then falls back to entry 0 with all of entry 0's effects.
TEST_F(MainFormTest, InstantBackupShowsTheNoticeAndFallsBackToTheFirstEntry) {
  form->chkResetArchiveBit.setValue(vbUnchecked);
  form->Frame14.setVisible(false);
  g_SysStateBackupType = "copy";
  // Queues vbOK as the answer to the expected box.
  ui.answerNextBox(vbOK);
  form->cmbBackupTypes.setListIndex(6);
  ASSERT_EQ(ui.boxes().size(), 1u);
  // The prompt joins two language texts with CRLF; the title is a third text. All three come from
  // the fixture's "text N" table.
  EXPECT_EQ(ui.boxes()[0].prompt, "text 21\r\ntext 22");
  EXPECT_EQ(ui.boxes()[0].title, "text 23");
  // The combo falls back to index 0, and its text confirms it is the first entry.
  EXPECT_EQ(form->cmbBackupTypes.ListIndex(), 0);
  EXPECT_EQ(form->cmbBackupTypes.Text(), "Incremental  (archive bit reset)");
  // The remaining checks match position 0 in the table above: box checked, "incremental", Frame14
  // visible.
  EXPECT_EQ(form->chkResetArchiveBit.Value(), vbChecked);
  EXPECT_EQ(g_SysStateBackupType, "incremental");
  EXPECT_TRUE(form->Frame14.Visible());
}

// Position 5 writes no type word, so the "copy" that position 3 stored survives, while Frame14 is
// hidden.
TEST_F(MainFormTest, DailyAfterCopyKeepsTheTypeWord) {
  form->cmbBackupTypes.setListIndex(3);
  form->cmbBackupTypes.setListIndex(5);
  EXPECT_EQ(g_SysStateBackupType, "copy");
  EXPECT_FALSE(form->Frame14.Visible());
}

// An index of -1, meaning no entry, changes none of the three results.
TEST_F(MainFormTest, NoEntryChangesNothing) {
  // Choosing position 1 first, then overwriting its results, gives values that the -1 index must
  // leave untouched.
  form->cmbBackupTypes.setListIndex(1);
  form->chkResetArchiveBit.setValue(vbChecked);
  form->Frame14.setVisible(true);
  g_SysStateBackupType = "kept";
  form->cmbBackupTypes.setListIndex(-1);
  EXPECT_EQ(form->chkResetArchiveBit.Value(), vbChecked);
  EXPECT_TRUE(form->Frame14.Visible());
  EXPECT_EQ(g_SysStateBackupType, "kept");
}

// A step that throws stops the handler: the steps already done stay, later ones are skipped, and
// one report is logged.
TEST_F(MainFormTest, AFailingTypeStepIsLoggedAndTheDoneStepsStay) {
  // A handler of "Reset archive bit" that fails stands for any failing step.
  form->chkResetArchiveBit.Click = [] { throw Error(5, "Invalid procedure call"); };
  form->Frame14.setVisible(false);
  g_SysStateBackupType = "before";
  form->cmbBackupTypes.setListIndex(0);
  // The value set before the failure stays.
  EXPECT_EQ(form->chkResetArchiveBit.Value(), vbChecked);
  // The type word, which comes after the failing step, is never written.
  EXPECT_EQ(g_SysStateBackupType, "before");
  EXPECT_FALSE(form->Frame14.Visible()) << "the handler ends at the failing step";
  // Exactly one report is logged under the handler's name and the form's name.
  EXPECT_EQ(reportsOf("cmbBackupTypes_Click of Formular fMainForm"), 1);
}

}  // namespace

// The schedule tab's task list and its buttons, on the real systemd scheduler with a fake
// systemctl on PATH: what each button writes and calls, the name prompt's refusals, the property
// dialog's OK and Cancel, the details of the chosen task and the 5-second refresh.

#include "support/scripted_ui_services.h"
#include "common/program_folder.h"
#include "platform/controls/timer.h"
#include "platform/task_scheduler.h"
#include "support/fake_systemctl.h"
#include "ui/frm_task_properties.h"
#include "ui/main_form_fixture.h"
#include "ui/scheduled_tasks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace strovia::test {
namespace {

namespace fs = std::filesystem;
using platform::ScriptedUiServices;
using controls::CommandButton;
using Lines = std::vector<std::string>;

// The place name that the error log records for failures of the New button. reportsOf counts log
// entries that carry it.
constexpr const char* kNewPlace = "cmdNew_Click of Formular frmMain_Strovia";
// The call that reads the Nightly timer's last and next trigger times. It shows up in the expected
// calls whenever that task's details are read.
constexpr const char* kShowNightly =
    "show --timestamp=unix --property=LastTriggerUSec --property=NextElapseUSecRealtime strovia-Nightly.timer";

TEST(TaskFlagsText, TheSetBitsInTheirFixedOrder) {
  const std::pair<std::int32_t, const char*> cases[] = {
      {0, ""},
      {6, "Delete When Done - Disabled - "},
      {529, "Hidden - Interactive - Start Only If Idle - "},
      {256, ""},
      {0xFF | 0x200, "Delete When Done - Disabled - Don't Start If On Batteries - Hidden - Interactive - Kill If Going "
                     "On Batteries - Kill On Idle End - Start Only If Idle - "},
  };
  // The flag value goes into the failure message, so a failing case can be identified.
  for (const auto& [flags, text] : cases) EXPECT_EQ(ui::TaskFlagsText(flags), text) << flags;
}

class ScheduledTasksTest : public MainFormTest {
 protected:
  // The scheduler must be installed before plugScheduledTasks hooks up the buttons. The backup
  // path contains a blank, a percent sign and "$HOME" so that the stored argument can be checked
  // as written, unexpanded.
  void SetUp() override {
    MainFormTest::SetUp();
    platform::setTaskScheduler(&scheduler);
    ui::plugScheduledTasks(*form);
    form->cmbProfiles.setText("Standard");
    form->txtPathBackUp.setText("/backup dir/50% $HOME");
  }
  // The global scheduler pointer is cleared before the fixture's members, including `scheduler`,
  // are destroyed, so it never points at a dead object.
  void TearDown() override {
    platform::setTaskScheduler(nullptr);
    MainFormTest::TearDown();
  }

  // A task made beforehand, with no calls left on the record.
  void existingTask(const std::string& name, std::int32_t flags = 0) {
    // Writes the unit files through the same scheduler the buttons use, with a start of 22:00 on
    // 13 December 2026 local time.
    platform::TaskUnitValues task;
    task.name = name;
    task.comment = "Strovia Scheduler";
    task.flags = flags;
    task.start = platform::fromLocalTime(2026, 12, 13, 22, 0, 0);
    task.program = "/opt/strovia/strovia";
    task.arguments = {"/run", "/profile:Standard", "/dir:/backup"};
    task.workingFolder = "/opt/strovia";
    task.programHome = "/opt/strovia";
    scheduler.save(task);
    // Clears the calls that saving made, so each test's expectations see only the calls made by
    // the button under test.
    systemctl.clearCalls();
  }
  void choose(const std::string& name) {
    // The list must be filled before findItem can find the task. Choosing it then reads its
    // details, and the clearCalls below drops those calls.
    form->RefreshList();
    const int index = form->lstTasks.findItem(name);
    ASSERT_GE(index, 0) << name;
    form->lstTasks.setListIndex(index);
    systemctl.clearCalls();
  }
  platform::TaskUnitValues stored(const std::string& name) {
    const std::string unit = platform::taskUnitName(name);
    // Reads back the .service and .timer files from the units folder, so tests check what was
    // written to disk rather than what the list shows.
    return platform::readTaskUnits(readFile(units / (unit + ".service")), readFile(units / (unit + ".timer")));
  }
  std::vector<std::string> listed() const {
    std::vector<std::string> names;
    for (int i = 0; i < form->lstTasks.ListCount(); ++i) names.push_back(form->lstTasks.List(i));
    return names;
  }
  // The property dialog: what it was shown, and the answer given.
  struct DialogAnswer {
    bool ok = true;
    int repeat = -1;
    std::string start;
    int enabled = -1;
  };
  void answerDialog(DialogAnswer answer) {
    // modal_ keeps the loop in force until it is replaced or the fixture ends. The callback
    // records the name, the enabled box and the repeat before it changes anything, then answers.
    modal_ = std::make_unique<controls::ScopedModalLoop>([this, answer](controls::Window& window) {
      // The reference form of dynamic_cast throws std::bad_cast if some other window is shown
      // modally, which fails the test.
      auto& dialog = dynamic_cast<frmTaskProperties&>(window);
      shownName = dialog.lblName.Caption();
      shownEnabled = dialog.chkEnabled.Value();
      shownRepeat = dialog.cmbRepeat.ListIndex();
      ++dialogs;
      if (answer.repeat >= 0) dialog.cmbRepeat.setListIndex(answer.repeat);
      if (!answer.start.empty()) dialog.txtStart.setText(answer.start);
      if (answer.enabled >= 0) dialog.chkEnabled.setValue(answer.enabled);
      (answer.ok ? dialog.cmdOK : dialog.cmdCancel).raiseClick();
    });
  }

  FakeSystemctl systemctl;
  // `units` is declared before `scheduler`, so the folder exists by the time the scheduler is
  // built from it.
  fs::path units = makeTempDir("units");
  platform::SystemdTaskScheduler scheduler{units};
  std::unique_ptr<controls::ScopedModalLoop> modal_;
  std::string shownName;
  int shownEnabled = -1;
  int shownRepeat = -1;
  int dialogs = 0;
};

TEST_F(ScheduledTasksTest, AddNewKeepsTheTaskOnlyAfterItsPropertiesAreConfirmed) {
  ui.answerNextDialog("Nightly");
  // Repeat index 1 is stored as Daily. The start text becomes 31 December 2026 at 20:30 local
  // time, and enabled 1 leads to "enable --now".
  answerDialog({true, 1, "2026-12-31 20:30", 1});
  form->cmdNew.raiseClick();

  ASSERT_EQ(ui.dialogs().size(), 1u);
  EXPECT_EQ(ui.dialogs()[0].prompt, "text 245");
  EXPECT_EQ(ui.dialogs()[0].preset, "text 246");
  EXPECT_EQ(ui.dialogs()[0].title, "Strovia");
  // The new task starts disabled, once, at the present moment.
  EXPECT_EQ(shownName, "Nightly");
  EXPECT_EQ(shownEnabled, 0);
  EXPECT_EQ(shownRepeat, 0);

  // The unit files are written first, then systemd reloads them and the timer is enabled and
  // started in one call.
  EXPECT_EQ(systemctl.callLines(), (Lines{"daemon-reload", "enable --now strovia-Nightly.timer"}));
  const platform::TaskUnitValues task = stored("Nightly");
  EXPECT_EQ(task.program, programExecutable());
  EXPECT_EQ(task.arguments, (Lines{"/run", "/profile:Standard", "/dir:/backup dir/50% $HOME"}));
  EXPECT_EQ(task.workingFolder, fs::path(programExecutable()).parent_path().string());
  EXPECT_EQ(task.programHome, programFolder());
  EXPECT_EQ(task.comment, "Strovia Scheduler");
  EXPECT_EQ(task.flags, 0);
  EXPECT_EQ(task.repeat, platform::TaskRepeat::Daily);
  EXPECT_EQ(task.start, platform::fromLocalTime(2026, 12, 31, 20, 30, 0));
  EXPECT_EQ(listed(), (Lines{"Nightly"}));
  // After adding, no entry is chosen, so the buttons wait for a new choice.
  EXPECT_EQ(form->lstTasks.ListIndex(), -1);
  EXPECT_TRUE(ui.boxes().empty());
}

TEST_F(ScheduledTasksTest, CancellingThePropertiesLeavesNoTaskBehind) {
  ui.answerNextDialog("Nightly");
  answerDialog({false, -1, "", -1});
  form->cmdNew.raiseClick();
  EXPECT_EQ(dialogs, 1);
  // No unit file is written when Cancel is pressed, and systemctl is never called.
  EXPECT_TRUE(fs::is_empty(units));
  EXPECT_TRUE(systemctl.calls().empty());
  EXPECT_TRUE(listed().empty());
}

TEST_F(ScheduledTasksTest, ATaskThatSystemdRefusesIsLoggedShownInOneBoxAndNotListed) {
  // From here on, every systemctl call exits with status 1 and prints this message.
  systemctl.failWith(1, "Failed to connect to bus: No medium found\n");
  ui.answerNextDialog("Nightly");
  answerDialog({true, -1, "", -1});
  form->cmdNew.raiseClick();
  EXPECT_EQ(reportsOf(kNewPlace), 1);
  EXPECT_TRUE(fs::is_empty(units));
  EXPECT_TRUE(listed().empty());
  ASSERT_EQ(ui.boxes().size(), 1u);
  // rfind with position 0 returns 0 only when the prompt starts with the given text. This is a
  // starts-with check.
  EXPECT_EQ(ui.boxes()[0].prompt.rfind("The scheduled task \"Nightly\" was not added.\r\n", 0), 0u) << ui.boxes()[0].prompt;
  EXPECT_NE(ui.boxes()[0].prompt.find("Failed to connect to bus"), std::string::npos) << ui.boxes()[0].prompt;
  EXPECT_NE(ui.boxes()[0].prompt.find("\r\nScheduled backups need a systemd user session"), std::string::npos);
  EXPECT_EQ(ui.boxes()[0].style, platform::vbCritical);
  EXPECT_EQ(ui.boxes()[0].title, "text 16");
}

// Each action the scheduler refuses ends in one box that names the task, what did not happen and
// what scheduled backups need; the failure is in the error log as well.
TEST_F(ScheduledTasksTest, EveryRefusedActionShowsOneBox) {
  struct Case {
    const char* button;
    const char* place;
    const char* said;
  };
  const Case cases[] = {
      {"Properties", "cmdProps_Click of Formular frmMain_Strovia", "The scheduled task \"Nightly\" could not be read."},
      {"Delete", "cdmDelete_Click of Formular frmMain_Strovia", "The scheduled task \"Nightly\" was not deleted."},
      {"Run", "cmdRun_Click of Formular frmMain_Strovia", "The scheduled task \"Nightly\" was not started."},
  };
  for (const Case& c : cases) {
    existingTask("Nightly");
    choose("Nightly");
    ui.clear();
    systemctl.failWith(1, "Failed to connect to bus: No medium found\n");
    // Delete first asks a yes/no question. Yes lets it reach systemctl, which is why two boxes are
    // expected for Delete.
    if (std::string(c.button) == "Delete") ui.answerNextBox(platform::vbYes);
    if (std::string(c.button) == "Properties") form->cmdProps.raiseClick();
    if (std::string(c.button) == "Delete") form->cdmDelete.raiseClick();
    if (std::string(c.button) == "Run") form->cmdRun.raiseClick();
    // Calls succeed again, so the next case's existingTask and choose work normally.
    systemctl.failWith(0, "");
    const auto& boxes = ui.boxes();
    ASSERT_FALSE(boxes.empty()) << c.button;
    EXPECT_EQ(boxes.back().prompt.rfind(std::string(c.said) + "\r\n", 0), 0u) << boxes.back().prompt;
    EXPECT_NE(boxes.back().prompt.find("Scheduled backups need a systemd user session"), std::string::npos) << c.button;
    EXPECT_EQ(boxes.size(), std::string(c.button) == "Delete" ? 2u : 1u) << c.button << ": one box besides the question";
    EXPECT_EQ(reportsOf(c.place), 1) << c.button;
  }
}

TEST_F(ScheduledTasksTest, AnEmptyOrBlankNameAddsNothingAndSaysNothing) {
  // Neither an empty nor a blank answer opens the property dialog or shows a box.
  for (const char* answer : {"", "   "}) {
    ui.answerNextDialog(answer);
    form->cmdNew.raiseClick();
  }
  EXPECT_EQ(dialogs, 0);
  EXPECT_TRUE(ui.boxes().empty());
  EXPECT_TRUE(fs::is_empty(units));
}

TEST_F(ScheduledTasksTest, ARefusedOrTakenNameBringsThePromptBack) {
  existingTask("Nightly");
  form->RefreshList();
  ui.answerNextDialog("a:b");
  ui.answerNextDialog("Nightly");
  ui.answerNextDialog("  nightly  ");  // another case, blanks kept: a new name
  answerDialog({true, -1, "", -1});
  form->cmdNew.raiseClick();

  // "a:b" is refused as a name and brings the first box. "Nightly" is already taken and brings the
  // second. The third answer is accepted, so the prompt was shown three times.
  ASSERT_EQ(ui.boxes().size(), 2u);
  EXPECT_EQ(ui.boxes()[0].prompt, "text 247\r\nPlease try again !");
  EXPECT_EQ(ui.boxes()[0].title, "text 16");
  EXPECT_EQ(ui.boxes()[0].style, platform::vbCritical);
  EXPECT_EQ(ui.boxes()[1].prompt, "The taskname already exists on the tasklist");
  EXPECT_EQ(ui.dialogs().size(), 3u);
  // The list is in byte order, and a blank sorts before 'N', so the new name comes first.
  EXPECT_EQ(listed(), (Lines{"  nightly  ", "Nightly"}));
  EXPECT_EQ(stored("  nightly  ").name, "  nightly  ");
}

TEST_F(ScheduledTasksTest, AProfileNameThatCannotBePassedOnIsShownAndAddsNoTask) {
  // A profile name with a path in it cannot go into the task's arguments. This is caught before
  // the property dialog opens and before systemd is asked.
  form->cmbProfiles.setText("../elsewhere");
  ui.answerNextDialog("Nightly");
  answerDialog({true, -1, "", -1});
  form->cmdNew.raiseClick();
  EXPECT_EQ(dialogs, 0);
  EXPECT_EQ(reportsOf(kNewPlace), 1);
  EXPECT_TRUE(fs::is_empty(units));
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].prompt.rfind("The scheduled task \"Nightly\" was not added.\r\nThe profile name", 0), 0u)
      << ui.boxes()[0].prompt;
  EXPECT_EQ(ui.boxes()[0].prompt.find("systemd"), std::string::npos) << "the scheduler was never asked";
}

TEST_F(ScheduledTasksTest, PropertiesStoreWhatTheDialogConfirms) {
  existingTask("Nightly");
  choose("Nightly");
  // Repeat index 3 is stored as Monthly, and clearing the enabled box stores the disabled flag and
  // runs "disable --now".
  answerDialog({true, 3, "2027-01-15 06:00", 0});
  form->cmdProps.raiseClick();
  EXPECT_EQ(shownEnabled, 1);
  EXPECT_EQ(systemctl.callLines(), (Lines{kShowNightly, "daemon-reload", "disable --now strovia-Nightly.timer"}));
  EXPECT_EQ(stored("Nightly").flags, platform::kTaskFlagDisabled);
  EXPECT_EQ(stored("Nightly").repeat, platform::TaskRepeat::Monthly);
  EXPECT_EQ(form->lstTasks.ListIndex(), 0) << "the refresh after the dialog keeps the task chosen";

  systemctl.clearCalls();
  choose("Nightly");
  // Cancel discards the changed fields: only the details are read, and the stored flags stay as
  // they were.
  answerDialog({false, 1, "", 1});
  form->cmdProps.raiseClick();
  EXPECT_EQ(systemctl.callLines(), (Lines{kShowNightly})) << "nothing stored";
  EXPECT_EQ(stored("Nightly").flags, platform::kTaskFlagDisabled);
}

TEST_F(ScheduledTasksTest, DeleteAsksAndRemovesOnlyOnYes) {
  existingTask("Nightly");
  choose("Nightly");
  ui.answerNextBox(platform::vbNo);
  form->cdmDelete.raiseClick();
  EXPECT_TRUE(systemctl.calls().empty());
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].prompt, "text 244 Nightly text 13");
  EXPECT_EQ(ui.boxes()[0].style, platform::vbYesNo | platform::vbQuestion);

  ui.answerNextBox(platform::vbYes);
  form->cdmDelete.raiseClick();
  // The timer is stopped and disabled before systemd reloads its units. The units folder ends up
  // empty.
  EXPECT_EQ(systemctl.callLines(), (Lines{"disable --now strovia-Nightly.timer", "daemon-reload"}));
  EXPECT_TRUE(fs::is_empty(units));
  EXPECT_TRUE(listed().empty());
}

TEST_F(ScheduledTasksTest, RunNowStartsTheChosenTaskByItsName) {
  existingTask("B task");
  // "B task" is made first but sorts second, so Run has to start the chosen task by its name, not
  // by its place in the list.
  existingTask("A task");
  choose("B task");
  form->cmdRun.raiseClick();
  // The blank in the unit name is escaped in the systemd way as \x20. The C++ literal needs "\\"
  // to get one backslash.
  EXPECT_EQ(systemctl.callLines(), (Lines{"start --no-block strovia-B\\x20task.service"}));
}

TEST_F(ScheduledTasksTest, WithNoEntryChosenEachButtonSaysSoInOneBoxAndDoesNothing) {
  existingTask("Nightly");
  form->RefreshList();
  systemctl.clearCalls();
  // A dialog answer is set up so that a dialog opened by mistake would be counted in `dialogs`.
  answerDialog({true, -1, "", -1});
  for (CommandButton* button : {&form->cmdProps, &form->cdmDelete, &form->cmdRun}) {
    SCOPED_TRACE(button->Name());
    ui.clear();
    button->raiseClick();
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].prompt, "Choose a scheduled task from the list first.");
    EXPECT_EQ(ui.boxes()[0].style, platform::vbInformation | platform::vbOKOnly);
    EXPECT_EQ(ui.boxes()[0].title, "text 23");
  }
  EXPECT_TRUE(systemctl.calls().empty());
  EXPECT_EQ(dialogs, 0);
}

TEST_F(ScheduledTasksTest, ARunNowThatSystemctlRefusesIsLogged) {
  existingTask("Nightly");
  choose("Nightly");
  systemctl.failWith(1, "Failed to connect to bus\n");
  form->cmdRun.raiseClick();
  EXPECT_EQ(reportsOf("cmdRun_Click of Formular frmMain_Strovia"), 1);
}

TEST_F(ScheduledTasksTest, ChoosingATaskShowsItsDetails) {
  existingTask("Nightly", 6);
  // The fake show output gives the last trigger as "@" followed by Unix seconds, and no next
  // elapse. That appears as an empty caption in lblInfo(4).
  systemctl.setShowOutput("LastTriggerUSec=@" +
                          std::to_string(std::chrono::duration_cast<std::chrono::seconds>(
                                             platform::fromLocalTime(2026, 3, 5, 7, 8, 9).time_since_epoch())
                                             .count()) +
                          "\nNextElapseUSecRealtime=n/a\n");
  // The captions show, in order: the program, the arguments joined by blanks, the flag text, the
  // last run formatted as time then day-month-year, and the next run.
  choose("Nightly");
  EXPECT_EQ(form->lblInfo(0).Caption(), "/opt/strovia/strovia");
  EXPECT_EQ(form->lblInfo(1).Caption(), "/run /profile:Standard /dir:/backup");
  EXPECT_EQ(form->lblInfo(2).Caption(), "Delete When Done - Disabled - ");
  EXPECT_EQ(form->lblInfo(3).Caption(), "07:08:09 05-Mar-2026");
  EXPECT_EQ(form->lblInfo(4).Caption(), "");
}

TEST_F(ScheduledTasksTest, TheListIsRefreshedEveryFiveSecondsWhileTheTabHasTheFocus) {
  existingTask("A task");
  form->SSTab2.raiseGotFocus();
  EXPECT_EQ(listed(), (Lines{"A task"}));
  form->lstTasks.setListIndex(0);

  existingTask("B task");
  // At 4900 ms the 5-second timer is not yet due, so the list stays as it was. The next 100 ms
  // reaches 5000 ms.
  clock.advance(std::chrono::milliseconds(4900));
  controls::fireDueTimers();
  EXPECT_EQ(listed(), (Lines{"A task"}));
  EXPECT_EQ(form->lstTasks.ListIndex(), 0);
  clock.advance(std::chrono::milliseconds(100));
  controls::fireDueTimers();
  EXPECT_EQ(listed(), (Lines{"A task", "B task"}));
  EXPECT_EQ(form->lstTasks.ListIndex(), 0) << "the chosen task stays chosen";

  // The choice follows its task's name, and goes with the task.
  form->lstTasks.setListIndex(1);
  existingTask("0 task");
  clock.advance(std::chrono::seconds(5));
  controls::fireDueTimers();
  EXPECT_EQ(listed(), (Lines{"0 task", "A task", "B task"}));
  // "0 task" sorts first, so the chosen "B task" moves from index 1 to index 2.
  EXPECT_EQ(form->lstTasks.ListIndex(), 2);
  scheduler.remove("B task");
  systemctl.clearCalls();
  clock.advance(std::chrono::seconds(5));
  controls::fireDueTimers();
  EXPECT_EQ(listed(), (Lines{"0 task", "A task"}));
  // Once its task is gone, no entry is chosen.
  EXPECT_EQ(form->lstTasks.ListIndex(), -1);
  EXPECT_EQ(systemctl.callLines(), Lines{}) << "a refresh looks up no task's details";

  // Losing the focus stops the timer, so even 10 seconds later the list is not refreshed.
  form->SSTab2.raiseLostFocus();
  existingTask("C task");
  clock.advance(std::chrono::seconds(10));
  controls::fireDueTimers();
  EXPECT_EQ(listed(), (Lines{"0 task", "A task"}));
}

// After a start the list is empty until the tab is shown; showing the Schedule tab fills it and
// starts the refresh, and leaving it stops the refresh, however the tab was reached.
TEST_F(ScheduledTasksTest, ShowingTheScheduleTabListsTheTasksAndLeavingItEndsTheRefresh) {
  existingTask("A task");
  // Showing another tab does not fill the list.
  form->SSTab1.setTab(forms::kTabOptions);
  EXPECT_EQ(listed(), Lines{});
  form->SSTab1.setTab(forms::kTabSchedule);
  EXPECT_EQ(listed(), (Lines{"A task"}));
  EXPECT_TRUE(form->TimerRT.Enabled());

  existingTask("B task");
  clock.advance(std::chrono::seconds(5));
  controls::fireDueTimers();
  EXPECT_EQ(listed(), (Lines{"A task", "B task"}));

  // Leaving the Schedule tab disables TimerRT, so the task made afterwards is never listed.
  form->SSTab1.setTab(forms::kTabBackup);
  EXPECT_FALSE(form->TimerRT.Enabled());
  existingTask("C task");
  clock.advance(std::chrono::seconds(10));
  controls::fireDueTimers();
  EXPECT_EQ(listed(), (Lines{"A task", "B task"}));
}

}  // namespace
}  // namespace strovia::test

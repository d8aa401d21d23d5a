#include "ui/scheduled_tasks.h"

#include "common/handler_steps.h"
#include "common/language.h"
#include "common/path_strings.h"
#include "common/program_folder.h"
#include "common/text_ids.h"
#include "forms/main_form.h"
#include "platform/base/error.h"
#include "platform/base/product.h"
#include "platform/base/text.h"
#include "platform/clock.h"
#include "platform/task_scheduler.h"
#include "platform/ui_services.h"
#include "profiles/profile_name.h"
#include "ui/frm_task_properties.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <optional>
#include <utility>

namespace strovia::ui {
namespace {

constexpr const char* kNewPlace = "cmdNew_Click of Formular frmMain_Strovia";
constexpr const char* kPropsPlace = "cmdProps_Click of Formular frmMain_Strovia";
constexpr const char* kDeletePlace = "cdmDelete_Click of Formular frmMain_Strovia";
constexpr const char* kRunPlace = "cmdRun_Click of Formular frmMain_Strovia";

struct FlagText {
  std::int32_t bit;
  const char* text;
};
constexpr FlagText kFlagTexts[] = {
    {2, "Delete When Done - "},  {4, "Disabled - "},     {64, "Don't Start If On Batteries - "},
    {512, "Hidden - "},          {1, "Interactive - "},  {128, "Kill If Going On Batteries - "},
    {32, "Kill On Idle End - "}, {16, "Start Only If Idle - "},
};

constexpr const char* kSchedulerNeeded = "Scheduled backups need a systemd user session (systemctl --user).";
constexpr const char* kChooseTaskFirst = "Choose a scheduled task from the list first.";

// The failure of one user action on the scheduled tasks: each failed step goes to the error log
// (without the log's own box), and the action ends with one box that names what failed and why,
// so an action that did nothing never looks like one that worked.
class ScheduledActionFailure {
 public:
  // Runs `statement`; false after a failure. `scheduler`: a call of the scheduler itself, whose
  // failure most often means that there is no systemd user session to keep the task.
  template <class Statement>
  bool step(const char* place, long number, bool scheduler, Statement&& statement) {
    try {
      std::forward<Statement>(statement)();
      return true;
    } catch (...) {
      if (!failed_) {
        failed_ = true;
        reason_ = describeCurrentException().text;
        scheduler_ = scheduler;
      }
      try {
        reportCurrentException(place, number, false);
      } catch (...) {
        // The error log could not be written: the box below still says what happened.
      }
      return false;
    }
  }
  bool failed() const { return failed_; }
  // The box, when a step failed: `what` did not happen, the reason, and what the scheduler needs.
  void show(const std::string& what) const {
    if (!failed_) return;
    std::string text = what + kCrLf + reason_;
    if (scheduler_) text += std::string(kCrLf) + kSchedulerNeeded;
    skipOnError([&] { platform::MsgBox(text, platform::vbCritical | platform::vbOKOnly, langText(kTextErrorTitle)); });
  }

 private:
  bool failed_ = false;
  bool scheduler_ = false;
  std::string reason_;
};

std::string scheduledTaskNamed(const std::string& name) { return "The scheduled task \"" + name + "\""; }

// The name of the chosen entry; nothing when none is chosen.
std::optional<std::string> chosenTask(forms::MainForm& form) {
  const int index = form.lstTasks.ListIndex();
  if (index < 0) return std::nullopt;
  return form.lstTasks.List(index);
}

// The name of the task an action is for; with no task chosen, one box says so and nothing.
std::optional<std::string> taskOfAction(forms::MainForm& form) {
  std::optional<std::string> name;
  skipOnError([&] { name = chosenTask(form); });
  if (!name) {
    skipOnError([] {
      platform::MsgBox(kChooseTaskFirst, platform::vbInformation | platform::vbOKOnly, langText(kTextInfoTitle));
    });
  }
  return name;
}

bool listed(forms::MainForm& form, const std::string& name) {
  for (int i = 0; i < form.lstTasks.ListCount(); ++i)
    if (form.lstTasks.List(i) == name) return true;
  // The list may be up to one refresh old: the scheduler's own tasks count as well.
  platform::TaskScheduler& scheduler = platform::taskScheduler();
  scheduler.refresh();
  const auto names = scheduler.names();
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Asks for a new task's name until it is usable; nothing when the user gave up.
std::optional<std::string> askTaskName(forms::MainForm& form) {
  for (;;) {
    const std::string name = platform::InputBox(langText(kTextScheduledTaskName), product::kAppName,
                                                langText(kTextScheduledTaskDefaultName));
    if (trimBlanks(name).empty()) return std::nullopt;
    if (!QVZ_File_Dir::IsValidFilename(name)) {
      platform::MsgBox(langText(kTextTaskNameNotUsable) + kCrLf + "Please try again !",
                       platform::vbCritical | platform::vbOKOnly, langText(kTextErrorTitle));
      continue;
    }
    bool duplicate = true;
    skipOnError([&] { duplicate = listed(form, name); });
    if (duplicate) {
      platform::MsgBox("The taskname already exists on the tasklist", platform::vbCritical | platform::vbOKOnly,
                       langText(kTextErrorTitle));
      continue;
    }
    return name;
  }
}

}  // namespace

std::string TaskFlagsText(std::int32_t flags) {
  std::string text;
  for (const FlagText& flag : kFlagTexts)
    if (flags & flag.bit) text += flag.text;
  return text;
}

std::string taskTimeText(std::chrono::system_clock::time_point instant) {
  const std::tm t = platform::localTime(instant);
  char buffer[64];
  std::strftime(buffer, sizeof buffer, "%H:%M:%S %d-%b-%Y", &t);
  return buffer;
}

void RefreshList(forms::MainForm& form) {
  // The user's choice outlives the refill while its task is still there (the refresh comes every
  // 5 seconds, often between the click on a task and the click on an action); the value labels
  // keep what they show.
  std::optional<std::string> chosen;
  skipOnError([&] { chosen = chosenTask(form); });
  skipOnError([&] { form.lstTasks.Clear(); });
  skipOnError([&] {
    platform::TaskScheduler& scheduler = platform::taskScheduler();
    scheduler.refresh();
    for (const std::string& name : scheduler.names()) form.lstTasks.AddItem(name);
  });
  if (chosen) skipOnError([&] { form.lstTasks.restoreListIndex(form.lstTasks.findItem(*chosen)); });
}

void lstTasks_Click(forms::MainForm& form) {
  skipOnError([&] {
    const auto name = chosenTask(form);
    if (!name) return;
    const platform::ScheduledTask task = platform::taskScheduler().item(*name);
    std::string parameters;
    for (const auto& argument : task.values.arguments) parameters += (parameters.empty() ? "" : " ") + argument;
    form.lblInfo(0).setCaption(task.values.program);
    form.lblInfo(1).setCaption(parameters);
    form.lblInfo(2).setCaption(TaskFlagsText(task.values.flags));
    form.lblInfo(3).setCaption(task.lastRun ? taskTimeText(*task.lastRun) : "");
    form.lblInfo(4).setCaption(task.nextRun ? taskTimeText(*task.nextRun) : "");
  });
}

void cmdNew_Click(forms::MainForm& form) {
  std::optional<std::string> name;
  if (!logOnError(kNewPlace, 1, [&] { name = askTaskName(form); }) || !name) return;

  platform::TaskUnitValues task;
  task.name = *name;
  ScheduledActionFailure failure;
  failure.step(kNewPlace, 2, false, [&] {
    task.program = programExecutable();
    if (task.program.empty()) throw Error(53, "The program's own executable cannot be found");
  });
  failure.step(kNewPlace, 3, false, [&] {
    const std::string profile = form.cmbProfiles.Text();
    if (!profiles::isValidProfileName(profile))
      throw Error(5, "The profile name \"" + profile + "\" cannot be given to a scheduled task");
    task.arguments = {"/run", "/profile:" + profile, "/dir:" + form.txtPathBackUp.Text()};
  });
  failure.step(kNewPlace, 4, false, [&] { task.comment = "Strovia Scheduler"; });
  failure.step(kNewPlace, 5, false, [&] {
    // The run starts in the executable's folder and reads the profiles of the program folder in
    // effect for this window (STROVIA_HOME), wherever that is.
    task.workingFolder = std::filesystem::path(task.program).parent_path().string();
    task.programHome = programFolder();
  });
  failure.step(kNewPlace, 6, false, [&] {
    task.triggerType = 1;
    task.repeat = platform::TaskRepeat::Once;
    task.start = platform::clock().wallNow();
  });
  failure.step(kNewPlace, 7, false, [&] { task.flags = platform::kTaskFlagDisabled; });
  // The task is kept only when the user confirms its properties: Cancel leaves nothing behind.
  bool confirmed = false;
  if (!failure.failed()) failure.step(kNewPlace, 8, false, [&] { confirmed = editTaskProperties(task); });
  if (confirmed) failure.step(kNewPlace, 8, true, [&] { platform::taskScheduler().save(task); });
  failure.show(scheduledTaskNamed(*name) + " was not added.");
  logOnError(kNewPlace, 9, [&] { RefreshList(form); });
}

void cmdProps_Click(forms::MainForm& form) {
  const auto name = taskOfAction(form);
  if (!name) return;
  ScheduledActionFailure failure;
  std::optional<platform::ScheduledTask> task;
  failure.step(kPropsPlace, 1, true, [&] { task = platform::taskScheduler().item(*name); });
  bool confirmed = false;
  if (task) failure.step(kPropsPlace, 2, false, [&] { confirmed = editTaskProperties(task->values); });
  if (confirmed) failure.step(kPropsPlace, 2, true, [&] { platform::taskScheduler().save(task->values); });
  failure.show(scheduledTaskNamed(*name) + (task ? " was not changed." : " could not be read."));
  skipOnError([&] { RefreshList(form); });
}

void cdmDelete_Click(forms::MainForm& form) {
  const auto name = taskOfAction(form);
  if (!name) return;
  int answer = platform::vbNo;
  skipOnError([&] {
    answer = platform::MsgBox(langText(kTextDeleteScheduledTask) + " " + *name + " " + langText(kTextEmptyValue),
                              platform::vbYesNo | platform::vbQuestion, product::kAppName);
  });
  if (answer != platform::vbYes) return;
  ScheduledActionFailure failure;
  failure.step(kDeletePlace, 3, true, [&] { platform::taskScheduler().remove(*name); });
  failure.show(scheduledTaskNamed(*name) + " was not deleted.");
  skipOnError([&] { RefreshList(form); });
}

void cmdRun_Click(forms::MainForm& form) {
  const auto name = taskOfAction(form);
  if (!name) return;
  ScheduledActionFailure failure;
  failure.step(kRunPlace, 1, true, [&] { platform::taskScheduler().runNow(*name); });
  failure.show(scheduledTaskNamed(*name) + " was not started.");
}

void plugScheduledTasks(forms::MainForm& form) {
  form.RefreshList = [&form] { RefreshList(form); };
  form.lstTasks.Click = [&form] { lstTasks_Click(form); };
  form.cmdNew.Click = [&form] { cmdNew_Click(form); };
  form.cmdProps.Click = [&form] { cmdProps_Click(form); };
  form.cdmDelete.Click = [&form] { cdmDelete_Click(form); };
  form.cmdRun.Click = [&form] { cmdRun_Click(form); };
}

}  // namespace strovia::ui

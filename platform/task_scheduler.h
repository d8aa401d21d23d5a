#pragma once
// The task scheduler: tasks that start the program at set times, kept as systemd user timers. Each
// task is two unit files in $XDG_CONFIG_HOME/systemd/user/ (platform/systemd_units.h), named after
// the task, and is driven with `systemctl --user`:
//
//   save      writes both files (under temporary names, renamed into place), then
//             `daemon-reload`, then `enable --now` the timer, or `disable --now` it for a task whose
//             flags hold "Disabled" (4); when a step fails, the files are put back as they were
//   remove    `disable --now` the timer, deletes both files, `daemon-reload`
//   run now   `start --no-block` the service (the run goes on after the window has returned)
//   item      the files, and the last and next run from `show` of the timer
//
// Every failure (a refused systemctl call above all: it is named with what systemctl said) throws
// strovia::Error. Tests give the scheduler a temporary folder and put a fake `systemctl` first on
// PATH.

#include "platform/systemd_units.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace strovia::platform {

// The task flag that keeps a task from running on its own.
inline constexpr std::int32_t kTaskFlagDisabled = 4;

struct ScheduledTask {
  TaskUnitValues values;
  // Read from the scheduler; nothing when the task has not run or will not run.
  std::optional<std::chrono::system_clock::time_point> lastRun;
  std::optional<std::chrono::system_clock::time_point> nextRun;
};

class TaskScheduler {
 public:
  virtual ~TaskScheduler() = default;
  // Makes the next names() reflect the scheduler's current tasks.
  virtual void refresh() = 0;
  // The tasks' names, each once, in a stable order (by name).
  virtual std::vector<std::string> names() = 0;
  // The task of that name; throws when there is none.
  virtual ScheduledTask item(const std::string& name) = 0;
  // Adds the task, or replaces the one of the same name.
  virtual void save(const TaskUnitValues& task) = 0;
  virtual void remove(const std::string& name) = 0;
  virtual void runNow(const std::string& name) = 0;
};

// $XDG_CONFIG_HOME/systemd/user ($HOME/.config/systemd/user).
std::filesystem::path userUnitFolder();

class SystemdTaskScheduler : public TaskScheduler {
 public:
  // `unitFolder` empty: userUnitFolder() at each call.
  explicit SystemdTaskScheduler(std::filesystem::path unitFolder = {});

  void refresh() override;
  std::vector<std::string> names() override;
  ScheduledTask item(const std::string& name) override;
  void save(const TaskUnitValues& task) override;
  void remove(const std::string& name) override;
  void runNow(const std::string& name) override;

 private:
  std::filesystem::path folder() const;
  // Runs `systemctl --user` with `arguments`; returns its standard output, throws when it fails.
  std::string systemctl(const std::vector<std::string>& arguments) const;

  std::filesystem::path unitFolder_;
  std::vector<std::string> names_;
};

// The scheduler in use: a SystemdTaskScheduler of the user's unit folder unless a test installed
// another.
TaskScheduler& taskScheduler();
// Installs `replacement` (not owned); nullptr restores the systemd one.
void setTaskScheduler(TaskScheduler* replacement);

}  // namespace strovia::platform

#include "platform/task_scheduler.h"

#include "platform/base/config_folder.h"
#include "platform/base/error.h"
#include "platform/base/file_io.h"
#include "platform/command_output.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

namespace strovia::platform {
namespace {

namespace fs = std::filesystem;

constexpr long kNoSuchTask = 5;
constexpr long kSchedulerFailed = 75;  // a path or file access error: the scheduler refused

TaskScheduler* g_taskScheduler = nullptr;

std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw Error(kNoSuchTask, "The scheduled task's file " + file.string() + " cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeUnit(const fs::path& file, const std::string& text) {
  fileio::ReplacingFile out(file);
  out.write(text.data(), text.size());
  out.commit(true);
  // Unit files hold nothing secret; systemd reads them as the user in any case.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

// "@1702419600" (systemctl show --timestamp=unix) as an instant; nothing for an empty value or "n/a".
std::optional<std::chrono::system_clock::time_point> unixTimestamp(const std::string& value) {
  if (value.size() < 2 || value[0] != '@') return std::nullopt;
  try {
    std::size_t used = 0;
    const long long seconds = std::stoll(value.substr(1), &used);
    if (used != value.size() - 1 || seconds <= 0) return std::nullopt;
    return std::chrono::system_clock::time_point(std::chrono::seconds(seconds));
  } catch (const std::logic_error&) {
    return std::nullopt;
  }
}

}  // namespace

fs::path userUnitFolder() { return configFolder().parent_path() / "systemd" / "user"; }

SystemdTaskScheduler::SystemdTaskScheduler(fs::path unitFolder) : unitFolder_(std::move(unitFolder)) {}

fs::path SystemdTaskScheduler::folder() const { return unitFolder_.empty() ? userUnitFolder() : unitFolder_; }

std::string SystemdTaskScheduler::systemctl(const std::vector<std::string>& arguments) const {
  ProcessCommand command{"systemctl", {"--user"}, {}};
  command.arguments.insert(command.arguments.end(), arguments.begin(), arguments.end());
  const CommandOutput result = runForOutput(command);
  if (!result.succeeded()) {
    std::string call = "systemctl --user";
    for (const auto& argument : arguments) call += " " + argument;
    std::string why = result.errors;
    while (!why.empty() && (why.back() == '\n' || why.back() == '\r')) why.pop_back();
    throw Error(kSchedulerFailed, "\"" + call + "\" failed (exit status " + std::to_string(result.exitCode) + ")" +
                                      (why.empty() ? "" : ": " + why));
  }
  return result.output;
}

void SystemdTaskScheduler::refresh() {
  names_.clear();
  std::error_code ec;
  for (fs::directory_iterator it(folder(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    if (file.rfind("strovia-", 0) != 0 || it->path().extension() != ".timer") continue;
    try {
      fs::path service = it->path();
      service.replace_extension(".service");
      const TaskUnitValues task = readTaskUnits(readText(service), readText(it->path()));
      // Only a pair of files that carries its own name is listed: item() finds it by that name.
      if (taskUnitName(task.name) + ".timer" == file) names_.push_back(task.name);
    } catch (const Error&) {
      // A broken or foreign pair of files is no task of ours.
    }
  }
  std::sort(names_.begin(), names_.end());
}

std::vector<std::string> SystemdTaskScheduler::names() { return names_; }

ScheduledTask SystemdTaskScheduler::item(const std::string& name) {
  const std::string unit = taskUnitName(name);
  const fs::path timer = folder() / (unit + ".timer");
  const fs::path service = folder() / (unit + ".service");
  std::error_code ec;
  if (!fs::is_regular_file(timer, ec) || !fs::is_regular_file(service, ec))
    throw Error(kNoSuchTask, "There is no scheduled task named \"" + name + "\"");
  ScheduledTask task;
  task.values = readTaskUnits(readText(service), readText(timer));
  const std::string shown = systemctl({"show", "--timestamp=unix", "--property=LastTriggerUSec",
                                       "--property=NextElapseUSecRealtime", unit + ".timer"});
  std::istringstream lines(shown);
  for (std::string line; std::getline(lines, line);) {
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    const std::string value = line.substr(equals + 1);
    if (key == "LastTriggerUSec") task.lastRun = unixTimestamp(value);
    if (key == "NextElapseUSecRealtime") task.nextRun = unixTimestamp(value);
  }
  return task;
}

void SystemdTaskScheduler::save(const TaskUnitValues& task) {
  const std::string unit = taskUnitName(task.name);
  // Both texts first: a value that cannot be written leaves no file behind.
  const std::string serviceText = serviceUnitText(task);
  const std::string timerText = timerUnitText(task);
  fs::create_directories(folder());
  const fs::path service = folder() / (unit + ".service");
  const fs::path timer = folder() / (unit + ".timer");
  // What was there before, to put back when systemd does not take the task: a task is either
  // taken as saved or stays as it was, never left as files that systemd does not know of.
  std::optional<std::string> oldService;
  std::optional<std::string> oldTimer;
  std::error_code ec;
  if (fs::is_regular_file(service, ec)) oldService = readText(service);
  if (fs::is_regular_file(timer, ec)) oldTimer = readText(timer);
  try {
    writeUnit(service, serviceText);
    writeUnit(timer, timerText);
    systemctl({"daemon-reload"});
    if (task.flags & kTaskFlagDisabled) systemctl({"disable", "--now", unit + ".timer"});
    else systemctl({"enable", "--now", unit + ".timer"});
  } catch (...) {
    try {
      if (oldService) writeUnit(service, *oldService);
      else fs::remove(service, ec);
      if (oldTimer) writeUnit(timer, *oldTimer);
      else fs::remove(timer, ec);
    } catch (...) {
      // The first failure is the one to report.
    }
    throw;
  }
}

void SystemdTaskScheduler::remove(const std::string& name) {
  const std::string unit = taskUnitName(name);
  const fs::path timer = folder() / (unit + ".timer");
  std::error_code ec;
  if (!fs::is_regular_file(timer, ec)) throw Error(kNoSuchTask, "There is no scheduled task named \"" + name + "\"");
  // The timer is stopped and unhooked before its files go, so that no link is left pointing at
  // nothing; when systemctl refuses, the task stays as it was.
  systemctl({"disable", "--now", unit + ".timer"});
  fs::remove(timer);
  fs::remove(folder() / (unit + ".service"));
  systemctl({"daemon-reload"});
}

void SystemdTaskScheduler::runNow(const std::string& name) {
  const std::string unit = taskUnitName(name);
  std::error_code ec;
  if (!fs::is_regular_file(folder() / (unit + ".service"), ec))
    throw Error(kNoSuchTask, "There is no scheduled task named \"" + name + "\"");
  systemctl({"start", "--no-block", unit + ".service"});
}

TaskScheduler& taskScheduler() {
  if (g_taskScheduler) return *g_taskScheduler;
  static SystemdTaskScheduler systemd;
  return systemd;
}

void setTaskScheduler(TaskScheduler* replacement) { g_taskScheduler = replacement; }

}  // namespace strovia::platform

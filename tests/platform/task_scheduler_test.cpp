// The task scheduler on systemd user timers, driven through a fake `systemctl` on PATH: the files
// it writes, the calls it makes for each operation, what it reads back, and how a refusing
// systemctl is reported. One test runs against the real user manager when STROVIA_TEST_USER_MANAGER
// asks for it (CI has none).

#include "platform/base/error.h"
#include "platform/clock.h"
#include "platform/task_scheduler.h"
#include "support/fake_systemctl.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace strovia::platform {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Each test gets a fresh fixture: systemctl records every call the scheduler makes, and the
// scheduler writes into its own temporary unit folder. Members are initialized in declaration
// order, so units exists before scheduler is built from it.
class TaskSchedulerTest : public ::testing::Test {
 protected:
  // A daily task with flags 0 unless flags are given; tests change single fields of it.
  TaskUnitValues task(const std::string& name, std::int32_t flags = 0) {
    TaskUnitValues t;
    t.name = name;
    t.comment = "Strovia Scheduler";
    t.flags = flags;
    t.repeat = TaskRepeat::Daily;
    t.start = fromLocalTime(2026, 12, 13, 22, 0, 0);
    t.program = "/opt/strovia/strovia";
    t.arguments = {"/run", "/profile:Standard", "/dir:/backup"};
    t.workingFolder = "/opt/strovia";
    t.programHome = "/home/u/strovia";
    return t;
  }

  test::FakeSystemctl systemctl;
  fs::path units = test::makeTempDir("units");
  SystemdTaskScheduler scheduler{units};
};

TEST_F(TaskSchedulerTest, SavingAnEnabledTaskWritesBothUnitsReloadsAndEnablesItsTimer) {
  scheduler.save(task("Nightly"));
  EXPECT_TRUE(fs::is_regular_file(units / "strovia-Nightly.service"));
  EXPECT_TRUE(fs::is_regular_file(units / "strovia-Nightly.timer"));
  // The reload comes before enabling so the new files are known to systemd; the loop checks that
  // each call goes to the user manager through --user.
  EXPECT_EQ(systemctl.callLines(), (Lines{"daemon-reload", "enable --now strovia-Nightly.timer"}));
  for (const auto& call : systemctl.calls()) EXPECT_EQ(call.at(0), "--user");
}

TEST_F(TaskSchedulerTest, SavingADisabledTaskDisablesItsTimer) {
  scheduler.save(task("My backup", kTaskFlagDisabled));
  // The blank in the name becomes \x20 in the unit name, as systemd-escape writes it.
  EXPECT_EQ(systemctl.callLines(), (Lines{"daemon-reload", "disable --now strovia-My\\x20backup.timer"}));
}

TEST_F(TaskSchedulerTest, AValueThatCannotBeWrittenLeavesNoFileAndCallsNothing) {
  TaskUnitValues bad = task("Nightly");
  // A line break makes the unit text throw, and it must throw before any file is written or
  // systemctl is called.
  bad.arguments[1] = "/profile:a\nb";
  EXPECT_THROW(scheduler.save(bad), Error);
  EXPECT_TRUE(fs::is_empty(units));
  EXPECT_TRUE(systemctl.calls().empty());
}

TEST_F(TaskSchedulerTest, TasksAreListedByNameAndForeignUnitsAreLeftOut) {
  scheduler.save(task("b task"));
  scheduler.save(task("A task"));
  // A timer without the strovia- prefix and a prefixed one holding only a name must both stay out
  // of the list.
  test::writeFile(units / "other.timer", "[Timer]\nOnCalendar=daily\n");
  test::writeFile(units / "strovia-broken.timer", "[Unit]\nX-Strovia-Name=\"broken\"\n");
  // names() reports what the last refresh() found, so saving alone does not change it.
  EXPECT_TRUE(scheduler.names().empty()) << "names reflect the last refresh";
  scheduler.refresh();
  // Listed in this order although "b task" was saved first.
  EXPECT_EQ(scheduler.names(), (Lines{"A task", "b task"}));
}

TEST_F(TaskSchedulerTest, AnItemHoldsItsFilesValuesAndTheTimesSystemdReports) {
  const TaskUnitValues saved = task("Nightly");
  scheduler.save(saved);
  systemctl.clearCalls();
  // The show output gives the last trigger as a unix time after '@' and n/a for the next elapse;
  // n/a must leave nextRun empty.
  systemctl.setShowOutput("LastTriggerUSec=@1765666800\nNextElapseUSecRealtime=n/a\n");
  const ScheduledTask item = scheduler.item("Nightly");
  EXPECT_EQ(item.values, saved);
  ASSERT_TRUE(item.lastRun.has_value());
  EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(item.lastRun->time_since_epoch()).count(), 1765666800);
  EXPECT_FALSE(item.nextRun.has_value());
  EXPECT_EQ(systemctl.callLines(),
            (Lines{"show --timestamp=unix --property=LastTriggerUSec --property=NextElapseUSecRealtime "
                   "strovia-Nightly.timer"}));
  // An unknown name throws rather than giving an empty item.
  EXPECT_THROW(scheduler.item("Missing"), Error);
}

TEST_F(TaskSchedulerTest, RemovingStopsTheTimerBeforeItsFilesGo) {
  scheduler.save(task("Nightly"));
  systemctl.clearCalls();
  scheduler.remove("Nightly");
  // The timer is disabled and stopped before its files go, and the reload afterwards lets systemd
  // drop the units; a second removal finds no task and throws.
  EXPECT_EQ(systemctl.callLines(), (Lines{"disable --now strovia-Nightly.timer", "daemon-reload"}));
  EXPECT_TRUE(fs::is_empty(units));
  EXPECT_THROW(scheduler.remove("Nightly"), Error);
}

TEST_F(TaskSchedulerTest, RunNowStartsTheServiceWithoutWaitingForTheRun) {
  scheduler.save(task("Nightly"));
  systemctl.clearCalls();
  scheduler.runNow("Nightly");
  // --no-block makes systemctl return once the start is queued, so runNow does not wait for the
  // backup to finish.
  EXPECT_EQ(systemctl.callLines(), (Lines{"start --no-block strovia-Nightly.service"}));
  EXPECT_THROW(scheduler.runNow("Missing"), Error);
}

TEST_F(TaskSchedulerTest, ARefusingSystemctlIsAnErrorThatSaysWhatItSaid) {
  scheduler.save(task("Nightly"));
  // From here every systemctl call exits with status 1 and this text; the message must quote the
  // full command, the status and the text without its trailing newline.
  systemctl.failWith(1, "Failed to connect to bus: No medium found\n");
  try {
    scheduler.runNow("Nightly");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()),
              "\"systemctl --user start --no-block strovia-Nightly.service\" failed (exit status 1): Failed to "
              "connect to bus: No medium found");
  }
  // A removal that systemctl refuses keeps the task as it was.
  EXPECT_THROW(scheduler.remove("Nightly"), Error);
  // Disable is the first step of a removal, so its refusal leaves both unit files in place.
  EXPECT_TRUE(fs::is_regular_file(units / "strovia-Nightly.timer"));
  EXPECT_TRUE(fs::is_regular_file(units / "strovia-Nightly.service"));
}

TEST_F(TaskSchedulerTest, ASaveThatSystemdRefusesLeavesTheTaskAsItWas) {
  scheduler.save(task("Nightly"));
  const std::string timerBefore = test::readFile(units / "strovia-Nightly.timer");
  systemctl.failWith(1, "Failed to connect to bus\n");
  // The refused save must leave the timer file holding the text of the earlier save.
  EXPECT_THROW(scheduler.save(task("Nightly", kTaskFlagDisabled)), Error);
  EXPECT_EQ(test::readFile(units / "strovia-Nightly.timer"), timerBefore) << "the old task is kept";
  // A task that did not exist before must leave no file behind when systemd refuses it.
  EXPECT_THROW(scheduler.save(task("Weekly")), Error);
  EXPECT_FALSE(fs::exists(units / "strovia-Weekly.timer")) << "a new task that systemd refused leaves nothing";
  EXPECT_FALSE(fs::exists(units / "strovia-Weekly.service"));
  scheduler.refresh();
  // Only the earlier task is found by the refresh.
  EXPECT_EQ(scheduler.names(), (Lines{"Nightly"}));
}

TEST(TaskSchedulerFolder, TheUserUnitFolderFollowsXdgConfigHome) {
  test::ScopedEnvironmentVariable config("XDG_CONFIG_HOME", "/somewhere/config");
  // The folder is systemd/user below XDG_CONFIG_HOME.
  EXPECT_EQ(userUnitFolder(), fs::path("/somewhere/config/systemd/user"));
}

// Against the real user manager of a desktop session: STROVIA_TEST_USER_MANAGER names the session's
// runtime folder ($XDG_RUNTIME_DIR, where the manager listens); the task's files go into the user's
// real unit folder and are removed at the end.
TEST(TaskSchedulerUserManager, ATaskLivesThroughTheRealUserManager) {
  const char* runtime = std::getenv("STROVIA_TEST_USER_MANAGER");
  // Skips unless the variable is set and non-empty.
  if (!runtime || !*runtime) GTEST_SKIP() << "set STROVIA_TEST_USER_MANAGER to the session's XDG_RUNTIME_DIR to run";
  // systemctl --user reaches the manager through XDG_RUNTIME_DIR, so it is set before the
  // scheduler makes any call.
  test::ScopedEnvironmentVariable runtimeFolder("XDG_RUNTIME_DIR", runtime);
  const passwd* user = getpwuid(getuid());
  ASSERT_NE(user, nullptr);
  // Unlike the fixture, this writes into the real unit folder below the home folder that the
  // password database gives for the current user.
  SystemdTaskScheduler scheduler(fs::path(user->pw_dir) / ".config/systemd/user");
  TaskUnitValues t;
  t.name = "strovia test task";
  t.comment = "Strovia Scheduler";
  t.flags = 0;
  t.repeat = TaskRepeat::Once;
  // A one-off start a year ahead: the timer has a next elapse, so nextRun is set, and the task
  // does not run during the test.
  t.start = std::chrono::system_clock::now() + std::chrono::hours(24 * 365);
  t.program = "/bin/true";
  t.workingFolder = "/";
  t.programHome = "/tmp";
  scheduler.save(t);
  scheduler.refresh();
  const auto names = scheduler.names();
  EXPECT_NE(std::find(names.begin(), names.end(), t.name), names.end());
  EXPECT_TRUE(scheduler.item(t.name).nextRun.has_value());
  // EXPECT failures above do not stop the test, so the removal still runs and the user's unit
  // folder is left as before.
  scheduler.remove(t.name);
}

}  // namespace
}  // namespace strovia::platform

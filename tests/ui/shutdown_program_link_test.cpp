// "Start this profile from Haltwell": the close requests to a running Haltwell, the three values
// in its registry settings, its start and the two messages; and the real lookup of a running
// program through its pid file, which never signals a process that is not Haltwell.

#include "support/fake_process_runner.h"
#include "common/registry.h"
#include "platform/process_runner.h"
#include "platform/running_program.h"
#include "ui/main_form_fixture.h"
#include "ui/shutdown_program_link.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace strovia::test {
namespace {

namespace fs = std::filesystem;

// A Haltwell that closes after a given number of close requests (never, with -1).
class FakeHaltwell : public platform::RunningPrograms {
 public:
  // closesAfter_ holds how many close requests the fake takes before find stops reporting it: 0
  // means it is never found, and a negative value means it is always found.
  explicit FakeHaltwell(int closesAfter) : closesAfter_(closesAfter) {}
  // find records the program and pid file it was asked about so the test can check the link's
  // lookup, and reports the fixed pid 4242 while the fake still counts as running.
  std::optional<int> find(const fs::path& program, const fs::path& pidFile) override {
    searchedProgram = program;
    searchedPidFile = pidFile;
    // With closesAfter_ 2, the first two lookups find 4242 and the lookup after the second request
    // finds nothing; a negative count fails both tests and keeps the process found.
    if (closesAfter_ == 0 || (closesAfter_ > 0 && requests >= closesAfter_)) return std::nullopt;
    return 4242;
  }
  // askToClose counts every request and reports it as sent; the pid check fails the test if the
  // link asks any process other than the one find returned.
  bool askToClose(int pid, const fs::path&) override {
    EXPECT_EQ(pid, 4242);
    ++requests;
    return true;
  }
  int requests = 0;
  fs::path searchedProgram;
  fs::path searchedPidFile;

 private:
  int closesAfter_;
};

class ShutdownLinkTest : public MainFormTest {
 protected:
  // The link is plugged in before the fields are filled, and the profile and backup folder become
  // the "/profile:My Photos" and "/dir:/backup" parameters checked below.
  void SetUp() override {
    MainFormTest::SetUp();
    ui::plugShutdownProgramLink(*form);
    form->cmbProfiles.setText("My Photos");
    form->txtPathBackUp.setText("/backup");
  }
  std::string stored(const std::string& name) {
    return QVZ_Registry::ReadKeyV("HKEY_LOCAL_MACHINE\\Software\\QVZ\\Haltwell\\TESTER\\Settings\\" + name).toText();
  }
  // installedRunner refers to runner, so runner must be declared first; the starts the click makes
  // are recorded in runner.started().
  platform::FakeProcessRunner runner;
  platform::ScopedProcessRunner installedRunner{runner};
};

TEST_F(ShutdownLinkTest, CloseRequestsValuesStartAndMessages) {
  test::ScopedRealWaits realWaits;  // the wait's real length
  struct Case {
    const char* what;
    int closesAfter;
    bool startFails;
    int requests;
    std::vector<std::string> messages;
  };
  // A Haltwell that never closes gets six requests and then the first message; a queued ENOENT
  // start failure adds the second message, and the last case shows both messages in that order.
  const Case cases[] = {
      {"not running", 0, false, 0, {}},
      {"closes after the second request", 2, false, 2, {}},
      {"never closes", -1, false, 6, {"text 148\r\ntext 149"}},
      {"missing program file", 0, true, 0, {"text 170\r\ntext 149"}},
      {"never closes and is missing", -1, true, 6, {"text 148\r\ntext 149", "text 170\r\ntext 149"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui.clear();
    // Deleting the stored program value first makes each case prove that the click writes it
    // again.
    QVZ_Registry::DeleteKey("HKEY_LOCAL_MACHINE\\Software\\QVZ\\Haltwell\\TESTER\\Settings\\txtStartProgram");
    FakeHaltwell haltwell(c.closesAfter);
    // The fake is installed only for the click and removed right after, so the global never points
    // at a local that has gone out of scope.
    platform::setRunningPrograms(&haltwell);
    const auto startsBefore = runner.started().size();
    // A queued result carrying ENOENT makes the next start fail as it would for a missing program
    // file.
    if (c.startFails) runner.queue({0, 0, ENOENT});
    const auto before = clock.monotonicNow();

    form->cmdConfigAS.raiseClick();
    platform::setRunningPrograms(nullptr);

    EXPECT_EQ(haltwell.requests, c.requests);
    // Each request must cost at least a second of clock time, for example six seconds in the cases
    // that never close.
    EXPECT_GE(clock.monotonicNow() - before, std::chrono::seconds(c.requests)) << "a second between requests";
    std::vector<std::string> messages;
    for (const auto& box : ui.boxes()) {
      messages.push_back(box.prompt);
      EXPECT_EQ(box.title, "text 16");
      EXPECT_EQ(box.style, platform::vbCritical);
    }
    EXPECT_EQ(messages, c.messages);
    // The values are written and the start is tried in every case.
    EXPECT_EQ(stored("txtStartProgram"), programExecutable());
    // The profile name contains a space, so it is quoted as one shell word, while /dir:/backup
    // stays bare.
    EXPECT_EQ(stored("txtProgramParameters"), "/run '/profile:My Photos' /dir:/backup");
    EXPECT_EQ(QVZ_Registry::ReadKeyV("HKEY_LOCAL_MACHINE\\Software\\QVZ\\Haltwell\\TESTER\\Settings\\chkStartProgram"),
              RegValue(1));
    // Each click makes exactly one start with no arguments, because the parameters reach Haltwell
    // only through the stored values.
    ASSERT_EQ(runner.started().size(), startsBefore + 1);
    EXPECT_EQ(runner.started().back().program, programFolder() + "/../Haltwell3/Haltwell");
    EXPECT_TRUE(runner.started().back().arguments.empty());
    EXPECT_EQ(haltwell.searchedPidFile, fs::path(programFolder() + "/../Haltwell3/Haltwell.pid"));
  }
}

TEST(ShellWord, ParametersSplitBackIntoTheValuesWritten) {
  // The values include quotes, a backslash, $, *, a tab and the empty string; each must split back
  // into the same three arguments that shellWord was given.
  for (const char* value : {"Standard", "/backup", "My Photos", "it's", "a\"b", "$HOME", "*", "", "a\\b", "tab\there"}) {
    SCOPED_TRACE(value);
    const std::string text = "/run " + ui::shellWord(std::string("/profile:") + value) + " " + ui::shellWord("/dir:/x y");
    EXPECT_EQ(platform::splitArguments(text),
              (std::vector<std::string>{"/run", std::string("/profile:") + value, "/dir:/x y"}));
  }
  // A word with no special characters is left unquoted.
  EXPECT_EQ(ui::shellWord("/profile:Standard"), "/profile:Standard");
}

// The real lookup: a pid file is believed only while its process runs Haltwell's own file.
class RunningHaltwellTest : public ::testing::Test {
 protected:
  // A child still alive when a test ends is killed and reaped; a test that reaped its own child
  // sets child_ back to 0 so this step skips it.
  void TearDown() override {
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
  }
  fs::path folder = makeTempDir("Haltwell3");
  // The program file is a copy of /bin/sleep placed under Haltwell's name in its own folder.
  fs::path program = folder / "Haltwell";
  fs::path pidFile = folder / "Haltwell.pid";
  pid_t child_ = 0;
};

TEST_F(RunningHaltwellTest, AStalePidFileNamingAnotherProcessFindsNothingAndSignalsNothing) {
  fs::copy_file("/bin/sleep", program);
  // The pid file names the test process itself, which does not run program, so find must reject it
  // and askToClose must refuse to signal it.
  writeFile(pidFile, std::to_string(getpid()) + "\n");
  EXPECT_FALSE(platform::runningPrograms().find(program, pidFile).has_value());
  EXPECT_FALSE(platform::runningPrograms().askToClose(getpid(), program));
  writeFile(pidFile, "not a number\n");
  EXPECT_FALSE(platform::runningPrograms().find(program, pidFile).has_value());
  fs::remove(pidFile);
  EXPECT_FALSE(platform::runningPrograms().find(program, pidFile).has_value());
}

TEST_F(RunningHaltwellTest, ARunningHaltwellIsFoundAndClosedBySigterm) {
  fs::copy_file("/bin/sleep", program);
  child_ = fork();
  ASSERT_GE(child_, 0);
  if (child_ == 0) {
    execl(program.c_str(), "Haltwell", "30", static_cast<char*>(nullptr));
    // Exit code 127 ends the child if exec fails, so it never goes on running the test.
    _exit(127);
  }
  writeFile(pidFile, std::to_string(child_) + "\n");
  // The child has replaced itself with Haltwell once /proc shows its file.
  for (int i = 0; i < 500 && !platform::processRunsProgram(child_, program); ++i) usleep(10000);
  ASSERT_EQ(platform::runningPrograms().find(program, pidFile), std::optional<int>(child_));
  EXPECT_TRUE(platform::runningPrograms().askToClose(child_, program));
  int status = 0;
  ASSERT_EQ(waitpid(child_, &status, 0), child_);
  // child_ is cleared once the child is reaped, so TearDown does not kill a pid that may have been
  // reused.
  child_ = 0;
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  // The pid file is still on disk but now names no running Haltwell.
  EXPECT_FALSE(platform::runningPrograms().find(program, pidFile).has_value()) << "gone: the pid file is stale";
}

}  // namespace
}  // namespace strovia::test

/*
 * Checks the process-wide runner from processRunner() against real children. It covers exit codes,
 * arguments handed over word for word without a shell, start failures with errno and a text naming
 * the program, reaping of children nobody asks about, refusal for processes it did not start, and
 * termination. Because a child ends on its own time, its status is polled. splitArguments is
 * checked on shell-style quoting without expansion. FakeProcessRunner records each command and
 * plays back queued results in order.
 */
#include "platform/process_runner.h"

#include "platform/base/error.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace strovia::platform;
using namespace std::chrono_literals;

// Polls the real runner until the program has ended (the reaper records it within milliseconds).
ProcessStatus statusWhenEnded(int pid) {
  ProcessStatus status;
  // Gives up after 1000 polls 5 ms apart, about five seconds, and returns the last status, which
  // may still be Running.
  for (int i = 0; i < 1000; ++i) {
    status = processRunner().status(pid);
    if (status.state != ProcessState::Running) break;
    std::this_thread::sleep_for(5ms);
  }
  return status;
}

TEST(ProcessRunner, ReportsTheExitCodeOfARealChild) {
  // The command is program, arguments and working folder; an empty folder is passed here.
  const ProcessStart start = processRunner().start({"/bin/sh", {"-c", "exit 3"}, {}});
  ASSERT_TRUE(start.started()) << start.text;
  const ProcessStatus status = statusWhenEnded(start.pid);
  EXPECT_EQ(status.state, ProcessState::Exited);
  EXPECT_EQ(status.exitCode, 3);
}

TEST(ProcessRunner, PassesArgumentsUnchangedWithoutAShell) {
  const fs::path dir = strovia::test::makeTempDir("args");
  // If a shell read this name, ';' would run a second touch making "pwned", and $(id) and * would
  // expand; the checks below expect exactly one file with this exact name.
  const std::string name = "a b;touch pwned $(id) *";
  // A bare program name with no path is expected to start.
  const ProcessStart start = processRunner().start({"touch", {name}, dir.string()});
  ASSERT_TRUE(start.started()) << start.text;
  EXPECT_EQ(statusWhenEnded(start.pid).exitCode, 0);
  EXPECT_TRUE(fs::exists(dir / name));
  EXPECT_FALSE(fs::exists(dir / "pwned"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST(ProcessRunner, StartFailuresCarryTheReason) {
  const ProcessStart missing = processRunner().start({"/nonexistent/program", {}, {}});
  EXPECT_FALSE(missing.started());
  EXPECT_EQ(missing.error, ENOENT);
  EXPECT_NE(missing.text.find("/nonexistent/program"), std::string::npos);

  // A missing working folder fails the start; only a nonzero errno is required.
  const ProcessStart badFolder = processRunner().start({"/bin/true", {}, "/nonexistent/folder"});
  EXPECT_FALSE(badFolder.started());
  EXPECT_NE(badFolder.error, 0);

  // An empty program name does not start.
  EXPECT_FALSE(processRunner().start({"", {}, {}}).started());
}

TEST(ProcessRunner, ReapsChildrenThatNobodyAsksFor) {
  const ProcessStart start = processRunner().start({"/bin/true", {}, {}});
  ASSERT_TRUE(start.started());
  // A zombie still answers kill(pid, 0); a reaped child is gone.
  bool gone = false;
  for (int i = 0; i < 1000 && !gone; ++i) {
    // Signal 0 is not delivered and only tests whether the pid exists; ESRCH means neither a live
    // process nor a zombie remains.
    gone = kill(start.pid, 0) != 0 && errno == ESRCH;
    if (!gone) std::this_thread::sleep_for(5ms);
  }
  EXPECT_TRUE(gone);
  // The result stays known after reaping.
  EXPECT_EQ(processRunner().status(start.pid).state, ProcessState::Exited);
}

TEST(ProcessRunner, ForeignProcessesCannotBeWaitedForOrTerminated) {
  // The test process itself and an unused pid were never started by the runner.
  EXPECT_EQ(processRunner().status(getpid()).state, ProcessState::Unknown);
  EXPECT_EQ(processRunner().status(999999999).state, ProcessState::Unknown);
  EXPECT_FALSE(processRunner().terminate(getppid()));
}

TEST(ProcessRunner, TerminateEndsARunningChildOnce) {
  const ProcessStart start = processRunner().start({"sleep", {"30"}, {}});
  ASSERT_TRUE(start.started());
  EXPECT_EQ(processRunner().status(start.pid).state, ProcessState::Running);
  EXPECT_TRUE(processRunner().terminate(start.pid));
  const ProcessStatus status = statusWhenEnded(start.pid);
  EXPECT_EQ(status.state, ProcessState::Exited);
  // A child ended by SIGTERM reports Exited with 128 + SIGTERM, 143 on Linux; the second terminate
  // is refused because the child has already ended.
  EXPECT_EQ(status.exitCode, 128 + SIGTERM);
  EXPECT_FALSE(processRunner().terminate(start.pid));
}

TEST(SplitArguments, SplitsLikeAShellWithoutExpanding) {
  struct Case {
    std::string text;
    std::vector<std::string> words;
  };
  // "'it'\''s'" gives it's: a closing quote, an escaped quote, then a reopened quote, all joined
  // into one word. Backslash-newline outside quotes joins the two parts, and a lone trailing
  // backslash stays. Inside double quotes a backslash stays before an ordinary character, and
  // inside single quotes it always stays. Empty quotes make an empty word, and metacharacters are
  // plain words.
  const Case cases[] = {
      {"", {}},
      {"  \t\n ", {}},
      {"a b  c", {"a", "b", "c"}},
      {"a\tb\nc", {"a", "b", "c"}},
      {"\"a b\" c", {"a b", "c"}},
      {"'a \"b\"' c", {"a \"b\"", "c"}},
      {"a\\ b", {"a b"}},
      {"\"a\\\"b\"", {"a\"b"}},
      {"\"a\\b\"", {"a\\b"}},  // a backslash before an ordinary character stays inside "..."
      {"\"a\\\\b\"", {"a\\b"}},
      {"\"\\$HOME\"", {"$HOME"}},
      {"'a\\b'", {"a\\b"}},
      {"a\\\\b", {"a\\b"}},
      {"'it'\\''s'", {"it's"}},
      {"$HOME *.txt ; ls | x & y # z ~", {"$HOME", "*.txt", ";", "ls", "|", "x", "&", "y", "#", "z", "~"}},
      {"`id` $(id)", {"`id`", "$(id)"}},
      {"\"\"", {""}},
      {"a \"\" b", {"a", "", "b"}},
      {"a\"\"b", {"ab"}},
      {"''", {""}},
      {"--x='1 2' -y", {"--x=1 2", "-y"}},
      {"/run /profile:My Profile", {"/run", "/profile:My", "Profile"}},
      {"\"/profile:My Profile\" /dir:/tmp/x", {"/profile:My Profile", "/dir:/tmp/x"}},
      {"a\\\nb", {"ab"}},
      {"a \\\n b", {"a", "b"}},
      {"a\\", {"a\\"}},
      {"\"line1\nline2\"", {"line1\nline2"}},
      {"Müller 'Grüße'", {"Müller", "Grüße"}},
  };
  for (const auto& c : cases) EXPECT_EQ(splitArguments(c.text), c.words) << c.text;
}

TEST(SplitArguments, UnterminatedQuotesAreErrors) {
  // In each text a quote is left open: in "a \"b\\\"" the last quote is escaped, and in "x
  // 'y\"'\"" the final double quote opens and never closes.
  for (const std::string text : {"\"abc", "'abc", "a \"b\\\"", "x 'y\"'\""}) {
    EXPECT_THROW(splitArguments(text), strovia::Error) << text;
  }
}

TEST(FakeProcessRunner, RecordsStartsAndPlaysBackScripts) {
  FakeProcessRunner fake;
  // From the checks below: the first start reports Running on two status calls, then Exited with
  // 7; the second fails with ENOENT.
  fake.queue({7, 2, 0});
  fake.queue({0, 0, ENOENT});
  const ProcessStart first = fake.start({"/usr/bin/prog", {"-a"}, "/tmp"});
  const ProcessStart second = fake.start({"/missing", {}, {}});
  // With no result queued, the third start succeeds and ends with code 0.
  const ProcessStart third = fake.start({"/bin/other", {}, {}});
  ASSERT_TRUE(first.started());
  EXPECT_FALSE(second.started());
  EXPECT_EQ(second.error, ENOENT);
  ASSERT_TRUE(third.started());

  EXPECT_EQ(fake.status(first.pid).state, ProcessState::Running);
  EXPECT_EQ(fake.status(first.pid).state, ProcessState::Running);
  EXPECT_EQ(fake.status(first.pid).state, ProcessState::Exited);
  EXPECT_EQ(fake.status(first.pid).exitCode, 7);
  EXPECT_EQ(fake.status(third.pid).exitCode, 0);
  EXPECT_EQ(fake.status(12345).state, ProcessState::Unknown);

  const std::vector<ProcessCommand> expected = {
      {"/usr/bin/prog", {"-a"}, "/tmp"}, {"/missing", {}, {}}, {"/bin/other", {}, {}}};
  // The failed start is recorded too, in call order.
  EXPECT_EQ(fake.started(), expected);
}

}  // namespace

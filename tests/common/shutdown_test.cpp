// Ending the session: the modes of ExitWindowsSession, and the logind requests behind them, always
// through fakes (a fake session control, or a fake process runner in place of systemctl).

#include "common/shutdown.h"
#include "support/fake_clock.h"
#include "support/fake_process_runner.h"
#include "support/fake_session_control.h"

#include "common/log_capture.h"
#include "platform/clock.h"
#include "platform/process_runner.h"
#include "platform/session_end.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

namespace {

using namespace strovia::platform;
using strovia::test::FreshErrorLog;

// The place under which ExitWindowsSession files its reports; reportsOf counts log entries made
// under this exact text, so it must match what the code logs.
constexpr const char* kPlace = "ExitWindowsSession of Modul QVZ_modShutDown";

// Each test gets a fresh error log and a fake session control installed through
// ScopedSessionControl; members are built in order, so session exists before installed takes it
// and outlives it at the end.
class ExitWindowsSessionTest : public FreshErrorLog {
 protected:
  FakeSessionControl session;
  ScopedSessionControl installed{session};
};

TEST_F(ExitWindowsSessionTest, EachModeAsksForItsEndOfTheSession) {
  struct Case {
    std::int32_t mode;
    SessionEnd expected;
  };
  // Modes 8 and 1 both power off, 2 reboots, and 4, 0 and 16 all log off, so a mode outside the
  // table falls back to logging off.
  for (const Case& c : {Case{8, SessionEnd::PowerOff}, Case{1, SessionEnd::PowerOff}, Case{2, SessionEnd::Reboot},
                        Case{4, SessionEnd::LogOff}, Case{0, SessionEnd::LogOff}, Case{16, SessionEnd::LogOff}}) {
    // The fake keeps every request it gets, so the list is cleared before each mode; that checks
    // each call makes exactly one request.
    session.requests.clear();
    QVZ_modShutDown::ExitWindowsSession(c.mode, 1);
    EXPECT_EQ(session.requests, std::vector<SessionEnd>{c.expected}) << "mode " << c.mode;
  }
  // No request was refused, so no call wrote to the error log.
  EXPECT_TRUE(logLines().empty());
}

// The two steps are checked apart: exitWindowsFlags turns mode, force and version number into
// flags, and sessionEndOfFlags turns flags into the request. The version only matters for force 2,
// e.g. mode 8 with force 1 gives 13 at version 0 and at 23.
TEST(ExitWindowsFlags, ModeAndForceGiveTheSessionEndFlags) {
  using namespace QVZ_modShutDown;
  struct Case {
    std::int32_t mode;
    std::int32_t force;
    int winVersion;
    std::uint32_t flags;
    SessionEnd asked;
  };
  for (const Case& c : {
           Case{8, 1, 0, 13, SessionEnd::PowerOff},   // the run's forced power off
           Case{8, 1, 23, 13, SessionEnd::PowerOff},
           Case{1, 0, 0, 1, SessionEnd::PowerOff},
           Case{2, 0, 0, 3, SessionEnd::Reboot},
           Case{2, 1, 22, 7, SessionEnd::Reboot},
           Case{4, 1, 0, 4, SessionEnd::LogOff},
           Case{4, 0, 22, 0, SessionEnd::LogOff},
           Case{8, 2, 22, 0x19, SessionEnd::PowerOff},  // force if hung from version number 22 on
           Case{8, 2, 21, 13, SessionEnd::PowerOff},    // below it: as force 1
           Case{4, 2, 0, 4, SessionEnd::LogOff},        // Linux (0): as force 1
           Case{2, 3, 0, 3, SessionEnd::Reboot},        // another force adds nothing
           Case{16, 0, 0, 0, SessionEnd::LogOff},       // a mode outside the table logs off
           Case{-1, 1, 0, 4, SessionEnd::LogOff},
       }) {
    EXPECT_EQ(exitWindowsFlags(c.mode, c.force, c.winVersion), c.flags)
        << "mode " << c.mode << " force " << c.force << " version " << c.winVersion;
    // The flags alone decide the request, so both rows whose flags are 0 ask to log off.
    EXPECT_EQ(sessionEndOfFlags(c.flags), c.asked) << "flags " << c.flags;
  }
}

TEST_F(ExitWindowsSessionTest, ARefusedRequestIsLogged) {
  // The fake refuses with this reason, which ExitWindowsSession must carry into the log.
  session.refusal = "systemctl --no-ask-password poweroff ended with exit code 1";
  QVZ_modShutDown::ExitWindowsSession(8, 1);
  // Exactly one report under kPlace, and its last line holds the fake's reason.
  ASSERT_EQ(reportsOf(kPlace), 1);
  EXPECT_NE(logLines().back().find("exit code 1"), std::string::npos) << logLines().back();
}

// LogindSessionControl runs against a fake process runner and a fake clock, so waiting on a child
// takes no real time; both are installed before logind is built.
class LogindSessionControlTest : public ::testing::Test {
 protected:
  FakeProcessRunner runner;
  ScopedProcessRunner installedRunner{runner};
  FakeClock clock;
  ScopedClock installedClock{clock};
  LogindSessionControl logind;
};

TEST_F(LogindSessionControlTest, StartsSystemctlOrLoginctlWithoutAShellAndWaitsForTheAnswer) {
  setenv("XDG_SESSION_ID", "c7", 1);
  // The queued triple is the fake child's exit code, the polls before it answers and an errno for
  // a failed start, as the three cases of the failure test show.
  runner.queue({0, 3, 0});  // answers after three polls
  // An empty string is success; any other text is the reason it failed.
  EXPECT_EQ(logind.endSession(SessionEnd::PowerOff), "");
  EXPECT_EQ(logind.endSession(SessionEnd::Reboot), "");
  EXPECT_EQ(logind.endSession(SessionEnd::LogOff), "");
  // Without XDG_SESSION_ID the log-off names the session "self", as the last expected command
  // shows.
  unsetenv("XDG_SESSION_ID");
  EXPECT_EQ(logind.endSession(SessionEnd::LogOff), "");
  // Each command is compared as a program plus its own argument list, so nothing goes through a
  // shell.
  EXPECT_EQ(runner.started(), (std::vector<ProcessCommand>{
                                  {"systemctl", {"--no-ask-password", "poweroff"}, {}},
                                  {"systemctl", {"--no-ask-password", "reboot"}, {}},
                                  {"loginctl", {"terminate-session", "c7"}, {}},
                                  {"loginctl", {"terminate-session", "self"}, {}},
                              }));
}

TEST_F(LogindSessionControlTest, AFailureComesBackAsTheReason) {
  runner.queue({1, 0, 0});
  EXPECT_EQ(logind.endSession(SessionEnd::PowerOff), "systemctl --no-ask-password poweroff ended with exit code 1");

  // A start that fails with ENOENT must still name the program in its reason; its wording is not
  // fixed.
  runner.queue({0, 0, ENOENT});
  EXPECT_NE(logind.endSession(SessionEnd::PowerOff).find("systemctl"), std::string::npos);

  // Far more polls than logind waits for, so it gives up, and the child it gave up on is
  // terminated exactly once.
  runner.queue({0, 1000000, 0});  // never answers
  EXPECT_EQ(logind.endSession(SessionEnd::PowerOff), "systemctl --no-ask-password poweroff did not answer");
  EXPECT_EQ(runner.terminated().size(), 1u);
}

}  // namespace

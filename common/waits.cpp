#include "common/waits.h"

#include "common/error_log.h"
#include "platform/base/error.h"
#include "platform/clock.h"
#include "platform/event_pump.h"
#include "platform/process_runner.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

namespace QVZ_ShellAndWait {
namespace {

// Short enough that the window stays smooth, long enough that a wait costs no processor time.
constexpr auto kPollPause = std::chrono::milliseconds(10);
constexpr const char* kPlace = "fWait of Modul QVZ_ShellAndWait";

// This procedure reports under "Common" where every other gives the product name.
void reportCurrent(long step) {
  const strovia::ErrorDescription error = strovia::describeCurrentException();
  QVZ_ErrorLog::ReportError(true, "Common", kPlace, step, error.number, error.text);
}

}  // namespace

std::int32_t fWait(std::int32_t processId) {
  using strovia::platform::ProcessState;
  auto& runner = strovia::platform::processRunner();
  try {
    strovia::platform::ProcessStatus status = runner.status(processId);
    while (status.state == ProcessState::Running) {
      try {
        DoEvents();
      } catch (...) {
        reportCurrent(3);  // a handler failed inside the wait: logged, the wait goes on
      }
      strovia::platform::clock().pause(kPollPause);
      status = runner.status(processId);
    }
    if (status.state == ProcessState::Exited) return status.exitCode;
    throw strovia::Error(5, "Cannot wait for process " + std::to_string(processId) +
                                ": it was not started by this program or its end could not be observed");
  } catch (...) {
    reportCurrent(1);
  }
  return kWaitFailed;
}

}  // namespace QVZ_ShellAndWait

namespace QVZ_Time {
namespace {

using std::chrono::duration_cast;
using std::chrono::nanoseconds;

constexpr auto kPollPause = std::chrono::milliseconds(10);

// How far the current time of day lies from its value rounded to the whole second, half to even:
// negative when the rounding went up. 10.4 s gives +0.4 s, 10.6 s gives -0.4 s, 10.5 s gives
// +0.5 s, 11.5 s gives -0.5 s.
nanoseconds offsetFromRoundedSecond(std::chrono::system_clock::time_point wall) {
  const auto sinceEpoch = duration_cast<nanoseconds>(wall.time_since_epoch());
  auto whole = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
  const nanoseconds fraction = sinceEpoch - whole;
  const nanoseconds half = std::chrono::milliseconds(500);
  const bool roundUp = fraction > half || (fraction == half && whole.count() % 2 != 0);
  return roundUp ? fraction - std::chrono::seconds(1) : fraction;
}

// The test suite shortens the program's fixed waits (the pause after each FTP command, a disc's settle
// time, the wait after starting a program) with STROVIA_WAIT_SECOND_MS=N: each second of them lasts
// N milliseconds (0 to 1000), counted from the call. Unset or not such a number, a second is a second.
std::optional<std::chrono::milliseconds> shortenedSecond() {
  const char* value = std::getenv("STROVIA_WAIT_SECOND_MS");
  if (value == nullptr || *value == '\0') return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const long millis = std::strtol(value, &end, 10);
  if (errno != 0 || *end != '\0' || millis < 0 || millis > 1000) return std::nullopt;
  return std::chrono::milliseconds(millis);
}

nanoseconds waitDuration(std::int32_t seconds, std::chrono::system_clock::time_point wall) {
  if (const auto second = shortenedSecond()) return seconds > 0 ? *second * std::int64_t{seconds} : nanoseconds(0);
  // The time of day and the epoch share their fractions of a second: whole days have whole seconds.
  return std::chrono::seconds(seconds) - offsetFromRoundedSecond(wall);
}

}  // namespace

void Wait(std::int32_t seconds) {
  auto& clock = strovia::platform::clock();
  try {
    const nanoseconds duration = waitDuration(seconds, clock.wallNow());
    const auto deadline = clock.monotonicNow() + duration_cast<std::chrono::steady_clock::duration>(duration);
    for (auto now = clock.monotonicNow(); now < deadline; now = clock.monotonicNow()) {
      DoEvents();
      clock.pause(std::min<std::chrono::milliseconds>(
          kPollPause, std::chrono::ceil<std::chrono::milliseconds>(deadline - now)));
    }
  } catch (...) {
    strovia::reportCurrentException("Wait of Modul QVZ_Time", 0);
  }
  try {
    DoEvents();
  } catch (...) {
    strovia::reportCurrentException("Wait of Modul QVZ_Time", 0);
  }
}

std::chrono::milliseconds fixedWaitLength(std::int32_t seconds) {
  if (const auto second = shortenedSecond()) return *second * std::int64_t{seconds};
  return std::chrono::seconds(seconds);
}

}  // namespace QVZ_Time

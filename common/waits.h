#pragma once
// The two waits that keep the window alive while the caller waits: both let pending window messages
// run (DoEvents) on every pass, so a repaint or a click on Stop is handled inside the wait, and
// both yield the processor for a moment between passes instead of spinning.

#include <chrono>
#include <cstdint>

namespace QVZ_ShellAndWait {

// What fWait returns when it cannot wait for the process: a process id this program did not start
// through the process runner, or one whose end could not be observed. Every such case is written
// to the error log. (0 is a real exit code and is never used to mean failure.)
inline constexpr std::int32_t kWaitFailed = -1;

// Waits until the program started with `processId` (a pid from strovia::platform::processRunner())
// has ended and returns its exit code: 0 to 255, or 128 + the signal that ended it. A program
// that has already ended gives its exit code at once. No exit code is special (259 included).
std::int32_t fWait(std::int32_t processId);

}  // namespace QVZ_ShellAndWait

namespace QVZ_Time {

// Waits `seconds` counted from the current time of day rounded to the whole second (a half goes to
// the even second): 2 seconds started at 10.4 s end at 12 s, started at 10.6 s they end at 13 s.
// The rounding is taken from the wall clock's fraction of a second; the time itself is measured on
// the monotonic clock, so a wait across midnight or a clock change ends on time. 0 or a negative
// number returns at once or within half a second.
void Wait(std::int32_t seconds);

// The length of a fixed wait of `seconds` that another component keeps (the wait for another
// program's lock on a database), shortened in tests as the waits above are.
std::chrono::milliseconds fixedWaitLength(std::int32_t seconds);

}  // namespace QVZ_Time

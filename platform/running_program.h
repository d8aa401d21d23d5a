#pragma once
// Another program of the desktop that this program asks to close: it is found through the pid file
// it keeps, and a pid counts only while /proc/PID/exe still names that program's file, so a stale
// pid file whose number now belongs to some other process never leads to a signal. Asking it to
// close sends SIGTERM, after the same check once more.
//
// Tests install a fake that plays a program closing after a given number of requests, or never.

#include <filesystem>
#include <optional>

namespace strovia::platform {

class RunningPrograms {
 public:
  virtual ~RunningPrograms() = default;
  // The pid of the running `programFile` named by `pidFile`; nothing when the file is missing or
  // unreadable or the pid is not (or no longer) that program.
  virtual std::optional<int> find(const std::filesystem::path& programFile, const std::filesystem::path& pidFile) = 0;
  // Asks the process to end; false when it is no longer `programFile` or the signal failed.
  [[nodiscard]] virtual bool askToClose(int pid, const std::filesystem::path& programFile) = 0;
};

// Whether process `pid` runs `programFile` (both resolved to their real paths).
bool processRunsProgram(int pid, const std::filesystem::path& programFile);

// The programs in use: the operating system's (pid file, /proc, SIGTERM) unless a test installed others.
RunningPrograms& runningPrograms();
// Installs `replacement` (not owned); nullptr restores the operating system's.
void setRunningPrograms(RunningPrograms* replacement);

}  // namespace strovia::platform

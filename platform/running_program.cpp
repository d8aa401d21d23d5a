/*
 * Finds another program through its pid file and asks it to end with SIGTERM. Both steps first
 * check that /proc/PID/exe still resolves to the program's canonical file. runningPrograms()
 * returns the system implementation unless setRunningPrograms installed a replacement.
 */
#include "platform/running_program.h"

#include <csignal>
#include <fstream>
#include <string>
#include <system_error>

namespace strovia::platform {
namespace {

namespace fs = std::filesystem;

class SystemPrograms : public RunningPrograms {
 public:
  std::optional<int> find(const fs::path& programFile, const fs::path& pidFile) override {
    std::ifstream in(pidFile);
    long pid = 0;
    // Only pids from 2 to 0x3FFFFFFF pass, so the int cast cannot overflow and pid 1 is never
    // used; a file without a number also gives nothing.
    if (!(in >> pid) || pid <= 1 || pid > 0x3FFFFFFF) return std::nullopt;
    if (!processRunsProgram(static_cast<int>(pid), programFile)) return std::nullopt;
    return static_cast<int>(pid);
  }
  bool askToClose(int pid, const fs::path& programFile) override {
    if (!processRunsProgram(pid, programFile)) return false;
    return ::kill(pid, SIGTERM) == 0;
  }
};

RunningPrograms* g_runningPrograms = nullptr;

}  // namespace

bool processRunsProgram(int pid, const fs::path& programFile) {
  if (pid <= 0) return false;
  std::error_code ec;
  const fs::path running = fs::read_symlink(fs::path("/proc") / std::to_string(pid) / "exe", ec);
  if (ec) return false;
  const fs::path expected = fs::canonical(programFile, ec);
  if (ec) return false;
  // A link that cannot be read, because the process is gone or access is denied, counts as not
  // running the program.
  return running == expected;
}

RunningPrograms& runningPrograms() {
  if (g_runningPrograms) return *g_runningPrograms;
  static SystemPrograms system;
  return system;
}

void setRunningPrograms(RunningPrograms* replacement) { g_runningPrograms = replacement; }

}  // namespace strovia::platform

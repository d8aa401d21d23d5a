#include "platform/process_runner.h"

#include "platform/spawn_signals.h"

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unordered_map>

extern char** environ;

namespace strovia::platform {
namespace {

// The children of the real runner. Each has a small reaper thread that sleeps in waitid() until the
// child ends: the child is reaped at once even when nobody ever asks for it, and the user-interface
// thread only ever looks up the recorded result. The reaper first waits without reaping (WNOWAIT)
// and records the end under the lock before it reaps, so a pid seen as running under the lock
// still belongs to our child and terminate() cannot signal a stranger that reused the number.
struct ChildTable {
  std::mutex mutex;
  std::unordered_map<int, ProcessStatus> children;
};

// Never destroyed: reaper threads may still be waiting when the program exits.
ChildTable& childTable() {
  static ChildTable* table = new ChildTable;
  return *table;
}

int exitCodeOf(const siginfo_t& info) {
  if (info.si_code == CLD_EXITED) return info.si_status;
  return 128 + info.si_status;  // killed or dumped: the signal, as a shell reports it
}

void reap(int pid) {
  siginfo_t info{};
  int rc;
  do {
    rc = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
  } while (rc != 0 && errno == EINTR);

  ChildTable& table = childTable();
  std::lock_guard lock(table.mutex);
  ProcessStatus& status = table.children[pid];
  if (rc == 0) {
    status = {ProcessState::Exited, exitCodeOf(info)};
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  } else {
    // Someone else collected it (SIGCHLD ignored, or a foreign waitpid): its end is unknown.
    status = {ProcessState::Unknown, 0};
  }
}

class PosixSpawnAttributes {
 public:
  PosixSpawnAttributes() {
    posix_spawnattr_init(&attr_);
    posix_spawn_file_actions_init(&actions_);
    setDefaultSignals(attr_);
  }
  ~PosixSpawnAttributes() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attr_);
  }
  PosixSpawnAttributes(const PosixSpawnAttributes&) = delete;
  PosixSpawnAttributes& operator=(const PosixSpawnAttributes&) = delete;

  int changeFolder(const std::string& folder) {
    return posix_spawn_file_actions_addchdir_np(&actions_, folder.c_str());
  }
  const posix_spawnattr_t* attributes() const { return &attr_; }
  const posix_spawn_file_actions_t* actions() const { return &actions_; }

 private:
  posix_spawnattr_t attr_;
  posix_spawn_file_actions_t actions_;
};

ProcessStart failedStart(const ProcessCommand& command, int error) {
  return {0, error, "Cannot start \"" + command.program + "\": " + std::strerror(error)};
}

class PosixProcessRunner : public ProcessRunner {
 public:
  ProcessStart start(const ProcessCommand& command) override {
    if (command.program.empty()) return failedStart(command, ENOENT);
    std::vector<char*> argv;
    argv.reserve(command.arguments.size() + 2);
    argv.push_back(const_cast<char*>(command.program.c_str()));
    for (const auto& argument : command.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    PosixSpawnAttributes spawn;
    if (!command.workingFolder.empty()) {
      if (int rc = spawn.changeFolder(command.workingFolder); rc != 0) return failedStart(command, rc);
    }

    ChildTable& table = childTable();
    pid_t pid = 0;
    {
      // Held across the spawn so that the reaper of this child cannot record it before it is listed.
      std::lock_guard lock(table.mutex);
      const int rc =
          posix_spawnp(&pid, command.program.c_str(), spawn.actions(), spawn.attributes(), argv.data(), environ);
      if (rc != 0) return failedStart(command, rc);
      table.children[pid] = {ProcessState::Running, 0};
    }
    try {
      std::thread(reap, static_cast<int>(pid)).detach();
    } catch (const std::system_error&) {
      // No reaper: do not leave an unwatched child behind.
      kill(pid, SIGKILL);
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
      std::lock_guard lock(table.mutex);
      table.children.erase(pid);
      return failedStart(command, EAGAIN);
    }
    return {static_cast<int>(pid), 0, {}};
  }

  ProcessStatus status(int pid) override {
    ChildTable& table = childTable();
    std::lock_guard lock(table.mutex);
    auto it = table.children.find(pid);
    return it == table.children.end() ? ProcessStatus{} : it->second;
  }

  bool terminate(int pid) override {
    ChildTable& table = childTable();
    std::lock_guard lock(table.mutex);
    auto it = table.children.find(pid);
    if (it == table.children.end() || it->second.state != ProcessState::Running) return false;
    return kill(pid, SIGTERM) == 0;
  }
};

PosixProcessRunner g_posixRunner;
ProcessRunner* g_runner = &g_posixRunner;

}  // namespace

ProcessRunner& processRunner() { return *g_runner; }
void setProcessRunner(ProcessRunner* replacement) { g_runner = replacement ? replacement : &g_posixRunner; }

}  // namespace strovia::platform

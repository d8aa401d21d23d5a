#pragma once
// A process runner for tests.

#include "platform/process_runner.h"
#include <cstddef>
#include <vector>

namespace strovia::platform {

// A runner for tests of callers: starts nothing, records every command and plays back scripted
// results in the order they were queued (an unscripted start succeeds and exits 0 at once).
class FakeProcessRunner : public ProcessRunner {
 public:
  struct Script {
    int exitCode = 0;
    int runningPolls = 0;  // status() answers Running this many times before Exited
    int startError = 0;    // non-zero: the start fails with this errno
  };

  void queue(Script script) { scripts_.push_back(script); }
  const std::vector<ProcessCommand>& started() const { return started_; }
  const std::vector<int>& terminated() const { return terminated_; }

  ProcessStart start(const ProcessCommand& command) override;
  ProcessStatus status(int pid) override;
  bool terminate(int pid) override;

 private:
  struct Child {
    int pid;
    Script script;
    bool exited;
  };
  Child* find(int pid);

  std::vector<Script> scripts_;
  std::size_t nextScript_ = 0;
  std::vector<ProcessCommand> started_;
  std::vector<int> terminated_;
  std::vector<Child> children_;
  int nextPid_ = 4000;
};

}  // namespace strovia::platform

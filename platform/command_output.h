#pragma once
// Runs a short command from an argument list (never a shell), waits for it and hands back its exit
// status and what it wrote to standard output and standard error. For commands that answer at once
// (systemctl): a command still running after `timeout` is killed and reported as failed, so a hung
// command never hangs the window.

#include "platform/process_runner.h"

#include <chrono>
#include <string>

namespace strovia::platform {

struct CommandOutput {
  int exitCode = -1;   // as the process runner reports it; -1 when it could not be started
  std::string output;  // standard output
  std::string errors;  // standard error, or why it could not be started or was killed
  bool succeeded() const { return exitCode == 0; }
};

CommandOutput runForOutput(const ProcessCommand& command, std::chrono::milliseconds timeout = std::chrono::seconds(30));

}  // namespace strovia::platform

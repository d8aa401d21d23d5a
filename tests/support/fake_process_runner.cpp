/*
 * Hands out queued scripts one per start, in order. Each child keeps its own copy of its script,
 * so status can count down the running polls and terminate can overwrite the exit code.
 */
#include "support/fake_process_runner.h"

#include <cstring>

namespace strovia::platform {

FakeProcessRunner::Child* FakeProcessRunner::find(int pid) {
  for (auto& child : children_) {
    if (child.pid == pid) return &child;
  }
  return nullptr;
}

ProcessStart FakeProcessRunner::start(const ProcessCommand& command) {
  started_.push_back(command);
  const Script script = nextScript_ < scripts_.size() ? scripts_[nextScript_++] : Script{};
  if (script.startError != 0) {
    // A failed start consumes its script and records the command but makes no child.
    return {0, script.startError, "Cannot start \"" + command.program + "\": " + std::strerror(script.startError)};
  }
  children_.push_back({nextPid_++, script, false});
  return {children_.back().pid, 0, {}};
}

ProcessStatus FakeProcessRunner::status(int pid) {
  Child* child = find(pid);
  if (!child) return {};
  if (!child->exited && child->script.runningPolls > 0) {
    --child->script.runningPolls;
    return {ProcessState::Running, 0};
  }
  child->exited = true;
  return {ProcessState::Exited, child->script.exitCode};
}

bool FakeProcessRunner::terminate(int pid) {
  Child* child = find(pid);
  // Only a child that would still answer Running can be terminated; its exit code becomes 128 plus
  // SIGTERM's 15.
  if (!child || child->exited || child->script.runningPolls == 0) return false;
  terminated_.push_back(pid);
  child->exited = true;
  child->script.exitCode = 128 + 15;
  return true;
}

}  // namespace strovia::platform

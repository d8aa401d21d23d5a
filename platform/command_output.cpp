/*
 * Runs a program with posix_spawnp and captures its standard output and standard error through two
 * close-on-exec pipes, with stdin read from /dev/null and the working folder changed when one is
 * given. After the spawn the parent closes its write ends, then polls both read ends until each
 * reaches end of file or the timeout runs out, when the child is killed. Finally waitpid reaps the
 * child and its status becomes the exit code.
 */
#include "platform/command_output.h"

#include "platform/spawn_signals.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace strovia::platform {
namespace {

struct Pipe {
  int fds[2] = {-1, -1};
  ~Pipe() { closeBoth(); }
  bool open() { return pipe2(fds, O_CLOEXEC) == 0; }
  void closeEnd(int end) {
    if (fds[end] >= 0) ::close(fds[end]);
    fds[end] = -1;
  }
  void closeBoth() {
    closeEnd(0);
    closeEnd(1);
  }
};

int exitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A child ended by a signal reports 128 plus the signal number, as shells do: SIGKILL (9) gives
  // 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

CommandOutput runForOutput(const ProcessCommand& command, std::chrono::milliseconds timeout) {
  CommandOutput result;
  Pipe out;
  Pipe err;
  if (!out.open() || !err.open()) {
    result.errors = std::string("Cannot open a pipe: ") + std::strerror(errno);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out.fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err.fds[1], STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (!command.workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, command.workingFolder.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  setDefaultSignals(attributes);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(command.program.c_str()));
  for (const auto& argument : command.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, command.program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (rc != 0) {
    result.errors = "Cannot start \"" + command.program + "\": " + std::strerror(rc);
    return result;
  }
  // The parent must drop its copies of the write ends, or read would never see end of file after
  // the child exits.
  out.closeEnd(1);
  err.closeEnd(1);

  const auto deadline = std::chrono::steady_clock::now() + timeout;
  bool killed = false;
  pollfd fds[2] = {{out.fds[0], POLLIN, 0}, {err.fds[0], POLLIN, 0}};
  std::string* targets[2] = {&result.output, &result.errors};
  int open = 2;
  while (open > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Once the deadline passes the child is killed and reading stops; the output read so far is
    // kept.
    if (left.count() <= 0) {
      kill(pid, SIGKILL);
      killed = true;
      break;
    }
    const int ready = poll(fds, 2, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        targets[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exitCode = exitCodeOf(status);
  if (killed) {
    result.exitCode = -1;
    result.errors += "\"" + command.program + "\" did not answer in time and was ended";
  }
  return result;
}

}  // namespace strovia::platform

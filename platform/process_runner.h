#pragma once
// Starting other programs: the program before and after a backup, the system tools. A program is
// started from its path and an argument list, never through a shell, so nothing in a parameter
// text can run a second command. Every child that the runner starts is reaped by it, whether or
// not anyone waits for it, so none is left behind as a zombie.
//
// Exit codes: a program that exits gives its exit status (0 to 255); one ended by a signal gives
// 128 + the signal number, as a shell reports it.

#include <memory>
#include <string>
#include <vector>

namespace strovia::platform {

// What to start: `program` is a path, or a bare name that is looked up in PATH; `arguments` follow
// the program's own name (argv[0] is `program`); `workingFolder` empty means the current one.
struct ProcessCommand {
  std::string program;
  std::vector<std::string> arguments;
  std::string workingFolder;

  bool operator==(const ProcessCommand&) const = default;
};

struct ProcessStart {
  int pid = 0;       // above 0 when the program was started
  int error = 0;     // errno of the failed start
  std::string text;  // why it could not be started, for the error log
  bool started() const { return pid > 0; }
};

enum class ProcessState {
  Running,
  Exited,   // `exitCode` holds its exit code
  Unknown,  // not a program this runner started (or its end could not be observed): cannot be waited for
};

struct ProcessStatus {
  ProcessState state = ProcessState::Unknown;
  int exitCode = 0;
};

class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  virtual ProcessStart start(const ProcessCommand& command) = 0;
  // Whether the program is still running, never blocks. A program that has ended keeps answering
  // Exited with its code.
  virtual ProcessStatus status(int pid) = 0;
  // Asks a running program to end (SIGTERM). False when it is not one of ours or has already ended.
  [[nodiscard]] virtual bool terminate(int pid) = 0;
};

// The runner in use: the real one unless a test installed another.
ProcessRunner& processRunner();
// Installs `replacement` (not owned); nullptr restores the real runner.
void setProcessRunner(ProcessRunner* replacement);

class ScopedProcessRunner {
 public:
  explicit ScopedProcessRunner(ProcessRunner& runner) { setProcessRunner(&runner); }
  ~ScopedProcessRunner() { setProcessRunner(nullptr); }
  ScopedProcessRunner(const ScopedProcessRunner&) = delete;
  ScopedProcessRunner& operator=(const ScopedProcessRunner&) = delete;
};

// Splits a parameter text ("command line" of a profile) into arguments the way a POSIX shell splits
// words: blanks, tabs and line breaks separate; single quotes keep everything literally; double
// quotes keep everything but \" \\ \$ \` and backslash-newline; an unquoted backslash keeps the next
// character ("a\ b" is one argument). Nothing is expanded: $, `, globs, ~, ;, |, & and # are
// ordinary characters. An empty quoted word ("") is an empty argument. An unterminated quote throws
// strovia::Error.
std::vector<std::string> splitArguments(const std::string& parameters);

}  // namespace strovia::platform

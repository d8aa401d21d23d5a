#pragma once
// The user's programs before and after a backup ("Run program before backup", "Run program after
// backup"): started from the program's path and an argument list split from its parameter text
// (platform/process_runner.h: split as a shell splits words, nothing expanded), never through a
// shell; then the run waits for its end, waits a number of seconds, or goes on at once. Both waits
// keep the window alive.
//
// A program that is not there is passed over without a word. A parameter text that cannot be split
// (an unterminated quote), a program that cannot be started and a seconds box that holds no number
// are written to the error log; the run goes on.

#include <string>

namespace strovia::engine {

enum class ProgramWait { None, ForExit, Seconds };

struct UserProgram {
  std::string path;        // txtPathBefore / txtPathAfter (blanks at the ends are ignored)
  std::string parameters;  // txtCommandlineBefore / txtCommandlineAfter
  ProgramWait wait = ProgramWait::None;
  std::string seconds;     // txtWaitSecondsBefore / txtWaitSecondsAfter, for ProgramWait::Seconds
};

// Starts `program` when it exists and waits as it says; the news box shows the path and text 220.
// `place` and `step` name the caller in the error log.
void runUserProgram(const UserProgram& program, const std::string& place, long step);

// The program before the backup, and the program after it, as the main window's boxes give them;
// `ticked` says whether the box that switches it on is ticked.
UserProgram programBefore(bool& ticked);
UserProgram programAfter(bool& ticked);

}  // namespace strovia::engine

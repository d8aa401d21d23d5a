#pragma once
// The text of the systemd user units that hold a scheduled task: one ".service" that runs the
// program and one ".timer" that starts it, both named after the task. What goes into a unit file is
// quoted the way systemd reads it back, so that a profile name or folder with blanks, "%", "$",
// quotes or backslashes reaches the program unchanged as one argument:
//
//   ExecStart=           every word in double quotes, \ and " escaped, % doubled (systemd's
//                        specifiers) and $ doubled (systemd's variable expansion);
//   Environment=         one quoted assignment, \ and " escaped, % doubled;
//   WorkingDirectory=    the folder itself, % doubled;
//   X-Strovia-* keys     the task's own values (name, comment, flags, schedule), % doubled.
//
// A control character (a line break above all, which would end the line and let the rest become
// a key of its own) cannot be written into a unit: it is refused with strovia::Error.

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace strovia::platform {

// How often a task's timer fires.
enum class TaskRepeat { Once, Daily, Weekly, Monthly };

// What a task runs and when. `start` is the first run, in local time; a repeating task fires again
// at the same time of day on every following day, on the same weekday, or on the same day of the
// month.
struct TaskUnitValues {
  std::string name;
  std::string comment;
  std::int32_t flags = 0;
  std::int32_t triggerType = 1;
  TaskRepeat repeat = TaskRepeat::Once;
  std::chrono::system_clock::time_point start;
  std::string program;  // absolute path of the executable
  std::vector<std::string> arguments;
  std::string workingFolder;
  std::string programHome;  // STROVIA_HOME of the run: the profiles it reads

  bool operator==(const TaskUnitValues&) const = default;
};

// The unit name of a task without its suffix: "strovia-" and the name escaped as systemd-escape
// escapes a text (letters, digits, "_" and "." stay, a leading "." and every other byte become
// "\xNN", "/" becomes "-"). Throws when the name is empty or the unit name would be too long.
std::string taskUnitName(const std::string& taskName);

// One word of ExecStart= in double quotes.
std::string quoteExecWord(const std::string& word);
// ExecStart='s value: the program and its arguments, each quoted. A program path holding a quote or
// a backslash is refused: systemd would not start it.
std::string execStartLine(const std::string& program, const std::vector<std::string>& arguments);
// Splits an ExecStart= value written by execStartLine back into its words.
std::vector<std::string> splitExecLine(const std::string& line);

// The two unit files of a task.
std::string serviceUnitText(const TaskUnitValues& task);
std::string timerUnitText(const TaskUnitValues& task);
// systemd's calendar expression for the task's schedule ("2026-12-13 01:05:00", "*-*-* 01:05:00",
// "Sun *-*-* 01:05:00", "*-*-13 01:05:00").
std::string calendarExpression(TaskRepeat repeat, std::chrono::system_clock::time_point start);

// Keys of a unit file, "Section.Key" -> value as written (the last one wins).
std::map<std::string, std::string> readUnitKeys(const std::string& text);
// The task read back from its two unit files. Throws when a needed key is missing or malformed.
TaskUnitValues readTaskUnits(const std::string& serviceText, const std::string& timerText);

// The key words of the schedule in the X-Strovia-Repeat key.
const char* repeatKeyword(TaskRepeat repeat);

}  // namespace strovia::platform

/*
 * Turns a task's values into the text of its .service and .timer units and parses that text back.
 * Writers go through refuseControlCharacters, quoted and doublePercent; readers split a unit with
 * readUnitKeys, fetch keys with key, and undo the quoting with unquoteAt, unquoteValue and
 * parseLocal. Each reader must use the same dollar rule as its writer: the program path,
 * Environment= and the X-Strovia values keep "$" single, while program arguments double it. Every
 * error raised in this file carries kBadValue.
 */
#include "platform/systemd_units.h"

#include "platform/base/error.h"
#include "platform/clock.h"

#include <cstdio>
#include <ctime>
#include <sstream>

namespace strovia::platform {
namespace {

constexpr long kBadValue = 5;             // an invalid procedure call: the value cannot be written
constexpr std::size_t kMaxUnitName = 256;  // systemd's limit, suffix included
constexpr const char* kUnitPrefix = "strovia-";
// Indexed by std::tm's tm_wday, which counts from Sunday as 0, so the order must stay Sunday
// first.
constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Tab and newline count as control characters too, so a value holding a tab is refused just like
// one holding a line break.
bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

void refuseControlCharacters(const std::string& text, const char* what) {
  for (unsigned char c : text)
    if (isControl(c)) throw Error(kBadValue, std::string("A control character cannot be written into a scheduled task (") + what + ")");
}

// Used for WorkingDirectory=, which is written without quotes; readTaskUnits halves each "%%"
// again when it reads the folder back.
std::string doublePercent(const std::string& text) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '%') out += '%';
  }
  return out;
}

// A text in double quotes with \ and " escaped; `doubleDollar` for words that systemd expands.
std::string quoted(const std::string& text, bool doubleDollar) {
  std::string out = "\"";
  for (char c : text) {
    // The backslash goes before the character it escapes. For example, 50% $x with doubleDollar
    // set becomes "50%% $$x".
    if (c == '\\' || c == '"') out += '\\';
    out += c;
    if (c == '%') out += '%';
    if (c == '$' && doubleDollar) out += '$';
  }
  return out + "\"";
}

// Reads one quoted word of our own writing at `pos` (which points at the opening quote).
std::string unquoteAt(const std::string& line, std::size_t& pos, bool dollarDoubled) {
  // On entry pos must sit on the opening quote; on return it points just past the closing quote,
  // which is how splitExecLine moves on to the next word.
  if (pos >= line.size() || line[pos] != '"') throw Error(kBadValue, "A scheduled task's unit file holds an unquoted value");
  std::string out;
  for (++pos; pos < line.size(); ++pos) {
    const char c = line[pos];
    if (c == '"') {
      ++pos;
      return out;
    }
    // A backslash takes the next character as it is. A backslash as the very last character falls
    // through to the plain case and ends in the unterminated-quote error.
    if (c == '\\' && pos + 1 < line.size()) {
      out += line[++pos];
    } else if ((c == '%' || (c == '$' && dollarDoubled)) && pos + 1 < line.size() && line[pos + 1] == c) {
      out += c;
      ++pos;
    } else {
      out += c;
    }
  }
  throw Error(kBadValue, "A scheduled task's unit file holds an unterminated quote");
}

std::string unquoteValue(const std::string& value, bool dollarDoubled) {
  std::size_t pos = 0;
  std::string out = unquoteAt(value, pos, dollarDoubled);
  // Anything after the closing quote, even a blank, makes the whole value malformed.
  if (pos != value.size()) throw Error(kBadValue, "A scheduled task's unit file holds a malformed value");
  return out;
}

std::string localText(std::chrono::system_clock::time_point instant, const char* format) {
  const std::tm t = localTime(instant);
  char buffer[64];
  std::strftime(buffer, sizeof buffer, format, &t);
  return buffer;
}

std::chrono::system_clock::time_point parseLocal(const std::string& text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  char tail = 0;
  // A result of exactly 6 means the seventh conversion found nothing, so any character after the
  // seconds makes it fail. The accepted shape is "YYYY-MM-DD HH:MM:SS", as timerUnitText writes
  // it.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6 || mo < 1 ||
      mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59)
    throw Error(kBadValue, "A scheduled task's unit file holds a malformed start time: " + text);
  return fromLocalTime(y, mo, d, h, mi, s);
}

// Looks up a "Section.Key" name in the map from readUnitKeys; a missing key is an error, never an
// empty value.
std::string key(const std::map<std::string, std::string>& keys, const std::string& name) {
  auto it = keys.find(name);
  if (it == keys.end()) throw Error(kBadValue, "A scheduled task's unit file has no " + name);
  return it->second;
}

}  // namespace

// Once, and any value outside the four named ones, falls through to "once".
const char* repeatKeyword(TaskRepeat repeat) {
  switch (repeat) {
    case TaskRepeat::Daily: return "daily";
    case TaskRepeat::Weekly: return "weekly";
    case TaskRepeat::Monthly: return "monthly";
    case TaskRepeat::Once: break;
  }
  return "once";
}

std::string taskUnitName(const std::string& taskName) {
  if (taskName.empty()) throw Error(kBadValue, "A scheduled task needs a name");
  std::string out = kUnitPrefix;
  for (std::size_t i = 0; i < taskName.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(taskName[i]);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                       (c == '.' && i > 0);
    if (plain) {
      out += static_cast<char>(c);
    } else if (c == '/') {
      out += '-';
    } else {
      // Each escaped byte costs four characters. A blank (0x20) becomes "\x20", so "my task" gives
      // "strovia-my\x20task".
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    }
  }
  // The check counts ".service", the longer of the two suffixes, so the ".timer" name fits as
  // well. The 8-character prefix and 8-character suffix leave 240 characters for the escaped name.
  if (out.size() + std::string(".service").size() > kMaxUnitName)
    throw Error(kBadValue, "The name of the scheduled task is too long: " + taskName);
  return out;
}

// Arguments double "$" because systemd expands variables in them; splitExecLine reads every word
// after the first with that same rule.
std::string quoteExecWord(const std::string& word) {
  refuseControlCharacters(word, "a program argument");
  return quoted(word, true);
}

std::string execStartLine(const std::string& program, const std::vector<std::string>& arguments) {
  refuseControlCharacters(program, "the program");
  if (program.empty() || program.front() != '/') throw Error(kBadValue, "A scheduled task needs the program's absolute path");
  // systemd starts no executable whose path holds a quote or a backslash, however it is quoted.
  if (program.find_first_of("\\\"'") != std::string::npos)
    throw Error(kBadValue, "A scheduled task cannot start a program whose path holds a quote or a backslash: " + program);
  // systemd expands no variables in the path it starts, so its "$" stays single.
  std::string line = quoted(program, false);
  // Words are joined by a single blank, which splitExecLine skips between quoted words.
  for (const auto& argument : arguments) line += " " + quoteExecWord(argument);
  return line;
}

// Only the first word is read with single dollars, matching execStartLine, which quotes the
// program path without doubling them. unquoteAt advances pos past each word it reads.
std::vector<std::string> splitExecLine(const std::string& line) {
  std::vector<std::string> words;
  std::size_t pos = 0;
  while (pos < line.size()) {
    if (line[pos] == ' ') {
      ++pos;
      continue;
    }
    words.push_back(unquoteAt(line, pos, !words.empty()));
  }
  return words;
}

std::string calendarExpression(TaskRepeat repeat, std::chrono::system_clock::time_point start) {
  const std::string time = localText(start, "%H:%M:%S");
  switch (repeat) {
    case TaskRepeat::Daily: return "*-*-* " + time;
    case TaskRepeat::Weekly: return std::string(kWeekdays[localTime(start).tm_wday]) + " *-*-* " + time;
    case TaskRepeat::Monthly: return localText(start, "*-*-%d ") + time;
    case TaskRepeat::Once: break;
  }
  // Once gives the full local date and time, so the timer matches a single instant.
  return localText(start, "%Y-%m-%d ") + time;
}

std::string serviceUnitText(const TaskUnitValues& task) {
  refuseControlCharacters(task.workingFolder, "the working folder");
  refuseControlCharacters(task.programHome, "the program folder");
  const std::string& folder = task.workingFolder;
  // systemd trims blanks around a value and joins a line ending in "\" with the next one.
  if (folder.empty() || folder.front() != '/' || folder.back() == ' ' || folder.back() == '\\')
    throw Error(kBadValue, "A scheduled task cannot run in the folder \"" + folder + "\"");
  std::ostringstream out;
  out << "[Unit]\n"
      << "Description=Strovia scheduled backup\n"
      << "\n[Service]\n"
      << "Type=oneshot\n"
      << "ExecStart=" << execStartLine(task.program, task.arguments) << "\n"
      << "WorkingDirectory=" << doublePercent(folder) << "\n"
      << "Environment=" << quoted("STROVIA_HOME=" + task.programHome, false) << "\n";
  return out.str();
}

std::string timerUnitText(const TaskUnitValues& task) {
  // Only the name and the comment hold free text here. Flags and triggerType are written as
  // numbers and the repeat as one keyword, so they need no quoting.
  refuseControlCharacters(task.name, "the task's name");
  refuseControlCharacters(task.comment, "the task's comment");
  std::ostringstream out;
  // The X-Strovia keys sit in [Unit], so readTaskUnits finds them as "Unit.X-Strovia-...". The
  // start is stored separately in local time, to the second, because the calendar expression of a
  // repeating task no longer holds the start date.
  out << "[Unit]\n"
      << "Description=Strovia scheduled backup\n"
      << "X-Strovia-Name=" << quoted(task.name, false) << "\n"
      << "X-Strovia-Comment=" << quoted(task.comment, false) << "\n"
      << "X-Strovia-Flags=" << task.flags << "\n"
      << "X-Strovia-TriggerType=" << task.triggerType << "\n"
      << "X-Strovia-Repeat=" << repeatKeyword(task.repeat) << "\n"
      << "X-Strovia-Start=" << localText(task.start, "%Y-%m-%d %H:%M:%S") << "\n"
      << "\n[Timer]\n"
      << "OnCalendar=" << calendarExpression(task.repeat, task.start) << "\n"
      << "\n[Install]\n"
      << "WantedBy=timers.target\n";
  return out.str();
}

std::map<std::string, std::string> readUnitKeys(const std::string& text) {
  std::map<std::string, std::string> keys;
  std::istringstream in(text);
  std::string line;
  std::string section;
  while (std::getline(in, line)) {
    // Lines starting with "#" or ";" are comments. Lines with no "=" are skipped rather than
    // refused.
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
      continue;
    }
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    // Neither key nor value is trimmed, so "Name = x" would be stored under "Unit.Name " with the
    // value " x"; the texts written here never put blanks around "=". A later key of the same name
    // replaces an earlier one.
    keys[section + "." + line.substr(0, equals)] = line.substr(equals + 1);
  }
  return keys;
}

TaskUnitValues readTaskUnits(const std::string& serviceText, const std::string& timerText) {
  const auto service = readUnitKeys(serviceText);
  const auto timer = readUnitKeys(timerText);
  TaskUnitValues task;
  task.name = unquoteValue(key(timer, "Unit.X-Strovia-Name"), false);
  task.comment = unquoteValue(key(timer, "Unit.X-Strovia-Comment"), false);
  try {
    // For text that is no number, std::stol throws std::invalid_argument or std::out_of_range, and
    // both derive from std::logic_error.
    task.flags = static_cast<std::int32_t>(std::stol(key(timer, "Unit.X-Strovia-Flags")));
    task.triggerType = static_cast<std::int32_t>(std::stol(key(timer, "Unit.X-Strovia-TriggerType")));
  } catch (const std::logic_error&) {
    throw Error(kBadValue, "A scheduled task's unit file holds a malformed number");
  }
  const std::string repeat = key(timer, "Unit.X-Strovia-Repeat");
  // An unknown keyword leaves repeat at its default, Once, instead of failing.
  for (TaskRepeat r : {TaskRepeat::Once, TaskRepeat::Daily, TaskRepeat::Weekly, TaskRepeat::Monthly})
    if (repeat == repeatKeyword(r)) task.repeat = r;
  task.start = parseLocal(key(timer, "Unit.X-Strovia-Start"));

  std::vector<std::string> words = splitExecLine(key(service, "Service.ExecStart"));
  if (words.empty()) throw Error(kBadValue, "A scheduled task's unit file names no program");
  task.program = words.front();
  task.arguments.assign(words.begin() + 1, words.end());
  std::string folder = key(service, "Service.WorkingDirectory");
  // Each "%%" loses one "%" and the search goes on just after it. So "a%%%%b" becomes "a%%b",
  // which is what doublePercent made of "a%%b".
  for (std::size_t at = folder.find("%%"); at != std::string::npos; at = folder.find("%%", at + 1)) folder.erase(at, 1);
  task.workingFolder = folder;
  const std::string environment = unquoteValue(key(service, "Service.Environment"), false);
  const std::string prefix = "STROVIA_HOME=";
  // rfind at position 0 matches only when the prefix stands at the very start.
  if (environment.rfind(prefix, 0) != 0) throw Error(kBadValue, "A scheduled task's unit file names no program folder");
  task.programHome = environment.substr(prefix.size());
  return task;
}

}  // namespace strovia::platform

// The unit files of a scheduled task: golden texts for arguments that systemd would otherwise
// change (blanks, "%", "$", quotes, backslashes), each checked by systemd's own verifier, the
// refusal of line breaks, the unit names against systemd-escape, and the way back from the files.

#include "platform/base/error.h"
#include "platform/clock.h"
#include "platform/systemd_units.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace strovia::platform {
namespace {

namespace fs = std::filesystem;
using test::makeTempDir;
using test::runProgram;
using test::writeFile;

// Builds a task whose values hold the characters systemd treats specially in unit files: an
// apostrophe and '%' in the name, a blank in an argument, and '%', '$', quotes and a backslash in
// the folder argument.
TaskUnitValues trickyTask(const std::string& program, const std::string& folder) {
  TaskUnitValues task;
  task.name = "Night's backup 50%";
  task.comment = "Strovia Scheduler";
  task.flags = 4;
  task.triggerType = 1;
  task.repeat = TaskRepeat::Weekly;
  task.start = fromLocalTime(2026, 12, 13, 1, 5, 0);  // a Sunday
  task.program = program;
  task.arguments = {"/run", "/profile:My Photos", "/dir:" + folder + "/50% off/$HOME/\"q\"/a\\b"};
  task.workingFolder = folder;
  task.programHome = folder;
  return task;
}

TEST(SystemdUnits, ServiceAndTimerOfTrickyArgumentsMatchTheirGoldenTexts) {
  const TaskUnitValues task = trickyTask("/opt/a b/strovia", "/home/u/My $ 100%");
  // '%' becomes '%%' and '$' becomes '$$' where systemd would expand them, and each ExecStart word
  // is double-quoted with inner quotes and backslashes escaped. WorkingDirectory and Environment
  // keep '$' as it is but still double '%'.
  EXPECT_EQ(serviceUnitText(task),
            "[Unit]\n"
            "Description=Strovia scheduled backup\n"
            "\n[Service]\n"
            "Type=oneshot\n"
            "ExecStart=\"/opt/a b/strovia\" \"/run\" \"/profile:My Photos\" "
            "\"/dir:/home/u/My $$ 100%%/50%% off/$$HOME/\\\"q\\\"/a\\\\b\"\n"
            "WorkingDirectory=/home/u/My $ 100%%\n"
            "Environment=\"STROVIA_HOME=/home/u/My $ 100%%\"\n");
  // The timer carries the task's own values in X-Strovia- keys so the task can be read back, and
  // the name's '%' is doubled there too. A weekly start becomes the weekday followed by the start
  // time.
  EXPECT_EQ(timerUnitText(task),
            "[Unit]\n"
            "Description=Strovia scheduled backup\n"
            "X-Strovia-Name=\"Night's backup 50%%\"\n"
            "X-Strovia-Comment=\"Strovia Scheduler\"\n"
            "X-Strovia-Flags=4\n"
            "X-Strovia-TriggerType=1\n"
            "X-Strovia-Repeat=weekly\n"
            "X-Strovia-Start=2026-12-13 01:05:00\n"
            "\n[Timer]\n"
            "OnCalendar=Sun *-*-* 01:05:00\n"
            "\n[Install]\n"
            "WantedBy=timers.target\n");
}

TEST(SystemdUnits, SystemdVerifiesTheUnitsOfTrickyValues) {
  // A real program in a folder whose name needs every kind of quoting: the verifier checks that
  // the path it reads back names an executable file.
  const fs::path root = makeTempDir("units");
  // A folder name with a blank, '$', '%', double quotes and a backslash, so every quoting rule is
  // exercised.
  const fs::path folder = root / "My $ 100% \"x\" a\\b";
  fs::create_directories(folder);
  const fs::path program = root / "pro gram $ 100%" / "strovia";
  fs::create_directories(program.parent_path());
  // The verifier needs an executable file at the program path; a copy of /bin/true supplies one.
  fs::copy_file("/bin/true", program);
  for (TaskRepeat repeat : {TaskRepeat::Once, TaskRepeat::Daily, TaskRepeat::Weekly, TaskRepeat::Monthly}) {
    SCOPED_TRACE(repeatKeyword(repeat));
    TaskUnitValues task = trickyTask(program.string(), folder.string());
    task.repeat = repeat;
    task.start = fromLocalTime(2030, 1, 31, 23, 59, 0);
    const std::string unit = taskUnitName(task.name);
    const fs::path units = makeTempDir("verify");
    writeFile(units / (unit + ".service"), serviceUnitText(task));
    writeFile(units / (unit + ".timer"), timerUnitText(task));
    std::string output;
    // Both units are verified together so the timer finds the service of the same name that it
    // starts; --man=no skips the check for man pages.
    const int status = runProgram({"systemd-analyze", "verify", "--man=no", (units / (unit + ".timer")).string(),
                                   (units / (unit + ".service")).string()},
                                  &output);
    EXPECT_EQ(status, 0) << output;
    // A zero exit is not enough: any output line naming the unit counts as a failure.
    EXPECT_EQ(output.find(unit), std::string::npos) << output;
  }
}

TEST(SystemdUnits, ControlCharactersAreRefusedNotWritten) {
  const TaskUnitValues good = trickyTask("/opt/strovia", "/home/u");
  struct Case {
    const char* what;
    void (*spoil)(TaskUnitValues&);
  };
  // Each case spoils one field of a good task. A line break could begin a new unit key, as the
  // first case's ExecStartPre shows, so control characters must throw Error rather than be
  // written. Relative programs, program paths with a quote or backslash, and a folder ending in a
  // backslash are refused too.
  const Case cases[] = {
      {"argument with a line break", [](TaskUnitValues& t) { t.arguments[1] = "/profile:a\nExecStartPre=/bin/rm"; }},
      {"argument with a carriage return", [](TaskUnitValues& t) { t.arguments[2] = "/dir:a\rb"; }},
      {"program with a tab", [](TaskUnitValues& t) { t.program = "/opt/a\tb"; }},
      {"folder with a line break", [](TaskUnitValues& t) { t.workingFolder = "/home/u\n[Install]"; }},
      {"program folder with DEL", [](TaskUnitValues& t) { t.programHome = "/home/\x7f"; }},
      {"relative program", [](TaskUnitValues& t) { t.program = "strovia"; }},
      {"program path with a quote", [](TaskUnitValues& t) { t.program = "/opt/\"a\"/strovia"; }},
      {"program path with a backslash", [](TaskUnitValues& t) { t.program = "/opt/a\\b/strovia"; }},
      {"folder ending in a backslash", [](TaskUnitValues& t) { t.workingFolder = "/home/u\\"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TaskUnitValues task = good;
    c.spoil(task);
    EXPECT_THROW(serviceUnitText(task), Error);
  }
  TaskUnitValues named = good;
  named.name = "two\nlines";
  EXPECT_THROW(timerUnitText(named), Error);
  // quoteExecWord refuses a line break on its own, not only through the unit texts.
  EXPECT_THROW(quoteExecWord("a\nb"), Error);
}

TEST(SystemdUnits, UnitNamesAreEscapedAsSystemdEscapeDoes) {
  // Names with blanks, dots, non-ASCII letters, '%', '$', a slash and quotes; systemd-escape's
  // output, without its trailing newline, is the expected value.
  for (const char* name : {"Nightly", "My backup", "a-b_c.d", ".hidden", "Ünïcode ß", "50% $off", "x/y", "'quoted'"}) {
    SCOPED_TRACE(name);
    std::string expected;
    ASSERT_EQ(runProgram({"systemd-escape", "--", name}, &expected), 0);
    while (!expected.empty() && expected.back() == '\n') expected.pop_back();
    EXPECT_EQ(taskUnitName(name), "strovia-" + expected);
  }
  EXPECT_THROW(taskUnitName(""), Error);
  // Each '#' escapes to four characters, so 100 of them give 400, beyond systemd's 255-character
  // limit for a unit name.
  EXPECT_THROW(taskUnitName(std::string(100, '#')), Error) << "too long once escaped";
}

TEST(SystemdUnits, TheTaskReadBackFromItsFilesIsTheTaskWritten) {
  const TaskUnitValues task = trickyTask("/opt/a $b%/strovia", "/home/u/My $ 100% \"x\" a\\b");
  // readTaskUnits parses both texts back; equality needs every value, with the '%%' and '$$'
  // escapes undone, to round-trip.
  EXPECT_EQ(readTaskUnits(serviceUnitText(task), timerUnitText(task)), task);
  TaskUnitValues blanks = task;
  blanks.name = "  spaced  ";
  // The name's outer blanks must survive the quoted X-Strovia-Name value, and empty, blank and
  // backslash-and-quote arguments must survive quoting.
  blanks.arguments = {"", " ", "\\\"\\"};
  EXPECT_EQ(readTaskUnits(serviceUnitText(blanks), timerUnitText(blanks)), blanks);
  // splitExecLine must undo execStartLine word for word, including a blank inside a word and a
  // lone quote.
  EXPECT_EQ(splitExecLine(execStartLine("/p", {"a b", "%", "$", "\""})),
            (std::vector<std::string>{"/p", "a b", "%", "$", "\""}));
}

TEST(SystemdUnits, CalendarExpressionsOfTheFourSchedules) {
  const auto start = fromLocalTime(2026, 12, 9, 7, 30, 15);  // a Wednesday
  // Once keeps the full start; daily keeps only the time, weekly adds the weekday, monthly keeps
  // the day of the month.
  EXPECT_EQ(calendarExpression(TaskRepeat::Once, start), "2026-12-09 07:30:15");
  EXPECT_EQ(calendarExpression(TaskRepeat::Daily, start), "*-*-* 07:30:15");
  EXPECT_EQ(calendarExpression(TaskRepeat::Weekly, start), "Wed *-*-* 07:30:15");
  EXPECT_EQ(calendarExpression(TaskRepeat::Monthly, start), "*-*-09 07:30:15");
}

}  // namespace
}  // namespace strovia::platform

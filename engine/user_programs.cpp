/*
 * Starts the user's programs before and after a run, and reads their settings from the main
 * window. programBefore and programAfter turn a check box, path, parameters, seconds text and wait
 * option into a UserProgram, and report the tick through `ticked`. runUserProgram starts the
 * program, then waits for its exit, waits a number of seconds, or does not wait. A missing file is
 * skipped silently. A failed start, or an error while waiting, is reported under the caller's
 * place and step instead of being thrown.
 */
#include "engine/user_programs.h"

#include "common/error_log.h"
#include "common/file_operations.h"
#include "common/language.h"
#include "common/number_text.h"
#include "common/text_ids.h"
#include "common/waits.h"
#include "forms/main_form.h"
#include "platform/base/error.h"
#include "platform/base/text.h"
#include "platform/process_runner.h"

#include <cmath>
#include <limits>

namespace strovia::engine {
namespace {

// The seconds are rounded to the nearest whole number: "2.6" gives 3.
std::int32_t wholeSeconds(const std::string& text) {
  const double seconds = std::nearbyint(textToDouble(text));
  // The test is negated so that NaN, for which every comparison is false, also throws.
  if (!(seconds >= std::numeric_limits<std::int32_t>::min() && seconds <= std::numeric_limits<std::int32_t>::max()))
    throw Error(kErrOverflow, "Overflow");
  return static_cast<std::int32_t>(seconds);
}

bool selected(const controls::OptionButtonArray& options, int index) {
  // An index missing from the control array counts as not selected.
  return options.contains(index) && options(index).Value();
}

// A program's boxes; `forExit` and `seconds` are the indexes of its two waiting options.
UserProgram programOf(const controls::CheckBox& box, const controls::TextBox& path, const controls::TextBox& parameters,
                      const controls::TextBox& seconds, const controls::OptionButtonArray& waits, int forExit,
                      int waitSeconds, bool& ticked) {
  ticked = box.Value() == controls::vbChecked;
  UserProgram program{path.Text(), parameters.Text(), ProgramWait::None, seconds.Text()};
  // Waiting for exit is tested first; with neither option selected, the program does not wait.
  if (selected(waits, forExit)) program.wait = ProgramWait::ForExit;
  else if (selected(waits, waitSeconds)) program.wait = ProgramWait::Seconds;
  return program;
}

}  // namespace

void runUserProgram(const UserProgram& program, const std::string& place, long step) {
  std::string path = program.path;
  if (!QVZ_File_Dir::FileExists(path)) return;  // trims `path`
  fMainForm().RtbNews1.setText(path + " " + langText(kTextIsBeingStarted));
  try {
    platform::ProcessCommand command{path, platform::splitArguments(program.parameters), {}};
    const platform::ProcessStart start = platform::processRunner().start(command);
    // A start that fails without an error number still throws, with the number 5.
    if (!start.started()) throw Error(start.error != 0 ? start.error : 5, start.text);
    switch (program.wait) {
      case ProgramWait::None:
        break;
      case ProgramWait::ForExit:
        QVZ_ShellAndWait::fWait(start.pid);
        break;
      case ProgramWait::Seconds:
        // A bad seconds text throws here, after the program has already started, and is reported
        // below.
        QVZ_Time::Wait(wholeSeconds(program.seconds));
        break;
    }
  } catch (...) {
    reportCurrentException(place, step);
  }
}

// The program is built even when its box is unticked, so the caller must test `ticked`.
UserProgram programBefore(bool& ticked) {
  auto& form = fMainForm();
  // 0 "Do not wait", 1 "Wait for exit", 2 "Wait" (seconds).
  return programOf(form.chkRunBefore, form.txtPathBefore, form.txtCommandlineBefore, form.txtWaitSecondsBefore,
                   form.optWaitBefore, 1, 2, ticked);
}

UserProgram programAfter(bool& ticked) {
  auto& form = fMainForm();
  // 3 "Wait" (seconds), 4 "Wait for exit", 5 "Do not wait".
  return programOf(form.chkRunAfter, form.txtPathAfter, form.txtCommandlineAfter, form.txtWaitSecondsAfter,
                   form.optWaitAfter, 4, 3, ticked);
}

}  // namespace strovia::engine

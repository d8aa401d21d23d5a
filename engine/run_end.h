#pragma once
// The run's end.
//
// The summary in the news box (runSummary) shows the outcome line txtNews, the run's totals from
// the run state (engine/run_totals.h; not in "File sync", which counts no files), the free space of the destination as the last media update
// showed it in txtRemainSpace, and the status bar's first panel.
//
// The end of a run started from the window (endOfRun): the outcome in txtNews (text 121 and the
// date for a completed run, 120 for a stopped one, 362 for a failed one; spoken too; below it, for
// a run that took no file, how many files the filters left out, when they left out any), the summary
// in the news box, the archive object released, the idle state, the statistics written and read
// back, the closing sound or a beep, and, when "Forced shutdown (PowerOff) after backup run" is
// ticked, the power-off and the program's exit. The date of the last backup (lblLastBackupDate),
// which "Incremental (since last backup date)" compares with, becomes the start time of this run
// only when it completed: files changed while it ran are taken again next time, and a stopped or
// failed run leaves the date where it was.
//
// The end of a "/run" run (endOfUnattendedRun) has no window to show it: the outcome goes into
// g_RunOutcome (the program's exit status), the date of the last backup is stored in the profile
// when the run completed, and one report is written: where the backup went on standard output,
// or why it did not on standard error. A completed run that took no file ends its report with how
// many files the filters left out, or, when they left out none, with "No file was new or changed.".

#include "common/program_values.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace strovia::engine {

// The news box's text after a run: txtNews, the totals and the status bar's first panel.
std::string runSummary();

// The end of a run started from the window.
void endOfRun(RunOutcome outcome);
// The end of a run started with "/run".
void endOfUnattendedRun(RunOutcome outcome);

}  // namespace strovia::engine

#pragma once
// The backup run: the main window's cmdBackUpNow, from the Start button or "/run" to the closing
// totals, on the window thread, letting window messages run between files so the Stop button and
// the progress display stay alive. MainForm::cmdBackUpNow guards against a second run and calls it
// through the window's runBackup seam, which start-up plugs.
//
// The road of one run:
//   - running state, totals reset, start time taken (wall clock for dates, monotonic for the time
//     shown in txtBackUpTime, so a run across midnight has a positive duration)
//   - a start from the window saves the settings; the temporary folder is emptied, but only after
//     the guard of common/temp_folder_guard.h has accepted it: a refused folder is left as it is,
//     the user is told why, and the run ends at once (nothing deleted, no program run)
//   - the destination is checked (A_Strovia_Disk::Update_Media)
//   - the program before the backup (engine/user_programs.h)
//   - "File sync": the folder synchronisation, then on at the program after the backup
//   - the backup list: the special backups' work folders, then the ticked folders and files
//   - ZIP mode: the archive limits, room in the temporary folder for 1.2 parts, the first part
//   - the walk: each file through its attributes, the filters and the backup type, to the ZIP
//     writer or the file copy; folders and files that lie inside the temporary folder or the
//     destination folder are left out (a ticked folder that holds them would otherwise archive
//     the part being written)
//   - the last part is delivered (a run that added no file delivers nothing)
//   - the program after the backup
//   - clean-up: run log and archive closed, the temporary folder deleted (after the guard; kept
//     when a part could not be delivered, as it holds that part's only copy), and every
//     archive-bit clear that no delivery committed is discarded (engine/archive_state_store.h);
//     "Current archive" then names the last part the run delivered, or nothing
//   - "/run": the outcome is recorded (g_RunOutcome, the program's exit status) and written to
//     standard output; otherwise the end of engine/run_end.h follows.
//
// How the run ends: a run that reached its normal end with every part delivered (and, in "File
// copy" mode, every taken file copied) is Completed; one the Stop button (or a refused new medium)
// ended is Stopped; every other one is Failed: the temporary folder refused, the destination not
// usable, the preparation of the mode failed, a delivery or copy failed (runState().deliveryFailed),
// a chosen file was not backed up (engine/files_not_backed_up.h: the count and the first reason go
// to the error log, the news and standard error), or an error in the run's own code, which is logged with the run's state (place "cmdStroviaNow")
// before the run goes on at its after-backup step.
//
// The Stop button: the walk goes no further than the file it is on, and the work on that file
// ends at once where it is long (its split, the compression of a member, the encryption of a full
// part: each asks stopTestOfRun() between its blocks). From then on no part is encrypted, copied,
// uploaded or burnt and no age clean-up runs; a copy under way is finished or leaves nothing under
// a final name. Archive parts delivered before the click stay. The unfinished part is abandoned without
// being finished and goes with the temporary folder; every file not delivered keeps its archive
// bit.

namespace strovia::engine {

// The run itself (fMainForm.cmdBackUpNow without the guard of MainForm::cmdBackUpNow).
void cmdBackUpNow();

}  // namespace strovia::engine

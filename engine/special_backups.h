#pragma once
// The special backups: the step of a ZIP run (while the special-backups frame is shown) that fills
// the work folders of the temporary folder before the walk, which then archives them like any
// ticked folder (their files pass the same attribute test and filters).
//
//   "System registry"       the registry store (platform/registry.h) exported in ".reg" or ".txt"
//                           form as registry/YYYYMMDD_HHMMSS_registry.reg (or .txt)
//   the mail program        its store folders (engine/dbx_files.h) added to the backup list, and
//                           its identity and account keys exported into outlooke/
//   the mail program's data file, the system state, each user-defined item:
//                           jobs of another operating system's backup tool. Linux has no such tool: each
//                           job is one error-log line and one news line "not available" naming its
//                           command line, and the run goes on: such a line never fails the run.
//                           The window shows these boxes, but a tick answers with the "not
//                           available in this version" notice and is taken back, also when a loaded
//                           profile holds it. "Add file" answers with the same notice, so only a
//                           profile file written by hand holds user-defined items; each one is a
//                           job, ticked or not.
//
// An export that cannot be written leaves the registry out of the backup: it is reported and the
// run ends as failed. A store lookup that fails is a failure of the run itself (thrown to the run).

#include "platform/process_runner.h"

#include <string>

namespace strovia::engine {

// The backup tool's program.
inline constexpr const char* kBackupTool = "ntbackup.exe";

// The backup tool's jobs, as argument lists. `tempFolder` ends in "/"; `typeWord` is
// g_SysStateBackupType ("incremental", "normal", "copy" or "differential").
platform::ProcessCommand outlookBackupJob(const std::string& outlookPath, const std::string& tempFolder,
                                          const std::string& typeWord);
platform::ProcessCommand systemStateJob(const std::string& tempFolder, const std::string& typeWord);
platform::ProcessCommand userDefinedJob(const std::string& item, const std::string& tempFolder,
                                        const std::string& typeWord);

// The command as one line for the log: the program and its arguments, blank-separated; an argument
// that is empty or holds a blank or a quotation mark is put between quotation marks.
std::string commandLineText(const platform::ProcessCommand& command);

// The step itself, on the main window's options.
void RunSpecialBackups();

}  // namespace strovia::engine

/*
 * Points the separate Haltwell program at this program. It locates Haltwell in a sibling folder,
 * closes a running Haltwell, writes the start command into Haltwell's registry settings, and
 * starts Haltwell again. cmdConfigAS_Click runs these steps in that order, each inside
 * skipOnError, so a failing step does not stop the later ones. A box appears only when Haltwell
 * would not close or was not started. shellWord quotes the profile and folder so that the
 * parameters text splits back into the same words.
 */
#include "ui/shutdown_program_link.h"

#include "common/handler_steps.h"
#include "common/language.h"
#include "common/path_strings.h"
#include "common/program_folder.h"
#include "common/registry.h"
#include "common/system_info.h"
#include "common/text_ids.h"
#include "common/waits.h"
#include "forms/main_form.h"
#include "platform/process_runner.h"
#include "platform/running_program.h"
#include "platform/ui_services.h"
#include "platform/base/text.h"

namespace strovia::ui {
namespace {

// Each request is followed by one Wait(1), so six requests give Haltwell about six waits to close.
constexpr int kCloseRequests = 6;

void showError(const std::string& text) {
  skipOnError([&] { platform::MsgBox(text, platform::vbCritical | platform::vbOKOnly, langText(kTextErrorTitle)); });
}

}  // namespace

std::string haltwellProgramFile() { return programFolder() + "/../Haltwell3/Haltwell"; }
std::string haltwellPidFile() { return programFolder() + "/../Haltwell3/Haltwell.pid"; }
std::string haltwellApplicationKey() { return "QVZ\\Haltwell\\" + g_UserName; }

// A text made only of the listed characters passes unchanged. Anything else, including an empty
// text, is wrapped in single quotes, with each inner quote written as '\''. For example, it's
// becomes 'it'\''s' and /dir:/a b becomes '/dir:/a b'.
std::string shellWord(const std::string& text) {
  const bool plain = !text.empty() && text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                                             "0123456789_./:@%+=,-") == std::string::npos;
  if (plain) return text;
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

void cmdConfigAS_Click(forms::MainForm& form) {
  const std::string program = haltwellProgramFile();
  platform::RunningPrograms& programs = platform::runningPrograms();

  int requests = 0;
  std::optional<int> running;
  skipOnError([&] { running = programs.find(program, haltwellPidFile()); });
  // Haltwell is looked up anew after each request. A lookup that throws leaves `running` empty,
  // which ends the loop as if Haltwell had closed.
  while (running) {
    skipOnError([&] { static_cast<void>(programs.askToClose(*running, program)); });
    skipOnError([&] { QVZ_Time::Wait(1); });
    ++requests;
    // After the sixth request the loop stops with a box. The settings are still written and a
    // start is still tried below.
    if (requests >= kCloseRequests) {
      showError(langText(kTextShutdownProgramDidNotClose) + kCrLf + langText(kTextShutdownSettingsWritten));
      break;
    }
    running.reset();
    skipOnError([&] { running = programs.find(program, haltwellPidFile()); });
  }

  const std::string key = haltwellApplicationKey();
  // The registry writer logs a failing write itself.
  skipOnError([&] {
    const std::string executable = programExecutable();
    // With no known executable, "strovia" in the program folder is written instead.
    QVZ_Registry::SaveSettingLM(key, "Settings", "txtStartProgram",
                                executable.empty() ? QVZ_File_Dir::sFixDirString(programFolder()) + "strovia"
                                                   : executable);
  });
  skipOnError([&] {
    QVZ_Registry::SaveSettingLM(key, "Settings", "txtProgramParameters",
                                "/run " + shellWord("/profile:" + form.cmbProfiles.Text()) + " " +
                                    shellWord("/dir:" + form.txtPathBackUp.Text()));
  });
  skipOnError([&] { QVZ_Registry::SaveSettingLM(key, "Settings", "chkStartProgram", RegValue(1)); });

  platform::ProcessStart start;
  // The box below appears when the start threw or did not start Haltwell; in both cases the
  // settings were already written.
  skipOnError([&] { start = platform::processRunner().start({program, {}, {}}); });
  if (!start.started())
    showError(langText(kTextShutdownProgramNotStarted) + kCrLf + langText(kTextShutdownSettingsWritten));
}

void plugShutdownProgramLink(forms::MainForm& form) {
  form.cmdConfigAS.Click = [&form] { cmdConfigAS_Click(form); };
}

}  // namespace strovia::ui

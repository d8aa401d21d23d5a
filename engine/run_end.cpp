#include "engine/run_end.h"

#include "common/date_text.h"
#include "common/error_log.h"
#include "common/handler_steps.h"
#include "common/language.h"
#include "common/play_sound.h"
#include "common/shutdown.h"
#include "common/text_ids.h"
#include "engine/archive_state_store.h"
#include "engine/files_filtered_out.h"
#include "engine/files_not_backed_up.h"
#include "engine/run_state.h"
#include "engine/run_totals.h"
#include "forms/main_form.h"
#include "platform/base/product.h"
#include "platform/base/text.h"
#include "platform/clock.h"
#include "platform/event_pump.h"
#include "platform/ui_services.h"
#include "profiles/a_strovia_sub.h"
#include "profiles/backup_statistics.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace strovia::engine {
namespace {

namespace fs = std::filesystem;
using controls::vbChecked;

constexpr const char* kRunEndPlace = "cmdStroviaNow";

constexpr std::int32_t kPowerOff = 8;
constexpr std::int32_t kForce = 1;

void say(forms::MainForm& form, const std::string& text) {
  if (form.chkSound.ticked() && g_HasSound) form.speak(text);
}

// One statement of the end: a failure is logged and the end goes on with the next one, so the
// window always comes back to its idle state.
template <class Statement>
void endStep(long step, Statement&& statement) {
  logOnError(kRunEndPlace, step, std::forward<Statement>(statement));
}

int outcomeText(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::Completed:
      return kTextBackupFinished;
    case RunOutcome::Stopped:
      return kTextBackupStopped;
    case RunOutcome::None:
    case RunOutcome::Failed:
      break;
  }
  return kTextBackupFailed;
}

std::string profileName(forms::MainForm& form) { return trimBlanks(form.cmbProfiles.Text()); }

// The run found the record of backed-up files damaged and started it anew; empty otherwise.
std::string storeStartedAnewLine() {
  const std::string& aside = runState().damagedStoreAside;
  return aside.empty() ? "" : storeStartedAnewText(aside);
}

// A record of backed-up files that the run could not read or update is a warning, whatever the
// outcome: on standard error.
void printRecordNotUpdated() {
  if (const std::string line = recordNotUpdatedText(); !line.empty())
    std::fprintf(stderr, "%s: %s\n", product::kAppName, line.c_str());
}

// What a delivery did otherwise than the user would assume (a part under another number).
void printDeliveryNotes(std::FILE* to) {
  for (const std::string& note : runState().deliveryNotes) std::fprintf(to, "%s: %s\n", product::kAppName, note.c_str());
}

// The line of a run that took no file: how many files the filters left out, when they left out
// any; else that no file was new or changed.
std::string nothingTakenLine() {
  const std::string filtered = filteredOutText();
  return filtered.empty() ? "No file was new or changed." : filtered;
}

// Why a run ended that logged nothing itself: the text of the last box shown since it began (a
// refusal such as too little room in the temporary folder), its lines joined by blanks; without
// one, the status text.
std::string reasonOfEnd(forms::MainForm& form) {
  const platform::ShownBoxes boxes = platform::shownBoxes();
  if (boxes.count == runState().boxesAtStart) return trimBlanks(form.txtNews.Text());
  std::string reason;
  for (const char c : boxes.lastPrompt) {
    if (c != '\r' && c != '\n') {
      reason += c;
    } else if (!reason.empty() && reason.back() != ' ') {
      reason += ' ';
    }
  }
  return trimBlanks(reason);
}

void printReport(RunOutcome outcome) {
  auto& form = fMainForm();
  const std::string profile = "\"" + profileName(form) + "\"";
  if (outcome != RunOutcome::Completed) {
    const char* how = outcome == RunOutcome::Stopped ? "was stopped" : "failed";
    // The message below points to the error log: a run that wrote nothing there says so there, in
    // the words of the box that refused it when one did, else by the status text.
    if (errorlog::reportCount() == runState().errorReportsAtStart)
      QVZ_ErrorLog::ReportError(false, product::kProductName, kRunEndPlace, 1, 0,
                                "The backup of profile " + profile + " " + how + ": " + reasonOfEnd(form));
    std::fprintf(stderr, "%s: the backup of profile %s %s; the error log holds the details: %s\n", product::kAppName,
                 profile.c_str(), how, errorlog::logFile().c_str());
    if (const std::string notBackedUp = notBackedUpText(); !notBackedUp.empty())
      std::fprintf(stderr, "%s: %s\n", product::kAppName, notBackedUp.c_str());
    if (const std::string& missing = runState().destinationNotAvailable; !missing.empty())
      std::fprintf(stderr, "%s: %s\n", product::kAppName, missing.c_str());
    if (const std::string anew = storeStartedAnewLine(); !anew.empty())
      std::fprintf(stderr, "%s: %s\n", product::kAppName, anew.c_str());
    printRecordNotUpdated();
    printDeliveryNotes(stderr);
    return;
  }
  if (const std::string anew = storeStartedAnewLine(); !anew.empty())
    std::printf("%s: %s\n", product::kAppName, anew.c_str());
  printRecordNotUpdated();
  printDeliveryNotes(stdout);
  const std::string totals =
      totalFilesText() + (runState().TotalFiles == 1 ? " file, " : " files, ") + totalSizeText() + " MB";
  if (form.optBuMode(forms::kModeFileSync).Value()) {
    std::printf("%s: the backup of profile %s is complete: %s and %s are synchronized.\n", product::kAppName,
                profile.c_str(), form.txtSourceSync.Text().c_str(), form.txtDestinySync.Text().c_str());
  } else if (form.optBuMode(forms::kModeFileCopy).Value()) {
    // With the CD recorder the copies went onto its disc, not into the destination folder.
    const std::string where = form.chkUseCDRecorder.ticked() ? "onto the disc in the recorder " + form.cboDevices.Text()
                                                              : "into " + form.txtPathBackUp.Text();
    std::printf("%s: the backup of profile %s is complete: %s copied %s\n", product::kAppName, profile.c_str(),
                totals.c_str(), where.c_str());
    if (runState().TotalFiles == 0) std::printf("  %s\n", nothingTakenLine().c_str());
  } else {
    std::printf("%s: the backup of profile %s is complete: %s.\n", product::kAppName, profile.c_str(),
                totals.c_str());
    // Exactly the files this run delivered, under their final names.
    const std::vector<std::string>& archives = runState().deliveredFiles;
    for (const std::string& archive : archives) std::printf("  %s\n", archive.c_str());
    if (archives.empty() && runState().TotalFiles == 0) {
      // Nothing went anywhere, so no server or disc is named.
      std::printf("  %s\n", nothingTakenLine().c_str());
      std::fflush(stdout);
      return;
    }
    // Where the parts went besides (or instead of) the destination folder.
    if (form.chkFTP.ticked())
      std::printf("  FTP server %s, folder: %s\n", form.txtFTPserver.Text().c_str(), form.txtFTPdir.Text().c_str());
    if (form.chkUseCDRecorder.ticked())
      std::printf("  onto the disc in the recorder %s\n", form.cboDevices.Text().c_str());
  }
  std::fflush(stdout);
}

}  // namespace

std::string runSummary() {
  auto& form = fMainForm();
  const std::string crlf = "\r\n";
  // "File sync" counts no files and no sizes: its summary leaves those lines out.
  const std::string totals = form.optBuMode(forms::kModeFileSync).Value()
                                 ? std::string()
                                 : "Files total : " + totalFilesText() + crlf + crlf +                  //
                                       "Total size  : " + totalSizeText() + " MBytes" + crlf + crlf +     //
                                       "Zipped size : " + compressedSizeText() + " MBytes" + crlf + crlf + crlf;
  return form.txtNews.Text() + crlf + crlf + totals +                                              //
         "Duration of last backup : " + backUpTimeText() + " seconds" + crlf + crlf +             //
         "Remaining  media space  : " + form.txtRemainSpace.Text() + " MBytes" + crlf + crlf + crlf +
         form.sbStatusBar.PanelText(1);
}

void endOfRun(RunOutcome outcome) {
  auto& form = fMainForm();
  RunState& run = runState();
  const bool stopped = outcome == RunOutcome::Stopped;

  // 1. The outcome.
  endStep(1, [&] {
    const auto now = platform::clock().wallNow();
    if (stopped) {
      form.txtNews.setText(langText(kTextBackupStopped));
    } else {
      form.txtNews.setText(langText(outcomeText(outcome)) + " - " + dateTimeText(now) + "\r\n");
      if (const std::string notBackedUp = notBackedUpText(); !notBackedUp.empty())
        form.txtNews.setText(form.txtNews.Text() + notBackedUp + "\r\n");
      // A walk that took no file (it put no line on the news box) says why when the filters left
      // files out.
      if (const std::string filtered = filteredOutText(); !filtered.empty() && !run.anythingAdded)
        form.txtNews.setText(form.txtNews.Text() + filtered + "\r\n");
      if (const std::string anew = storeStartedAnewLine(); !anew.empty())
        form.txtNews.setText(form.txtNews.Text() + anew + "\r\n");
      if (outcome == RunOutcome::Completed) run.g_LastBackupDate = now;
    }
    if (const std::string notUpdated = recordNotUpdatedText(); !notUpdated.empty())
      form.txtNews.setText(form.txtNews.Text() + (stopped ? "\r\n" : "") + notUpdated + "\r\n");
    say(form, langText(outcomeText(outcome)));
  });
  // 2. The summary in the news box.
  endStep(2, [&] {
    form.RtbNews1.setText(form.txtNews.Text());
    form.RtbNews1.setText(runSummary());
  });
  // 3. The archive object goes.
  endStep(3, [&] { run.Zip.reset(); });
  // 4. The idle state.
  endStep(4, [&] {
    form.setMousePointer(controls::vbDefault);
    form.Animation1.Stop();
    form.Animation1.setVisible(false);
    form.ProgressBar1.setValue(0);
    form.ProgressBar2.setValue(0);
    form.showIdleState();
  });
  // 5. The date of the last backup and the statistics.
  endStep(5, [&] {
    if (outcome == RunOutcome::Completed) form.lblLastBackupDate.setCaption(zonedDateTimeText(run.runStartTime));
  });
  endStep(5, [] { A_Strovia_Sub::write_Backup_Statistic(); });
  endStep(5, [] { A_Strovia_Sub::read_Backup_Statistic(); });
  // 6. The closing sound, or a beep.
  endStep(6, [&] {
    if (form.chkSound.ticked() && g_HasSound) QVZ_PlaySound::PlaySoundOnce("close", true);
    else Beep();
  });
  // 7.
  endStep(7, [&] {
    form.Refresh();
    DoEvents();
  });
  // 8. Power-off when the profile asks for it; the program then exits (once the run has returned).
  endStep(8, [&] {
    if (!form.chkShutdown.ticked()) return;
    const std::int32_t ShutdownMode = kPowerOff;
    QVZ_modShutDown::ExitWindowsSession(ShutdownMode, kForce);
    form.mnuExit_Click();
  });
  // 9.
  endStep(9, [] { DoEvents(); });
}

void endOfUnattendedRun(RunOutcome outcome) {
  auto& form = fMainForm();
  RunState& run = runState();
  g_RunOutcome = outcome;
  if (outcome == RunOutcome::Completed) {
    endStep(17, [&] {
      run.g_LastBackupDate = platform::clock().wallNow();
      form.lblLastBackupDate.setCaption(zonedDateTimeText(run.runStartTime));
      profiles::writeLastBackupDate(form);
    });
  }
  endStep(17, [&] { printReport(outcome); });
}

}  // namespace strovia::engine

// Backup mode and backup type: the window adapts to the way the current profile backs up.

#include "common/feature_notices.h"
#include "common/handler_steps.h"
#include "common/language.h"
#include "forms/main_form.h"
#include "platform/event_pump.h"

#include <initializer_list>
#include <iterator>

namespace strovia::forms {

using namespace controls;

namespace {

void showAll(std::initializer_list<Control*> controls, bool visible) {
  for (Control* control : controls) skipOnError([&] { control->setVisible(visible); });
}

}  // namespace

// Each step that fails is skipped without a report. The order of the steps is part of the
// behaviour: reading the statistics in ZIP mode comes before tab 4 is offered again.
void MainForm::optBuMode_Click(int index) {
  if (index < kModeZip || index > kModeFileSync) return;
  const bool sync = index == kModeFileSync;
  const bool zip = index == kModeZip;

  auto heading = [&] { skipOnError([&] { Label1(0).setCaption(langText(sync ? 285 : 284)); }); };
  auto mediaTab = [&] { skipOnError([&] { SSTab1.setTabVisible(kTabMedia, !sync); }); };
  auto zipTab = [&] { skipOnError([&] { SSTab1.setTabVisible(kTabZipOptions, zip); }); };
  auto tree = [&] { skipOnError([&] { fldrView.setVisible(!sync); }); };
  auto syncNotes = [&] { showAll({&picSync, &Label26}, sync); };
  auto totals = [&] {
    showAll({&Label43(0), &txtTotalFiles, &txtTotalSize, &Label44(0), &Label56, &txtCompSize, &Label42}, !sync);
  };
  auto progressBars = [&] { showAll({&ProgressBar1, &ProgressBar2}, !sync); };
  auto typeFrame = [&] { skipOnError([&] { Frame7.setVisible(!sync); }); };
  auto filterFrames = [&] { showAll({&Frame5, &Frame12, &Frame4}, !sync); };
  auto currentArchive = [&] {
    showAll({&Label41(0), &txtZipSize, &Label18, &txtAnzFiles, &Label19, &txtZipArchive}, zip);
  };
  auto modeFrameHeight = [&] { skipOnError([&] { Frame2.setHeight(zip ? 920 : 1830); }); };
  auto zipOptions = [&] { skipOnError([&] { Frame8.setEnabled(zip); }); };
  auto archivePeriod = [&] { skipOnError([&] { pctArchive.setVisible(zip); }); };
  // Options and figures of one mode that the others do not use: the folder structure of File copy
  // with its note, the compression of ZIP archive, and the statistics of the runs that back files
  // up (ZIP archive and File copy).
  auto modeOptions = [&] {
    showAll({&chkInclSubDirStruct, &Label3}, index == kModeFileCopy);
    skipOnError([&] { Frame6.setVisible(zip); });
    skipOnError([&] { frmZipStatistc.setVisible(!sync); });
  };

  if (sync) {
    heading();
    mediaTab();
    zipTab();
    currentArchive();
    tree();
    syncNotes();
    totals();
    progressBars();
    typeFrame();
    modeFrameHeight();
    zipOptions();
    filterFrames();
    archivePeriod();
    modeOptions();
    return;
  }

  // ZIP archive and File copy share their first rows.
  heading();
  mediaTab();
  tree();
  syncNotes();
  totals();
  progressBars();
  typeFrame();
  filterFrames();
  skipOnError([&] { tbTools.Buttons("Restore").setEnabled(true); });
  if (zip) skipOnError([&] { readBackupStatistic(); });
  zipTab();
  currentArchive();
  modeFrameHeight();
  zipOptions();
  archivePeriod();
  modeOptions();
  showAll({&chkSendEmail, &chkFTP}, zip);
  if (zip) {
    skipOnError([&] { chkDrive.setEnabled(true); });
  } else {
    // "File copy" always copies to a folder: the drive destination is chosen and stays chosen.
    skipOnError([&] { chkDrive.setValue(vbChecked); });
    skipOnError([&] { chkDrive.setEnabled(false); });
  }
  showAll({&cmdSetupMedia, &cmdSetupFTP, &cmdSetupEmail}, zip);
  // Without the set-up buttons the user could not bring back the destination folder that File copy
  // writes to: the drive's set-up frame takes the shared place, whichever frame was shown before.
  if (!zip) {
    skipOnError([&] { Frame3.setVisible(true); });
    skipOnError([&] { Frame10.setVisible(false); });
  }
}

namespace {

struct BackupTypeRow {
  int resetArchiveBit;
  const char* typeWord;  // nullptr: the type word stays as it is
  bool specialBackups;
};

// By list position; position 6 ("Instant") falls back to position 0 after its notice.
constexpr BackupTypeRow kBackupTypeRows[] = {
    {vbChecked, "incremental", true},    // Incremental (archive bit reset)
    {vbUnchecked, "incremental", false}, // Incremental (since last backup date)
    {vbChecked, "normal", true},         // Normal (complete - archive bit reset)
    {vbUnchecked, "copy", true},         // Copy (complete backup)
    {vbUnchecked, "differential", true}, // Differential backup
    {vbUnchecked, nullptr, false},       // Daily backup
};
constexpr int kInstantBackup = 6;

}  // namespace

void MainForm::cmbBackupTypes_Click() {
  logOnError("cmbBackupTypes_Click of Formular fMainForm", 1, [&] {
    const int position = cmbBackupTypes.ListIndex();
    if (position == kInstantBackup) {
      // Not offered in this version: the notice, then the first entry (which runs this handler again).
      chkResetArchiveBit.setValue(vbUnchecked);
      QVZ_ErrorLog::InNextVersion();
      Frame14.setVisible(false);
      cmbBackupTypes.setListIndex(0);
    } else if (position >= 0 && position < static_cast<int>(std::size(kBackupTypeRows))) {
      const BackupTypeRow& row = kBackupTypeRows[position];
      chkResetArchiveBit.setValue(row.resetArchiveBit);
      if (row.typeWord) g_SysStateBackupType = row.typeWord;
      Frame14.setVisible(row.specialBackups);
    }
  });
  platform::pumpEventsNow();
}

}  // namespace strovia::forms

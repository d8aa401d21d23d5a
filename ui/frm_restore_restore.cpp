// The file restore from the restore window: the one question whether existing files are replaced,
// the busy state, and the restore itself (restore/file_restore.h) of the selected result rows,
// whose progress and failures this window shows.

#include "common/handler_steps.h"
#include "common/language.h"
#include "common/text_ids.h"
#include "forms/frm_restore.h"
#include "forms/main_form.h"
#include "platform/ui_services.h"
#include "platform/zip_archive.h"
#include "restore/file_restore.h"
#include "restore/result_row.h"
#include "restore/work_copies.h"

#include <cstdlib>
#include <memory>

namespace strovia::forms {

using namespace controls;
using platform::MsgBox;
using restore::restoreStep;

class frmRestore::RestoreProgress : public restore::RestoreView {
 public:
  explicit RestoreProgress(frmRestore& window) : w_(window) {}

  std::string nameOfRow(int row) override { return w_.FG3.TextMatrix(row, restore::kColName); }
  void rowTaken() override { w_.ProgressBar3.setValue(w_.ProgressBar3.Value() + 1); }
  restore::RowSource sourceOfRow(int row) override {
    const ResultSource& source = w_.resultOfRow(row);
    return {source.archivePath, source.memberName, w_.FG3.TextMatrix(row, restore::kColIndex), source.modified,
            source.archiveWritten};
  }
  void decrypting() override { w_.openAnimation("extract1.avi"); }
  void decrypted() override { w_.openAnimation("35driveani.AVI"); }
  void decryptionFailed(const std::string& message) override { MsgBox(message, platform::vbCritical, "Error"); }
  void stepFailed(const std::string& nameInHand) override {
    MsgBox("There was a problem restoring " + nameInHand, platform::vbInformation, "Info");
  }

 private:
  frmRestore& w_;
};

void frmRestore::cmdRestore_Click() {
  if (searchRunning_ || restoreRunning_) return;
  // 1. Nothing to restore before a search has set up the grid.
  if (FG3.Cols() <= restore::kColPath || FG3.TextMatrix(0, restore::kColPath).empty()) return;

  // 2. One answer for every file that exists already; No is the default, so that Enter never
  // overwrites.
  const bool overwrite =
      MsgBox("Overwrite existing files ?", platform::vbYesNo | platform::vbDefaultButton2, "Restore") == platform::vbYes;

  restoreRunning_ = true;
  RestoreProgress progress(*this);
  // A failing step is logged, counted and shown with the file in hand; the restore goes on.
  restore::RestoreState state{false, FG3.TextMatrix(0, restore::kColName)};
  const auto step = [&](long number, auto&& statement) { return restoreStep(state, progress, number, statement); };

  // 3 and 4. Busy; nothing can be pressed.
  step(3, [&] { startAnimation("35driveani.avi"); });
  step(4, [&] {
    tbTools.Buttons(kSearchButton).setEnabled(false);
    tbTools.Buttons(kCancelButton).setEnabled(false);
    tbTools.Buttons(kRestoreButton).setEnabled(false);
  });
  // 5. The rows from where the selection began to where it ended; of several that name one file,
  // the newest version is written.
  const restore::RestoreRequest request{FG3.Row(), FG3.RowSel(), Drive1.Text(), txtEncryptPassword.Text(), overwrite};
  const int rowCount = std::abs(request.lastRow - request.firstRow) + 1;
  // 6. The archive object and the progress range.
  step(6, [&] {
    ZipArchive = std::make_unique<platform::ZipArchive>();
    ProgressBar3.setMax(static_cast<float>(rowCount));
    ProgressBar3.setValue(0);
  });

  restore::WorkCopies workCopies(fMainForm().txtPathTemp.Text());
  // 7. Each row of the range.
  if (ZipArchive) restore::restoreRows(request, *ZipArchive, workCopies, progress, state);
  // 8 and 9. The archive object and this restore's work copies go.
  step(8, [&] { ZipArchive.reset(); });
  step(9, [&] { workCopies.removeAll(); });
  // 10 and 11. Idle, and the outcome.
  step(10, [&] { stopAnimation(); });
  restoreRunning_ = false;
  const int text =
      state.failed ? kTextSomeFilesNotRestored : (overwrite ? kTextRestoredReplacingFiles : kTextRestoredKeepingFiles);
  MsgBox(langText(text), platform::vbInformation, "Info");
  // 12. Restore stays off until the next click on the grid.
  step(12, [&] {
    tbTools.Buttons(kCancelButton).setEnabled(false);
    tbTools.Buttons(kSearchButton).setEnabled(true);
    ProgressBar3.setValue(0);
  });
}

}  // namespace strovia::forms

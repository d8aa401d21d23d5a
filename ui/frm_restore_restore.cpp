// The file restore: the members named by the selected result rows are extracted below the root
// chosen in "Restore to", each under its stored path. Encrypted archives are decrypted once per
// restore into work copies in the temporary folder, which are deleted at the end. The user decides
// once whether existing files are replaced.

#include "common/error_log.h"
#include "common/handler_steps.h"
#include "common/language.h"
#include "common/path_strings.h"
#include "forms/frm_restore.h"
#include "forms/main_form.h"
#include "platform/base/error.h"
#include "platform/event_pump.h"
#include "platform/ui_services.h"
#include "platform/zip_archive.h"
#include "restore/archive_list.h"
#include "restore/result_row.h"
#include "restore/work_copies.h"

#include <filesystem>
#include <map>

namespace strovia::ui {

using namespace controls;
using platform::MsgBox;

namespace {

const std::string kRestorePlace = "cmdRestore_Click of Formular frmRestore";

// The work copy of an encrypted archive during a restore.
std::string restoreWorkCopyName(const std::string& archivePath) {
  return "_Strovia_" + std::filesystem::path(archivePath).filename().string() + "temp.zip";
}

bool pathExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

}  // namespace

void frmRestore::cmdRestore_Click() {
  if (searchRunning_ || restoreRunning_) return;
  // 1. Nothing to restore before a search has set up the grid.
  if (FG3.Cols() <= restore::kColPath || FG3.TextMatrix(0, restore::kColPath).empty()) return;

  // 2. One answer for every file that exists already.
  const bool overwrite = MsgBox("Overwrite existing files ?", platform::vbYesNo, "Restore") == platform::vbYes;

  restoreRunning_ = true;
  bool failed = false;
  std::string nameInHand = FG3.TextMatrix(0, restore::kColName);
  // A failing step is logged, counted and shown with the file in hand; the restore goes on.
  const auto step = [&](long number, auto&& statement) {
    if (logOnError(kRestorePlace, number, statement)) return true;
    failed = true;
    MsgBox("There was a problem restoring " + nameInHand, platform::vbInformation, "Info");
    return false;
  };

  // 3 and 4. Busy; nothing can be pressed.
  step(3, [&] { startAnimation("35driveani.avi"); });
  step(4, [&] {
    tbTools.Buttons(kSearchButton).setEnabled(false);
    tbTools.Buttons(kCancelButton).setEnabled(false);
    tbTools.Buttons(kRestoreButton).setEnabled(false);
  });
  // 5. From the current row to the selection's end row, upwards when that lies above.
  const int firstRow = FG3.Row();
  const int lastRow = FG3.RowSel();
  const int rowStep = lastRow < firstRow ? -1 : 1;
  const int rowCount = (lastRow - firstRow) * rowStep + 1;
  // 6. The archive object and the progress range.
  step(6, [&] {
    ZipArchive = std::make_unique<platform::ZipArchive>();
    ProgressBar3.setMax(static_cast<float>(rowCount));
    ProgressBar3.setValue(0);
  });

  const std::string root = Drive1.Text();
  const std::string password = txtEncryptPassword.Text();
  restore::WorkCopies workCopies(fMainForm().txtPathTemp.Text());
  // 7. Each row of the range.
  for (int row = firstRow; row != lastRow + rowStep; row += rowStep) {
    step(71, [&] { nameInHand = FG3.TextMatrix(row, restore::kColName); });
    step(71, [&] { ProgressBar3.setValue(ProgressBar3.Value() + 1); });
    const ResultSource* source = nullptr;
    std::string target;
    if (!step(72, [&] {
          if (root.empty()) throw Error(76, "Path not found: no place to restore to is chosen");
          source = &resultOfRow(row);
          target = QVZ_File_Dir::sFixDirString(root) + source->memberName;
        }))
      continue;
    // The test is made on the member's real name: "Report.doc" and "report.doc" are two files.
    if (pathExists(target) && !overwrite) continue;

    if (restore::isEncryptedArchiveName(source->archivePath)) {
      const std::string workCopy = restoreWorkCopyName(source->archivePath);
      if (!workCopies.made(workCopy)) {
        bool decrypted = false;
        step(73, [&] {
          openAnimation("extract1.avi");
          decrypted = workCopies.decrypt(source->archivePath, password, workCopy);
        });
        if (!decrypted) {
          MsgBox("Decryption error - please check the password", platform::vbCritical, "Error");
          continue;
        }
      }
      step(73, [&] { ZipArchive->Open(workCopies.pathOf(workCopy)); });
      step(73, [&] { openAnimation("35driveani.AVI"); });
    } else {
      step(74, [&] { ZipArchive->Open(source->archivePath); });
    }
    step(75, [&] {
      const platform::ZipMember member = ZipArchive->Files.Item(FG3.TextMatrix(row, restore::kColIndex));
      // The archive may have changed since the search: only the member the row was made from goes.
      if (member.Name() != source->memberName)
        throw Error(5, "The archive " + source->archivePath + " no longer holds " + source->memberName + " at index " +
                           FG3.TextMatrix(row, restore::kColIndex));
      member.Extract(root);
    });
    step(76, [&] { ZipArchive->Close(); });
  }
  // 8 and 9. The archive object and this restore's work copies go.
  step(8, [&] { ZipArchive.reset(); });
  step(9, [&] { workCopies.removeAll(); });
  // 10 and 11. Idle, and the outcome.
  step(10, [&] { stopAnimation(); });
  restoreRunning_ = false;
  const int text = failed ? 185 : (overwrite ? 186 : 187);
  MsgBox(langText(text), platform::vbInformation, "Info");
  // 12. Restore stays off until the next click on the grid.
  step(12, [&] {
    tbTools.Buttons(kCancelButton).setEnabled(false);
    tbTools.Buttons(kSearchButton).setEnabled(true);
    ProgressBar3.setValue(0);
  });
}

}  // namespace strovia::ui

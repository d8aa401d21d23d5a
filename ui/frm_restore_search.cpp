// The archive search: every archive chosen in the archive list is opened (an encrypted one through
// a decrypted work copy in the temporary folder) and each member whose file name matches the
// pattern becomes a row of the result grid. Pending window messages run after every member, so
// that "Cancel Search" can end the search.

#include "common/handler_steps.h"
#include "common/like_pattern.h"
#include "common/path_strings.h"
#include "forms/frm_restore.h"
#include "forms/main_form.h"
#include "platform/base/error.h"
#include "platform/base/text.h"
#include "platform/event_pump.h"
#include "platform/ui_services.h"
#include "platform/zip_archive.h"
#include "restore/archive_list.h"
#include "restore/result_row.h"
#include "restore/work_copies.h"

#include <filesystem>

namespace strovia::ui {

using namespace controls;
using platform::MsgBox;

namespace {

const std::string kSearchPlace = "cmdSearch_Click of Formular frmRestore";

// The one work copy of the search, replaced for each encrypted archive.
constexpr const char* kSearchWorkCopy = "_Strovia_temp.zip";

// Whether the folder holds an archive (a failure to look counts as none).
bool holdsArchives(const std::string& folder) {
  try {
    return !restore::archiveNames(folder).empty();
  } catch (...) {
    return false;
  }
}

}  // namespace

void frmRestore::cmdSearch_Click() {
  if (searchRunning_ || restoreRunning_) return;  // one at a time, also when clicked from a pump
  // 1. Fresh counters.
  logOnError(kSearchPlace, 1, [&] {
    for (Label* counter : {&lblSearchedFiles, &lblSearchedArchives, &lblFoundFiles, &lblFoundArchives})
      counter->setCaption("0");
    CancelSearch = false;
  });
  // 2 and 3. A folder and a pattern are needed; the pattern must be one.
  if (trimBlanks(txtPathSearch.Text()).empty()) {
    MsgBox("No ZIP archive directory defined !\r\nPlease retry", platform::vbInformation, "Error");
    return;
  }
  if (trimBlanks(txtFileSearch.Text()).empty()) {
    MsgBox("No search name defined !\r\nPlease retry", platform::vbInformation, "Error");
    return;
  }
  const bool caseSensitive = chkCaseSensitive.Value() == vbChecked;
  const LikePattern pattern(txtFileSearch.Text(), !caseSensitive);
  if (!pattern.valid()) {
    MsgBox(pattern.error() + " !\r\nPlease retry", platform::vbInformation, "Error");
    return;
  }
  // 4. The folder must hold archives.
  if (!holdsArchives(txtPathSearch.Text())) {
    MsgBox("There are no ZIP archives in the seleted directory !\r\nPlease try again.", platform::vbCritical,
           "Error");
    return;
  }

  searchRunning_ = true;
  const std::string folder = archiveFolderSlash();
  const std::string password = txtEncryptPassword.Text();
  restore::WorkCopies workCopies(fMainForm().txtPathTemp.Text());

  // 5 and 6. Busy: the animation in the icon's place; only Cancel can be pressed.
  logOnError(kSearchPlace, 5, [&] { startAnimation("Findfile.AVI"); });
  logOnError(kSearchPlace, 6, [&] {
    tbTools.Buttons(kRestoreButton).setEnabled(false);
    tbTools.Buttons(kSearchButton).setEnabled(false);
    tbTools.Buttons(kCancelButton).setEnabled(true);
  });
  // 7. An empty grid with its headers.
  logOnError(kSearchPlace, 7, [&] { prepareGrid(); });
  // 8. The archive object and the progress range (one step per list entry, entry 0 included).
  logOnError(kSearchPlace, 8, [&] {
    ZipArchive = std::make_unique<platform::ZipArchive>();
    ProgressBar3.setMax(static_cast<float>(std::max(1, List3.ListCount())));
  });

  // 9. Each chosen archive in list order; entry 0 stands for all of them.
  int archiveCount = 0;
  const bool all = List3.ListCount() > 0 && List3.Selected(0);
  for (int a = 1; a < List3.ListCount() && !CancelSearch; ++a) {
    const std::string entry = List3.List(a);
    if (!all && !List3.Selected(a)) continue;
    ++archiveCount;
    const std::string archivePath = folder + entry;

    bool opened = false;
    if (restore::isEncryptedArchiveName(entry)) {
      bool decrypted = false;
      logOnError(kSearchPlace, 93, [&] {
        openAnimation("extract1.avi");
        decrypted = workCopies.decrypt(archivePath, password, kSearchWorkCopy);
      });
      if (!decrypted) {
        MsgBox("Decryption error - please check the password", platform::vbCritical, "Error");
        DoEvents();
        continue;
      }
      opened = logOnError(kSearchPlace, 93, [&] { ZipArchive->Open(workCopies.pathOf(kSearchWorkCopy)); });
      logOnError(kSearchPlace, 93, [&] { openAnimation("Findfile.AVI"); });
    } else {
      opened = logOnError(kSearchPlace, 94, [&] { ZipArchive->Open(archivePath); });
    }
    bool noMatchCounted = true;
    logOnError(kSearchPlace, 95, [&] { lblSearchedArchives.setCaption(std::to_string(archiveCount)); });

    // An archive that cannot be opened or listed is passed over; its failure is in the log.
    long count = 0;
    if (opened) logOnError(kSearchPlace, 96, [&] { count = ZipArchive->Files.Count(); });
    for (long j = 0; j < count; ++j) {
      logOnError(kSearchPlace, 96, [&] {
        const platform::ZipMember member = ZipArchive->Files.Item(j);
        const std::string& name = member.Name();
        ProgressBar3.setValue(static_cast<float>(a + 1));
        countUp(lblSearchedFiles);
        if (!pattern.matches(restore::memberShortName(name))) return;
        FG3.AddItem(restore::resultRowText(
            {name, member.ModificationDate(), member.UncompressedSize(), entry, j}));
        results_.push_back({archivePath, name});
        FG3.setRowData(FG3.Rows() - 1, static_cast<long>(results_.size()));
        countUp(lblFoundFiles);
        if (noMatchCounted) {
          countUp(lblFoundArchives);
          noMatchCounted = false;
        }
      });
      DoEvents();
      if (CancelSearch) break;
    }
    // A cancelled search leaves the archive to step 11, which releases it.
    if (CancelSearch) break;
    logOnError(kSearchPlace, 97, [&] { ZipArchive->Close(); });
    DoEvents();
  }

  // 10. The work copy goes, whatever happened.
  logOnError(kSearchPlace, 10, [&] {
    ZipArchive.reset();  // frees the work copy before it is deleted
    workCopies.removeAll();
  });
  // 11. Idle again.
  logOnError(kSearchPlace, 11, [&] {
    stopAnimation();
    ProgressBar3.setValue(0);
    tbTools.Buttons(kCancelButton).setEnabled(false);
    tbTools.Buttons(kSearchButton).setEnabled(true);
  });
  searchRunning_ = false;
}

}  // namespace strovia::ui

// The archive search from the restore window: the checks of the search's fields, the busy state,
// and the archive search itself (restore/archive_search.h), whose progress and results this
// window shows. Pending window messages run after every member, so that "Cancel Search" can end
// the search.

#include "common/handler_steps.h"
#include "common/like_pattern.h"
#include "common/path_strings.h"
#include "forms/frm_restore.h"
#include "forms/main_form.h"
#include "platform/base/text.h"
#include "platform/event_pump.h"
#include "platform/ui_services.h"
#include "platform/zip_archive.h"
#include "restore/archive_list.h"
#include "restore/archive_search.h"
#include "restore/result_row.h"
#include "restore/version_order.h"
#include "restore/work_copies.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace strovia::forms {

using namespace controls;
using platform::MsgBox;
using restore::kSearchPlace;

namespace {

// Whether the folder holds an archive (a failure to look counts as none).
bool holdsArchives(const std::string& folder) {
  try {
    return !restore::archiveNames(folder).empty();
  } catch (...) {
    return false;
  }
}

}  // namespace

class frmRestore::SearchProgress : public restore::SearchView {
 public:
  explicit SearchProgress(frmRestore& window) : w_(window) {}

  void decrypting() override { w_.openAnimation("extract1.avi"); }
  void decrypted() override { w_.openAnimation("Findfile.AVI"); }
  void decryptionFailed(const std::string& message) override { MsgBox(message, platform::vbCritical, "Error"); }
  void archiveSearched(int count) override { w_.lblSearchedArchives.setCaption(std::to_string(count)); }
  void memberSearched(int listIndex) override {
    w_.ProgressBar3.setValue(static_cast<float>(listIndex + 1));
    countUp(w_.lblSearchedFiles);
  }
  void memberFound(const restore::MemberRow& row, const std::string& archivePath, bool firstInArchive) override {
    w_.FG3.AddItem(restore::resultRowCells(row));
    auto written = archivesWritten_.find(archivePath);
    if (written == archivesWritten_.end())
      written = archivesWritten_.emplace(archivePath, restore::partWrittenAt(archivePath)).first;
    w_.results_.push_back({archivePath, row.storedName, row.modified, written->second});
    w_.FG3.setRowData(w_.FG3.Rows() - 1, static_cast<long>(w_.results_.size()));
    countUp(w_.lblFoundFiles);
    if (firstInArchive) countUp(w_.lblFoundArchives);
  }
  void pumpMessages() override { DoEvents(); }
  bool cancelled() const override { return w_.CancelSearch; }

 private:
  frmRestore& w_;
  // When each archive's file was written, read once: a restore weighs versions of equal stored
  // dates by it.
  std::map<std::string, std::optional<std::filesystem::file_time_type>> archivesWritten_;
};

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
  restore::SearchRequest request{folder, {}, password, pattern};
  const bool all = List3.ListCount() > 0 && List3.Selected(0);
  for (int a = 1; a < List3.ListCount(); ++a) {
    if (all || List3.Selected(a)) request.archives.push_back({a, List3.List(a)});
  }
  SearchProgress progress(*this);
  // A cancelled search leaves the archive in hand open; it is released with the work copy below.
  if (ZipArchive) restore::searchArchives(request, *ZipArchive, workCopies, progress);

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

}  // namespace strovia::forms

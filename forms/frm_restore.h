#pragma once
// frmRestore, "Search & Restore": lists the backup archives of a folder, searches the chosen ones
// (encrypted ".cry" archives included) for member files by a name pattern, and extracts chosen
// result rows back to their places below a chosen root ("/" puts every file back where it was; a
// removable medium's mount point puts it below that).
//
// The main window opens it modally from its toolbar's "Restore" (see ui/restore_window.h); it
// reads the destination folder, the temporary folder, the archive password and the status text of
// fMainForm() when it loads, and stores its search values in the per-user settings file when it
// unloads.
//
// The handlers are split by concern:
//   frm_restore.cpp          controls, loading and unloading, archive list, grid,
//                            toolbar and menu, resizing
//   frm_restore_search.cpp   the archive search (cmdSearch_Click)
//   frm_restore_restore.cpp  the file restore (cmdRestore_Click)

#include "platform/controls/controls.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace strovia::platform {
class ZipArchive;
}

namespace strovia::forms {

// Toolbar buttons by position.
inline constexpr int kRestoreButton = 3;
inline constexpr int kCancelButton = 4;
inline constexpr int kSearchButton = 6;

class frmRestore : public controls::Window {
 public:
  frmRestore();
  ~frmRestore() override;

  // ---- Controls, in their places (twips) ----
  controls::Toolbar tbTools{*this, "tbTools"};
  controls::Label Label20{*this, "Label20"};  // "Archive directory :"
  controls::TextBox txtPathSearch{*this, "txtPathSearch"};
  controls::CommandButton cmdSearchPath{*this, "cmdSearchPath"};
  controls::Label Label21{*this, "Label21"};  // "Selected  ZIP archives (multi selections) :"
  controls::ListBox List3{*this, "List3", controls::ListStyle::MultiSelect};
  controls::Label lbl1{*this, "lbl1"};  // "Search  ZIP  archive(s) for the file name :"
  controls::TextBox txtFileSearch{*this, "txtFileSearch"};
  controls::CheckBox chkCaseSensitive{*this, "chkCaseSensitive"};
  controls::Label Label1{*this, "Label1"};  // "Archive Encryption Password :"
  controls::TextBox txtEncryptPassword{*this, "txtEncryptPassword"};  // masked
  controls::Image Image1{*this, "Image1"};
  controls::Animation Animation2{*this, "Animation2"};
  controls::Label Label26{*this, "Label26"};  // "Restore to :"
  // Where restored files go: "/" (their original places), then the mount points of removable media.
  controls::ComboBox Drive1{*this, "Drive1", controls::ComboStyle::DropDownList};
  controls::Frame Frame1{*this, "Frame1"};  // "Statistics"
  controls::Label lblSearchedText{*this, "lblSearchedText"};
  controls::Label lblSearchedFiles{*this, "lblSearchedFiles"};
  controls::Label lblSearchedIn{*this, "lblSearchedIn"};
  controls::Label lblSearchedArchives{*this, "lblSearchedArchives"};
  controls::Label lblSearchedArchivesText{*this, "lblSearchedArchivesText"};
  controls::Label lblFoundText{*this, "lblFoundText"};
  controls::Label lblFoundFiles{*this, "lblFoundFiles"};
  controls::Label lblFoundIn{*this, "lblFoundIn"};
  controls::Label lblFoundArchives{*this, "lblFoundArchives"};
  controls::Label lblFoundArchivesText{*this, "lblFoundArchivesText"};
  controls::ProgressBar ProgressBar3{*this, "ProgressBar3"};
  controls::Grid FG3{*this, "FG3"};
  controls::StatusBar sbStatusBar{*this, "sbStatusBar"};

  // ---- Window state ----
  bool CancelSearch = false;  // set by "Cancel Search", cleared when a search starts
  int SortColumn = 0;         // the grid column clicked last: the next double click sorts on it
  // The archive object, held only while a search or a restore runs.
  std::unique_ptr<platform::ZipArchive> ZipArchive;

  // What a result row stands for: its archive (full path) and the member's stored name as the
  // archive holds it. The row's RowData is its position here plus 1, so it survives sorting.
  struct ResultSource {
    std::string archivePath;
    std::string memberName;
    std::chrono::system_clock::time_point modified;  // the member's stored date
    std::optional<std::filesystem::file_time_type> archiveWritten;  // when the archive's file was written
  };
  const std::vector<ResultSource>& results() const { return results_; }
  // The source of grid row `row`; throws when the row stands for no search result.
  const ResultSource& resultOfRow(int row) const;

  bool searchRunning() const { return searchRunning_; }
  bool restoreRunning() const { return restoreRunning_; }

  // ---- Handlers ----
  void tbTools_ButtonClick(controls::ToolbarButton& button);
  void tbTools_ButtonMenuClick(const controls::ButtonMenu& menu);
  void txtPathSearch_Change();
  void cmdSearchPath_Click();
  void cmdCacelSearch_Click() { CancelSearch = true; }
  void FG3_Click();
  void FG3_DblClick();
  void cmdSearch_Click();   // frm_restore_search.cpp
  void cmdRestore_Click();  // frm_restore_restore.cpp

  // The archive folder with a trailing "/", for joining an archive's name to it.
  std::string archiveFolderSlash() const;

 protected:
  void Form_Load() override;
  void Form_QueryUnload(int& cancel, int unloadMode) override;
  void Form_Unload(int& cancel) override;
  void Form_Resize() override;

 private:
  // How the archive search (frm_restore_search.cpp) and the file restore (frm_restore_restore.cpp)
  // show their progress in this window.
  class SearchProgress;
  class RestoreProgress;

  void layOut();
  // Shows the busy animation `file` (below the shared animation folder) in the icon's place.
  void startAnimation(const std::string& file);
  void openAnimation(const std::string& file);
  void stopAnimation();
  // Raises the count that a counter label shows by one.
  static void countUp(controls::Label& counter);
  // Sets the grid's column widths and headers and cuts it to the header row.
  void prepareGrid();

  std::vector<ResultSource> results_;
  bool searchRunning_ = false;
  bool restoreRunning_ = false;
};

// The result grid's sort kinds by column (true: text, false: number), for SortFlex.
extern const std::vector<bool> kResultSortKinds;

}  // namespace strovia::forms

// The restore window: its controls, loading and unloading, the folder's archive list,
// the result grid's click, double click and sort, the toolbar and its help menu, and resizing.

#include "forms/frm_restore.h"

#include "common/browse_for_folder.h"
#include "common/grid_sort.h"
#include "common/handler_steps.h"
#include "common/help.h"
#include "common/language.h"
#include "common/number_text.h"
#include "common/path_strings.h"
#include "common/program_folder.h"
#include "common/program_values.h"
#include "common/shared_folders.h"
#include "common/system_info.h"
#include "common/text_ids.h"
#include "forms/main_form.h"
#include "platform/base/config_folder.h"
#include "platform/base/error.h"
#include "platform/base/text.h"
#include "platform/clock.h"
#include "platform/event_pump.h"
#include "platform/mounts.h"
#include "platform/ui_services.h"
#include "platform/zip_archive.h"
#include "restore/archive_list.h"
#include "restore/result_row.h"
#include "ui/maker_pages.h"

#include <cstdio>
#include <filesystem>
#include <string_view>

namespace strovia::forms {

using namespace controls;

// Per-column flags handed to SortFlex together with the double-clicked column in FG3_DblClick.
const std::vector<bool> kResultSortKinds = {true, true, true, false, true, false, true, true};

namespace {

// The error-log places; each logOnError call pairs one of them with a step number.
const std::string kRestoreLoadPlace = "Form_Load of Formular frmRestore";
const std::string kRestoreUnloadPlace = "Form_Unload of Formular frmRestore";
const std::string kListPlace = "txtPathSearch_Change of Formular frmRestore";
const std::string kClickPlace = "FG3_Click of Formular frmRestore";
const std::string kDblClickPlace = "FG3_DblClick of Formular frmRestore";
const std::string kSearchPathPlace = "cmdSearchPath_Click of Formular frmRestore";

constexpr const char* kRestoreSettings = "Settings";

// Keys are compared after lowerAscii, so "Search" and "search" match.
bool sameButtonKey(std::string_view a, std::string_view b) { return lowerAscii(a) == lowerAscii(b); }

// "profiles/" is appended to the program folder passed through sFixDirString.
std::string profilesFolder() { return QVZ_File_Dir::sFixDirString(programFolder()) + "profiles/"; }

// One settings file per user, named "<user name>.pfl" in the profiles folder; Form_Load reads it
// and Form_Unload writes it.
std::string userSettingsFile() { return profilesFolder() + g_UserName + ".pfl"; }

}  // namespace

frmRestore::frmRestore() : Window("frmRestore") {
  setCaption("Search & Restore");
  setGeometry(0, 0, 9390, 8430);  // a client area of 9270 by 7920

  tbTools.addButton("exitsearch", "Exit Search", "Exit Search && Restore Program");
  tbTools.addSeparator();
  tbTools.addButton("restore", "Restore Selected Files", "Multiple selection is possible");
  tbTools.addButton("cancel", "Cancel Search", "Cancel current search");
  tbTools.addSeparator();
  tbTools.addButton("search", "Search Now ...", "Search for defined file names");
  tbTools.addSeparator();
  // The help button is a drop-down; its menu keys are what tbTools_ButtonMenuClick matches, and
  // the entries with an empty key and "-" text are the dividers.
  ToolbarButton& help = tbTools.addButton("help", "Help", "Get Help", ButtonStyle::DropDown);
  help.addButtonMenu("Product", "Product description");
  help.addButtonMenu("", "-");
  help.addButtonMenu("Tips", "Tips and Tricks");
  help.addButtonMenu("Forum", "Support forum");
  help.addButtonMenu("", "-");
  help.addButtonMenu("About", "About");
  // Restore and Cancel start disabled; a click on the grid enables Restore and a double click
  // disables it again.
  tbTools.Buttons(kRestoreButton).setEnabled(false);
  tbTools.Buttons(kCancelButton).setEnabled(false);

  Label20.setCaption("Archive directory :");
  cmdSearchPath.setCaption("...");
  Label21.setCaption("Selected  ZIP archives (multi selections) :");
  lbl1.setCaption("Search  ZIP  archive(s) for the file name :");
  chkCaseSensitive.setCaption("Case sensitive");
  Label1.setCaption("Archive Encryption Password :");
  txtEncryptPassword.setMasked(true);
  Animation2.setVisible(false);
  Label26.setCaption("Restore to :");
  Frame1.setCaption("Statistics");
  lblSearchedText.setCaption("searched :");
  lblSearchedIn.setCaption("files  in");
  lblSearchedArchivesText.setCaption("archives");
  lblFoundText.setCaption("found :");
  lblFoundIn.setCaption("files  in");
  lblFoundArchivesText.setCaption("archives");
  for (Label* counter : {&lblSearchedFiles, &lblSearchedArchives, &lblFoundFiles, &lblFoundArchives})
    counter->setCaption("0");
  FG3.setToolTipText("Double Click on column to sort data");
  FG3.setCols(restore::kResultCols);
  // Only the header row until a search fills the grid.
  FG3.setRows(1);
  sbStatusBar.addPanel("Status");
  sbStatusBar.addPanel();  // date
  sbStatusBar.addPanel();  // time
  // All controls get their fixed positions before the handlers below are wired.
  layOut();

  tbTools.ButtonClick = [this](ToolbarButton& button) { tbTools_ButtonClick(button); };
  tbTools.ButtonMenuClick = [this](ToolbarButton&, const ButtonMenu& menu) { tbTools_ButtonMenuClick(menu); };
  txtPathSearch.Change = [this] { txtPathSearch_Change(); };
  cmdSearchPath.Click = [this] { cmdSearchPath_Click(); };
  FG3.Click = [this] { FG3_Click(); };
  FG3.DblClick = [this] { FG3_DblClick(); };
}

frmRestore::~frmRestore() = default;

void frmRestore::layOut() {
  Label20.setGeometry(270, 600, 1575, 195);
  txtPathSearch.setGeometry(240, 825, 4185, 285);
  cmdSearchPath.setGeometry(4560, 840, 375, 270);
  Label21.setGeometry(240, 1200, 3570, 195);
  List3.setGeometry(240, 1440, 4185, 1815);
  lbl1.setGeometry(5280, 600, 3555, 195);
  txtFileSearch.setGeometry(5280, 825, 2475, 285);
  chkCaseSensitive.setGeometry(7920, 840, 1335, 255);
  Label1.setGeometry(5280, 1200, 2610, 195);
  txtEncryptPassword.setGeometry(5280, 1440, 2475, 285);
  Image1.setGeometry(8040, 1740, 480, 480);
  Animation2.setGeometry(7920, 1605, 750, 750);
  Label26.setGeometry(5280, 1800, 1500, 195);
  Drive1.setGeometry(5280, 2040, 2175, 315);
  Frame1.setGeometry(5280, 2520, 3375, 855);
  // Inside the frame: two lines of labels.
  const int frameLeft = 5280;
  const int frameTop = 2520;
  const struct {
    Label* label;
    int left;
    int top;
    int width;
  } frameLabels[] = {
      {&lblSearchedText, 120, 240, 855},  {&lblSearchedFiles, 975, 240, 600},  {&lblSearchedIn, 1575, 240, 600},
      {&lblSearchedArchives, 2175, 240, 495}, {&lblSearchedArchivesText, 2670, 240, 675},
      {&lblFoundText, 120, 465, 855},     {&lblFoundFiles, 975, 465, 600},     {&lblFoundIn, 1575, 465, 600},
      {&lblFoundArchives, 2175, 465, 495},    {&lblFoundArchivesText, 2670, 465, 675},
  };
  for (const auto& placed : frameLabels)
    placed.label->setGeometry(frameLeft + placed.left, frameTop + placed.top, placed.width, 195);
  ProgressBar3.setGeometry(240, 3510, 8805, 135);
  FG3.setGeometry(240, 3660, 8805, 3900);
}

std::string frmRestore::archiveFolderSlash() const { return QVZ_File_Dir::sFixDirString(txtPathSearch.Text()); }

const frmRestore::ResultSource& frmRestore::resultOfRow(int row) const {
  const long data = FG3.RowData(row);
  // RowData holds a 1-based index into results_: RowData 3 gives results_[2], and 0, a negative
  // value or one past the end throws error 5.
  if (data < 1 || static_cast<size_t>(data) > results_.size())
    throw Error(5, "Invalid procedure call or argument: row " + std::to_string(row) + " holds no search result");
  return results_[static_cast<size_t>(data - 1)];
}

// ---- Loading and unloading ----

void frmRestore::Form_Load() {
  MainForm& main = fMainForm();
  logOnError(kRestoreLoadPlace, 1, [&] {
    // The drive list always starts with "/", followed by each removable mount point except a
    // second "/"; the first entry is chosen.
    Drive1.Clear();
    Drive1.AddItem("/");
    for (const std::string& mountPoint : platform::removableMountPoints()) {
      if (mountPoint != "/") Drive1.AddItem(mountPoint);
    }
    Drive1.setListIndex(0);
  });
  // The archive folder starts as the main window's backup folder.
  logOnError(kRestoreLoadPlace, 2, [&] { txtPathSearch.setText(main.txtPathBackUp.Text()); });
  // The stored search values; without a settings file (nothing stored yet) the defaults.
  std::string pattern = "*.*";
  std::string caseSensitive = "0";
  // Steps 3 and 4 below use the values read here, or the defaults "*.*" and "0".
  logOnError(kRestoreLoadPlace, 3, [&] {
    std::error_code ec;
    // Without the file the defaults stay, and the main form's INI object is not pointed at any
    // file.
    if (!std::filesystem::is_regular_file(userSettingsFile(), ec)) return;
    // Uses the main form's INI object, pointed at this user's settings file.
    main.INI.INIFile(userSettingsFile());
    pattern = main.INI.GetKeyValue(kRestoreSettings, "txtFileSearch", "*.*");
    caseSensitive = main.INI.GetKeyValue(kRestoreSettings, "chkCaseSensitive", "0");
  });
  logOnError(kRestoreLoadPlace, 3, [&] { txtFileSearch.setText(pattern); });
  logOnError(kRestoreLoadPlace, 4, [&] { chkCaseSensitive.setValue(textToInteger(caseSensitive)); });
  logOnError(kRestoreLoadPlace, 5, [&] {
    sbStatusBar.setPanelText(1, main.sbStatusBar.PanelText(1));
    // Padded as YYYY-MM-DD and HH:MM; tm_year counts from 1900 and tm_mon from 0, hence the +1900
    // and +1.
    const std::tm now = platform::localTime(platform::clock().wallNow());
    char date[40];
    char time[40];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday);
    std::snprintf(time, sizeof time, "%02d:%02d", now.tm_hour, now.tm_min);
    sbStatusBar.setPanelText(2, date);
    sbStatusBar.setPanelText(3, time);
  });
  logOnError(kRestoreLoadPlace, 6, [&] { txtEncryptPassword.setText(main.txtEncryptPassword.Text()); });
  logOnError(kRestoreLoadPlace, 7, [&] { tbTools.Buttons(kSearchButton).setEnabled(true); });
}

// A running restore sets cancel to 1, so the window stays; a running search only gets CancelSearch
// set and the unload goes on.
void frmRestore::Form_QueryUnload(int& cancel, int unloadMode) {
  // A restore cannot be cancelled: the window stays until it is done. A search ends after the
  // member in hand.
  if (restoreRunning_) {
    cancel = 1;
    return;
  }
  if (searchRunning_) CancelSearch = true;
}

void frmRestore::Form_Unload(int& cancel) {
  // The profiles folder is made sure of before the settings file in it is written below.
  logOnError(kRestoreUnloadPlace, 1, [&] {
    g_ProfilesDir = profilesFolder();
    ensurePrivateFolder(g_ProfilesDir);
  });
  logOnError(kRestoreUnloadPlace, 2, [&] {
    clsINI& ini = fMainForm().INI;
    ini.INIFile(userSettingsFile());
    ini.CreateKeyValue(kRestoreSettings, "txtFileSearch", txtFileSearch.Text());
    ini.CreateKeyValue(kRestoreSettings, "chkCaseSensitive", std::to_string(chkCaseSensitive.Value()));
  });
  // The ZIP object is released only when neither a search nor a restore is running; otherwise it
  // is left to them.
  if (!searchRunning_ && !restoreRunning_) ZipArchive.reset();
}

void frmRestore::Form_Resize() {
  skipOnError([&] {
    // Each step is skipped on its own error, so one failing leaves the others. The grid keeps a
    // margin of 650 across and 4500 down: a height of 8430 gives a grid height of 3930. The
    // progress bar then takes the grid's new width.
    const int width = Width() - 650;
    FG3.setGeometry(FG3.Left(), FG3.Top(), width, FG3.Height());
  });
  skipOnError([&] {
    const int height = Height() - 4500;
    FG3.setGeometry(FG3.Left(), FG3.Top(), FG3.Width(), height);
  });
  skipOnError([&] {
    ProgressBar3.setGeometry(ProgressBar3.Left(), ProgressBar3.Top(), FG3.Width(), ProgressBar3.Height());
  });
}

// ---- Archive list ----

void frmRestore::txtPathSearch_Change() {
  logOnError(kListPlace, 1, [&] { List3.Clear(); });
  // A blank path leaves the list empty, without even the "all archives" entry.
  if (trimBlanks(txtPathSearch.Text()).empty()) return;
  // The "all archives" entry is always first, which is why index 0 is chosen at the end.
  logOnError(kListPlace, 2, [&] { List3.AddItem(langText(kTextAllArchives)); });
  // The folder is only read: a folder typed letter by letter is never created on the way.
  logOnError(kListPlace, 4, [&] {
    const std::string folder = txtPathSearch.Text();
    std::error_code ec;
    // A missing folder still leaves the "all archives" entry, which step 5 selects.
    if (!std::filesystem::is_directory(folder, ec)) return;
    for (const std::string& name : restore::archiveNames(folder)) List3.AddItem(name);
  });
  logOnError(kListPlace, 5, [&] {
    List3.setListIndex(0);
    List3.setSelected(0, true);
  });
}

void frmRestore::cmdSearchPath_Click() {
  std::string chosen;
  logOnError(kSearchPathPlace, 1, [&] {
    chosen = QVZ_FilePathInput::BrowseForFolder(this, "Select a Folder where the ZIP archives are located",
                                                QVZ_File_Dir::sFixDirString(programFolder()), {}, true);
  });
  logOnError(kSearchPathPlace, 2, [&] {
    // An empty result, for instance when the dialog is left without a choice, keeps the current
    // path.
    if (!chosen.empty()) txtPathSearch.setText(chosen);
  });
}

// ---- Result grid ----

void frmRestore::FG3_Click() {
  logOnError(kClickPlace, 1, [&] {
    // The clicked column is kept for the double-click sort.
    SortColumn = FG3.Col();
    // Whole rows: columns 1 to 6 of every row between the current row and the selection's end.
    const int endRow = FG3.RowSel();
    FG3.setCol(1);
    FG3.setRowSel(endRow);
    FG3.setColSel(restore::kColPath);
    tbTools.Buttons(kRestoreButton).setEnabled(true);
  });
}

void frmRestore::FG3_DblClick() {
  logOnError(kDblClickPlace, 1, [&] {
    tbTools.Buttons(kRestoreButton).setEnabled(false);
    // The same column is passed as both the first and last sort column.
    A_Strovia_Sub::SortFlex(*this, FG3, SortColumn, SortColumn, kResultSortKinds);
    DoEvents();
  });
}

void frmRestore::prepareGrid() {
  static const struct {
    int width;
    const char* header;
  } columns[restore::kResultCols] = {
      {300, ""},      {2800, "File Name "}, {2000, "Date & Time "}, {1000, "File Size "},
      {2800, "Archive "}, {500, "Index "}, {5000, "Path "},
  };
  // Redraw is off while the grid is rebuilt. results_ is cleared with it, so the RowData indices
  // that resultOfRow reads start again from 1.
  FG3.setRedraw(false);
  FG3.setCols(restore::kResultCols);
  FG3.setRows(1);
  for (int col = 0; col < restore::kResultCols; ++col) {
    FG3.setColWidth(col, columns[col].width);
    FG3.setTextMatrix(0, col, columns[col].header);
  }
  results_.clear();
  FG3.setRedraw(true);
}

// ---- Toolbar and menu ----

void frmRestore::tbTools_ButtonClick(ToolbarButton& button) {
  const std::string& key = button.Key();
  if (sameButtonKey(key, "exitsearch")) {
    skipOnError([&] { Unload(); });
  } else if (sameButtonKey(key, "search")) {
    skipOnError([&] { cmdSearch_Click(); });
  } else if (sameButtonKey(key, "cancel")) {
    skipOnError([&] { cmdCacelSearch_Click(); });
  } else if (sameButtonKey(key, "restore")) {
    skipOnError([&] { cmdRestore_Click(); });
  } else if (sameButtonKey(key, "help")) {
    // A click on the help button itself, not its drop-down menu, shows help topic 1.
    skipOnError([&] { QVZ_HTMLHelp::ShowHelp(1); });
  }
}

void frmRestore::tbTools_ButtonMenuClick(const ButtonMenu& menu) {
  const std::string& key = menu.Key;
  if (sameButtonKey(key, "Product")) {
    skipOnError([&] { static_cast<void>(platform::uiServices().openLinkOrFile(ui::maker::kProductPage)); });
  } else if (sameButtonKey(key, "Tips")) {
    skipOnError([&] { static_cast<void>(platform::uiServices().openLinkOrFile(ui::maker::kOnlineHelpPage)); });
  } else if (sameButtonKey(key, "Forum")) {
    skipOnError([&] { static_cast<void>(platform::uiServices().openLinkOrFile(ui::maker::forumPageOfProduct())); });
  } else if (sameButtonKey(key, "About")) {
    // About goes through the main form's openAbout slot.
    skipOnError([&] { fMainForm().openAbout(); });
  }
}

// ---- Helpers of the search and the restore ----

void frmRestore::openAnimation(const std::string& file) {
  // Unlike startAnimation, this only opens and plays: no hourglass, and Image1 and the animation
  // keep their visibility.
  Animation2.Open(commonFolder() + "/avi/" + file);
  Animation2.Play();
}

void frmRestore::startAnimation(const std::string& file) {
  setMousePointer(vbHourglass);
  Image1.setVisible(false);
  Animation2.Open(commonFolder() + "/avi/" + file);
  Animation2.setVisible(true);
  Animation2.Play();
}

// Undoes startAnimation: default pointer, animation stopped and hidden, Image1 shown again, file
// closed.
void frmRestore::stopAnimation() {
  setMousePointer(vbDefault);
  Animation2.Stop();
  Animation2.setVisible(false);
  Image1.setVisible(true);
  Animation2.Close();
}

// The caption is read back with textToLong and written one higher, so "0" becomes "1".
void frmRestore::countUp(Label& counter) { counter.setCaption(std::to_string(textToLong(counter.Caption()) + 1)); }

}  // namespace strovia::forms

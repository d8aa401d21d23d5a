// The "..." buttons beside the folder and program boxes, the run-log viewer and the error log.
// A value filled in here does not pass the leave checks of the boxes, so each picker does its own
// part of them. Folder pickers offer folders only; the viewers open regular files only, in the
// desktop's viewer for text files (never through a command line).

#include "common/browse_for_folder.h"
#include "platform/base/error.h"
#include "common/error_display.h"
#include "common/error_log.h"
#include "common/file_operations.h"
#include "common/language.h"
#include "common/open_or_explain.h"
#include "common/path_strings.h"
#include "common/program_folder.h"
#include "destinations/disk.h"
#include "platform/drives.h"
#include "platform/event_pump.h"
#include "platform/special_folders.h"
#include "platform/ui_services.h"
#include "common/handler_steps.h"
#include "common/text_ids.h"
#include "forms/main_form.h"
#include "ui/option_handlers.h"
#include "ui/support_links.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace strovia::ui {
namespace {

// Programs on Linux carry no name extension: the program filter lists every file.
constexpr const char* kProgramFilter = "Program Files (*)|*|All Files (*.*)|*.*";
constexpr const char* kLogFilter = "Backup Log Files (*.log)|*.log|All Files (*.*)|*.*";

std::string programFolderStart() { return QVZ_File_Dir::sFixDirString(programFolder()); }

bool onNetworkFileSystem(const std::string& path) {
  return platform::driveProbe().volumeOf(path).kind == platform::DriveKind::Network;
}

bool isExecutableFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// A sync or Outlook folder: a trailing "/" into the box, and the folder created.
void putFolder(controls::TextBox& box, const std::string& chosen) {
  box.setText(QVZ_File_Dir::sFixDirString(chosen));
  QVZ_File_Dir::CreateDirectoryStruct(box.Text());
}

void pickFolderInto(forms::MainForm& form, controls::TextBox& box) {
  std::string chosen;
  skipOnError(
      [&] { chosen = QVZ_FilePathInput::BrowseForFolder(&form, langText(kTextSelectFolder), programFolderStart()); });
  if (chosen.empty()) return;
  skipOnError([&] { box.setText(QVZ_File_Dir::sFixDirString(chosen)); });
  skipOnError([&] { QVZ_File_Dir::CreateDirectoryStruct(box.Text()); });
}

void pickProgramInto(forms::MainForm& form, controls::TextBox& box, const char* place) {
  if (!logOnError(place, 10, [&] {
        form.dlgCommonDialog.DialogTitle = langText(kTextSelectProgram);
        form.dlgCommonDialog.Filter = kProgramFilter;
        if (!form.dlgCommonDialog.ShowOpen()) return;
        const std::string chosen = form.dlgCommonDialog.FileName;
        if (!isExecutableFile(chosen)) throw Error(5, "not a program that can be run: " + chosen);
        box.setText(chosen);
      }))
    return;
  logOnError(place, 20, [] { DoEvents(); });
}

}  // namespace

void cmdSelectPath_Click(forms::MainForm& form) {
  std::string chosen;
  skipOnError([&] {
    chosen = QVZ_FilePathInput::BrowseForFolder(&form, langText(kTextSelectDestinationFolder), programFolderStart());
  });
  if (!chosen.empty()) {
    skipOnError([&] { form.txtPathBackUp.setText(chosen); });
    skipOnError([] { static_cast<void>(A_Strovia_Disk::Update_Media()); });  // the panel shows the outcome
  }
  skipOnError([&] { form.txtZipArchive.setText(""); });
}

void cmdSelectPathTemp_Click(forms::MainForm& form) {
  std::string chosen;
  skipOnError([&] {
    chosen = QVZ_FilePathInput::BrowseForFolder(&form, langText(kTextSelectFolder), programFolderStart());
  });
  if (chosen.empty()) return;
  skipOnError([&] {
    if (onNetworkFileSystem(chosen)) {
      platform::MsgBox(langText(kTextNoNetworkFolder) + "\r\n" + langText(kTextTempSetToHome),
                       platform::vbExclamation | platform::vbOKOnly, langText(kTextInfoTitle));
      chosen = platform::homeFolderPath();
    }
  });
  skipOnError([&] { chosen = QVZ_File_Dir::sFixDirString(chosen); });
  // The same final form as leaving the box gives: the work folder with its trailing "/".
  skipOnError([&] { form.txtPathTemp.setText(chosen + "temp_qvz/"); });
  skipOnError([&] { QVZ_File_Dir::CreateDirectoryStruct(form.txtPathTemp.Text()); });
}

void cmdSelectSyncSourceDirectory_Click(forms::MainForm& form) { pickFolderInto(form, form.txtSourceSync); }

void cmdSelectSyncDestinyDirectory_Click(forms::MainForm& form) { pickFolderInto(form, form.txtDestinySync); }

void cmdOutlookPath_Click(forms::MainForm& form) {
  const std::string place = "cmdOutlookPath_Click of Formular frmMain_Strovia";
  std::string chosen;
  if (!logOnError(place, 10, [&] {
        chosen = QVZ_FilePathInput::BrowseForFolder(&form, "Select folder of Outlook.pst file", platform::homeFolderPath());
      }))
    return;
  if (chosen.empty()) return;
  if (!logOnError(place, 20, [&] { putFolder(form.txtOutlookPath, chosen); })) return;
  logOnError(place, 30, [] { DoEvents(); });
}

void cmdSelectPathBefore_Click(forms::MainForm& form) {
  pickProgramInto(form, form.txtPathBefore, "cmdSelectPathBefore_Click of Formular frmMain_Strovia");
}

void cmdSelectPathAfter_Click(forms::MainForm& form) {
  pickProgramInto(form, form.txtPathAfter, "cmdSelectPathAfter_Click of Formular frmMain_Strovia");
}

void cmdShowBackupLog_Click(forms::MainForm& form) {
  const std::string place = "cmdShowBackupLog_Click of Formular frmMain_Strovia";
  if (!logOnError(place, 10, [&] {
        form.dlgCommonDialog.DialogTitle = "Select a Logfile";
        form.dlgCommonDialog.InitDir = form.txtPathBackUp.Text();
        form.dlgCommonDialog.Filter = kLogFilter;
        if (!form.dlgCommonDialog.ShowOpen()) return;
        const std::string chosen = form.dlgCommonDialog.FileName;
        // Regular files only, opened by the desktop's viewer: nothing is run. A log the desktop
        // cannot show is named in a box with how to open it.
        static_cast<void>(openOrExplain(chosen, place, 10));
      }))
    return;
  logOnError(place, 20, [] { DoEvents(); });
}

void ErrorIndicator_DblClick(forms::MainForm& form) {
  const std::string place = "ErrorIndicator_DblClick of Formular frmMain_Strovia";
  logOnError(place, 10, [&] { lblError_Click(form); });
  logOnError(place, 20, [] { DoEvents(); });
}

}  // namespace strovia::ui

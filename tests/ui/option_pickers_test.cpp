// The "..." pickers of the option tabs, the run-log viewer and the error log.

#include "support/fake_drive_probe.h"
#include "support/scripted_ui_services.h"
#include "common/error_log.h"
#include "common/program_folder.h"
#include "main_form_fixture.h"
#include "platform/drives.h"
#include "support/scoped_home.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace {

using namespace strovia;
using namespace strovia::controls;
using strovia::test::makeTempDir;
using strovia::test::writeFile;
namespace fs = std::filesystem;
using Dialog = platform::ScriptedUiServices::Dialog;

// SetUp runs form->Load() after the base fixture, so the form's load step has run before any
// picker is clicked. lastDialog() requires that at least one dialog was recorded. root is a fresh
// temporary folder for each test.
class Pickers : public test::MainFormTest {
 protected:
  void SetUp() override {
    MainFormTest::SetUp();
    form->Load();
  }
  const Dialog& lastDialog() const { return ui.dialogs().back(); }

  test::ScopedHome home;
  fs::path root = makeTempDir("pick");
};

// answerNextDialog scripts the folder the next dialog returns. The destination box takes it, and
// txtZipArchive is emptied.
TEST_F(Pickers, DestinationPickerSetsThePathAsChosenAndPassesTheLeaveCheck) {
  form->txtZipArchive.setText("old.zip");
  // A separate temporary folder keeps the later leave check from replacing the chosen destination.
  form->txtPathTemp.setText((root / "work/temp_qvz/").string());
  const std::string chosen = (root / "archives").string();
  fs::create_directories(chosen);
  ui.answerNextDialog(chosen);
  form->cmdSelectPath.raiseClick();
  EXPECT_EQ(form->txtPathBackUp.Text(), chosen);
  EXPECT_EQ(form->txtZipArchive.Text(), "");
  EXPECT_EQ(lastDialog().title, "text 201");
  EXPECT_EQ(lastDialog().startFolder, programFolder() + "/");
  EXPECT_FALSE(lastDialog().includeFiles);
  form->txtPathBackUp.raiseLostFocus();
  EXPECT_EQ(form->txtPathBackUp.Text(), chosen) << "the chosen folder passes the box's own check";
  EXPECT_TRUE(ui.boxes().empty());

  form->txtZipArchive.setText("old.zip");
  // An empty answer stands for a cancelled dialog: the path stays as it was, but txtZipArchive is
  // still emptied.
  ui.answerNextDialog("");
  form->cmdSelectPath.raiseClick();
  EXPECT_EQ(form->txtPathBackUp.Text(), chosen) << "cancelled";
  EXPECT_EQ(form->txtZipArchive.Text(), "");
}

// The picker appends "temp_qvz/" and creates the folder, so the leave check afterwards finds
// nothing to change.
TEST_F(Pickers, TemporaryFolderPickerGivesTheWorkFolderAndCreatesIt) {
  ui.answerNextDialog((root / "work").string());
  form->cmdSelectPathTemp.raiseClick();
  EXPECT_EQ(form->txtPathTemp.Text(), (root / "work/temp_qvz/").string());
  EXPECT_TRUE(fs::is_directory(root / "work/temp_qvz"));
  EXPECT_EQ(lastDialog().title, "text 202");
  form->txtPathTemp.raiseLostFocus();
  EXPECT_EQ(form->txtPathTemp.Text(), (root / "work/temp_qvz/").string()) << "already in its final form";
  EXPECT_TRUE(ui.boxes().empty());
}

// The fake probe reports the "share" folder as a ready network drive, and ScopedDriveProbe
// installs it for this test. A folder chosen below the share is refused with one box, and the box
// falls back to HOME/temp_qvz/, which is created.
TEST_F(Pickers, ANetworkTemporaryFolderIsRefused) {
  platform::FakeDriveProbe probe;
  platform::VolumeInfo share;
  share.ready = true;
  share.kind = platform::DriveKind::Network;
  probe.add((root / "share").string(), share);
  platform::ScopedDriveProbe installed(probe);
  ui.answerNextDialog((root / "share/work").string());
  form->cmdSelectPathTemp.raiseClick();
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].prompt, "text 190\r\ntext 176");
  EXPECT_EQ(ui.boxes()[0].title, "text 23");
  const std::string home = std::getenv("HOME");
  EXPECT_EQ(form->txtPathTemp.Text(), home + "/temp_qvz/");
  EXPECT_TRUE(fs::is_directory(home + "/temp_qvz"));
}

// Each row pairs a button with its box and expected dialog title. The chosen folder does not exist
// yet and is named after the box, so each row uses its own path.
TEST_F(Pickers, SyncAndOutlookPickersOfferFoldersAndCreateThem) {
  const struct {
    CommandButton* button;
    TextBox* box;
    const char* title;
  } cases[] = {
      {&form->cmdSelectSyncSourceDirectory, &form->txtSourceSync, "text 202"},
      {&form->cmdSelectSyncDestinyDirectory, &form->txtDestinySync, "text 202"},
      {&form->cmdOutlookPath, &form->txtOutlookPath, "Select folder of Outlook.pst file"},
  };
  for (const auto& c : cases) {
    const fs::path chosen = root / c.box->Name() / "new";
    ui.answerNextDialog(chosen.string());
    c.button->raiseClick();
    EXPECT_EQ(c.box->Text(), chosen.string() + "/") << c.box->Name();
    EXPECT_TRUE(fs::is_directory(chosen)) << c.box->Name();
    EXPECT_EQ(lastDialog().title, c.title);
    EXPECT_FALSE(lastDialog().includeFiles) << "folders only";
    ui.answerNextDialog("");
    c.button->raiseClick();
    EXPECT_EQ(c.box->Text(), chosen.string() + "/") << "cancelled";
  }
}

// chmod 0755 makes the script executable. The text file stays not executable and is refused: the
// box keeps the earlier choice, and the refusal is reported once for each button.
TEST_F(Pickers, ProgramPickersTakeExecutableFilesOnly) {
  const fs::path program = root / "before.sh";
  writeFile(program, "#!/bin/sh\n");
  ::chmod(program.c_str(), 0755);
  const fs::path text = root / "notes.txt";
  writeFile(text, "x");
  for (auto [button, box] : {std::pair{&form->cmdSelectPathBefore, &form->txtPathBefore},
                             std::pair{&form->cmdSelectPathAfter, &form->txtPathAfter}}) {
    ui.answerNextDialog(program.string());
    button->raiseClick();
    EXPECT_EQ(box->Text(), program.string());
    EXPECT_EQ(lastDialog().title, "text 307");
    ui.answerNextDialog("");
    button->raiseClick();
    EXPECT_EQ(box->Text(), program.string()) << "cancelled after an earlier choice";
    ui.answerNextDialog(text.string());
    button->raiseClick();
    EXPECT_EQ(box->Text(), program.string()) << "a file that cannot be run is not taken";
  }
  EXPECT_EQ(reportsOf("cmdSelectPathBefore_Click of Formular frmMain_Strovia"), 1);
  EXPECT_EQ(reportsOf("cmdSelectPathAfter_Click of Formular frmMain_Strovia"), 1);
}

// The dialog starts in the destination folder. A regular file is passed to ui.opened(), a cancel
// opens nothing, and choosing a folder produces one error report.
TEST_F(Pickers, RunLogViewerOpensRegularFilesOnly) {
  form->txtPathBackUp.setText(root.string());
  const fs::path log = root / "run.log";
  writeFile(log, "log");
  ui.answerNextDialog(log.string());
  form->cmdShowBackupLog.raiseClick();
  EXPECT_EQ(lastDialog().title, "Select a Logfile");
  EXPECT_EQ(lastDialog().startFolder, root.string());
  ASSERT_EQ(ui.opened().size(), 1u);
  EXPECT_EQ(ui.opened()[0], log.string());

  ui.answerNextDialog("");
  form->cmdShowBackupLog.raiseClick();
  EXPECT_EQ(ui.opened().size(), 1u) << "cancelled: nothing opened";

  ui.answerNextDialog(root.string());
  form->cmdShowBackupLog.raiseClick();
  EXPECT_EQ(reportsOf("cmdShowBackupLog_Click of Formular frmMain_Strovia"), 1) << "a folder is not opened";
}

// Reporting an error changes the indicator's colour and shows lblError. A double-click opens the
// error log file and restores both.
TEST_F(Pickers, ErrorIndicatorDoubleClickOpensTheErrorLog) {
  QVZ_ErrorLog::ReportError(false, "Strovia", "Test of Modul X", 10, 53, "File not found");
  EXPECT_EQ(form->ErrorIndicator.BackColor(), 0x8080FF);
  EXPECT_TRUE(form->lblError.Visible());
  form->ErrorIndicator.raiseDblClick();
  ASSERT_FALSE(ui.opened().empty());
  EXPECT_EQ(ui.opened().back(), errorlog::logFile());
  EXPECT_EQ(form->ErrorIndicator.BackColor(), 0x00FF00);
  EXPECT_FALSE(form->lblError.Visible());
}

}  // namespace

#include "ui/error_report.h"

#include "common/capture.h"
#include "common/error_log.h"
#include "common/file_operations.h"
#include "common/handler_steps.h"
#include "common/internet.h"
#include "common/language.h"
#include "common/shared_folders.h"
#include "common/text_ids.h"
#include "forms/main_form.h"
#include "platform/event_pump.h"
#include "platform/ui_services.h"
#include "platform/zip_archive.h"
#include "ui/maker_pages.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <utility>

namespace strovia::ui {
namespace {

constexpr const char* kPlace = "lblBugReport_Click of Formular FrmMain";
constexpr long kLevel = 8;
constexpr int kPasses = 8;

std::string pictureFile(int pass) { return commonFolder() + "/tmp" + std::to_string(pass) + ".bmp"; }

// Puts back a value the box held, without its handler: the handler checks a change of the user's,
// and this is none.
void putBack(controls::CheckBox& box, int value) {
  const std::function<void()> click = std::exchange(box.Click, nullptr);
  try {
    box.setValue(value);
  } catch (...) {
    box.Click = click;
    throw;
  }
  box.Click = click;
}

// The set-up buttons pressed for the pictures change the window: the media set-up shows the
// destination frame and ticks the drive destination (which the profile would then keep), the FTP
// set-up leaves the FTP frame in the destination frame's place, also in the modes that hide both
// buttons, and the last pass turns the Schedule tab's inner tab to its first. This holds what they
// showed before the report and puts it back when the report ends, also when it stopped on a failure.
class WindowKeptAsBefore {
 public:
  explicit WindowKeptAsBefore(forms::MainForm& form)
      : form_(form),
        destinationFrame_(form.Frame3.Visible()),
        ftpFrame_(form.Frame10.Visible()),
        drive_(form.chkDrive.Value()),
        innerTab_(form.SSTab2.Tab()) {}
  WindowKeptAsBefore(const WindowKeptAsBefore&) = delete;
  WindowKeptAsBefore& operator=(const WindowKeptAsBefore&) = delete;
  ~WindowKeptAsBefore() {
    skipOnError([&] { putBack(form_.chkDrive, drive_); });
    skipOnError([&] { form_.Frame3.setVisible(destinationFrame_); });
    skipOnError([&] { form_.Frame10.setVisible(ftpFrame_); });
    skipOnError([&] { form_.SSTab2.setTab(innerTab_); });
  }

 private:
  forms::MainForm& form_;
  bool destinationFrame_;
  bool ftpFrame_;
  int drive_;
  int innerTab_;
};

// The archive. Throws at the first failure, leaving the archive as far as it got.
void packReport(forms::MainForm& form, std::unique_ptr<platform::ZipArchive>& zip, long& step) {
  const WindowKeptAsBefore kept(form);
  step = 1;
  zip = std::make_unique<platform::ZipArchive>();
  zip->Create(errorReportArchive());
  step = 2;
  for (const char* name : {"error.log", "login.gif"}) {
    const std::string file = commonFolder() + "/" + name;
    if (QVZ_File_Dir::FileExists(file)) zip->Files.AddFileByName(file, kLevel, true, true);
  }
  step = 3;
  int tab = 0;
  int setUp = 0;
  for (int pass = 0; pass < kPasses; ++pass) {
    bool picture = false;
    if (tab < form.SSTab1.Tabs() && form.SSTab1.TabVisible(tab)) {
      form.SSTab1.setTab(tab);
      picture = true;
    }
    form.Refresh();
    platform::pumpEventsNow();
    switch (pass) {
      case 0:
      case 1:
      case 2:
      case 6:
        ++tab;
        break;
      case 3:
      case 4:
      case 5:
        ++setUp;
        // The e-mail set-up is not pressed: it has nothing to show but a notice that the function
        // is not available. Its pass pictures the media settings once more.
        if (setUp == 1) form.cmdSetupMedia.raiseClick();
        if (setUp == 3) {
          form.cmdSetupFTP.raiseClick();
          ++tab;
        }
        break;
      case 7:
        form.SSTab2.setTab(0);
        break;
      default:
        break;
    }
    if (!picture) continue;
    const std::string file = pictureFile(pass);
    static_cast<void>(QVZ_Capture::Capture_Desktop(file));  // reported by itself; no file, no picture
    if (QVZ_File_Dir::FileExists(file)) {
      zip->Files.AddFileByName(file, kLevel, true, true);
      std::filesystem::remove(file);
    }
  }
  step = 4;
  zip->Close();
  zip.reset();
  step = 5;
  form.SSTab1.setTab(0);
  step = 6;
  platform::MsgBox("The error report is written to:\r\n" + errorReportArchive(), platform::vbInformation,
                   langText(kTextInfoTitle));
}

}  // namespace

std::string errorReportArchive() { return commonFolder() + "/error.zip"; }

void lblBugReport_Click(forms::MainForm& form, int index) {
  std::unique_ptr<platform::ZipArchive> zip;
  long step = 0;
  try {
    packReport(form, zip, step);
  } catch (...) {
    reportCurrentException(kPlace, step);
    // The archive keeps what it got; a picture not packed yet is no use to anyone.
    skipOnError([&] {
      if (zip) zip->Close();
    });
    for (int pass = 0; pass < kPasses; ++pass) {
      std::error_code ignored;
      std::filesystem::remove(pictureFile(pass), ignored);
    }
  }
  skipOnError([] { static_cast<void>(openWebPage(maker::kProblemReportPage)); });
}

}  // namespace strovia::ui

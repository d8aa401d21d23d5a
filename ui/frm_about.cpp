/*
 * Builds and runs the About window. The constructor sets the fixed captions, loads a released and
 * a pressed face into the hidden imgButton array, and wires clicks and mouse presses. Form_Load
 * adds the product name and version. The two drawn buttons swap face picture and caption colour on
 * press and release. StartSysInfo tries the listed tools in order, logging and showing a box when
 * none starts. showAboutWindow creates the view, shows it modally and unloads it afterwards, and
 * plugAboutWindow puts it into the main form's openAbout slot.
 */
#include "ui/frm_about.h"

#include "common/error_log.h"
#include "common/handler_steps.h"
#include "common/internet.h"
#include "forms/main_form.h"
#include "platform/base/error.h"
#include "platform/base/product.h"
#include "platform/event_pump.h"
#include "platform/process_runner.h"
#include "platform/program_path.h"
#include "platform/ui_services.h"
#include "platform/window_views.h"

using namespace strovia;
using namespace strovia::controls;

namespace {

constexpr const char* kUnavailable = "System Information Is Unavailable At This Time";

}  // namespace

frmAbout::frmAbout() : Window("frmAbout") {
  Label1.setCaption("Platforms  Linux");
  Label2.setCaption("Software Suite");
  Label3.setCaption("Member of");
  lblOk.setCaption("OK");
  lblSysInfo.setCaption("System Info ...");
  imgButton.add(0).setPicture("button-released");
  imgButton.add(1).setPicture("button-pressed");
  // Both array members only hold the two face pictures; the visible buttons copy them.
  for (int i = 0; i <= 1; ++i) imgButton(i).setVisible(false);
  // Both buttons start on the released face.
  imgOk.setPicture(imgButton(0).Picture());
  ImgSysInfo.setPicture(imgButton(0).Picture());
  lblOk.setForeColor(kReleasedCaptionColor);
  lblSysInfo.setForeColor(kReleasedCaptionColor);

  lblOk.Click = [this] { closeWindow(); };
  imgOk.Click = [this] { closeWindow(); };
  lblSysInfo.Click = [this] { StartSysInfo(); };
  ImgSysInfo.Click = [this] { StartSysInfo(); };
  // The press only reacts to the left button (see pressFace), while any button's release puts the
  // released face back.
  lblOk.MouseDown = [this](int button) { pressFace(imgOk, lblOk, button); };
  lblOk.MouseUp = [this](int) { releaseFace(imgOk, lblOk); };
  lblSysInfo.MouseDown = [this](int button) { pressFace(ImgSysInfo, lblSysInfo, button); };
  lblSysInfo.MouseUp = [this](int) { releaseFace(ImgSysInfo, lblSysInfo); };
  Image1.Click = [this] { openHomePage(); };
  Label2.Click = [this] { openHomePage(); };
  Label3.Click = [this] { openHomePage(); };
}

const std::vector<frmAbout::Tool>& frmAbout::systemInformationTools() {
  // Tried in this order, each started with an empty argument list.
  static const std::vector<Tool> tools = {
      {"hardinfo2", {}},
      {"hardinfo", {}},
      {"kinfocenter", {}},
  };
  return tools;
}

void frmAbout::Form_Load() {
  skipOnError([&] {
    // The three version numbers are joined with dots after "Version "; each caption step is
    // skipped on its own, so one failure leaves the others.
    lblVersion.setCaption("Version " + std::to_string(product::kVersionMajor) + "." +
                          std::to_string(product::kVersionMinor) + "." + std::to_string(product::kVersionRevision));
  });
  skipOnError([&] { lblTitle.setCaption(product::kProductName); });
  skipOnError([&] { setCaption(std::string("About ") + product::kProductName); });
}

void frmAbout::closeWindow() {
  // logOnError reports a failed Unload under step 1 and returns false; events are then not pumped.
  if (!logOnError("lblOk_Click of Formular frmAbout", 1, [&] { Unload(); })) return;
  platform::pumpEventsNow();
}

void frmAbout::StartSysInfo() {
  using namespace platform;
  try {
    bool started = false;
    for (const Tool& tool : systemInformationTools()) {
      const std::string path = findProgramOnPath(tool.program);
      // A tool not found on PATH is not tried at all.
      if (path.empty()) continue;
      // A tool that is found but fails to start leads on to the next one; the loop ends at the
      // first that starts.
      started = processRunner().start({path, tool.arguments, {}}).started();
      if (started) break;
    }
    if (!started) {
      // The box keeps its short text; the log says which tools were looked for.
      std::string looked;
      // The names are joined with ", ", giving "hardinfo2, hardinfo, kinfocenter" for the list
      // above.
      for (const Tool& tool : systemInformationTools()) looked += (looked.empty() ? "" : ", ") + tool.program;
      QVZ_ErrorLog::ReportError(false, product::kProductName, "StartSysInfo of Formular frmAbout", 1, 53,
                                "No system information tool could be started (looked for " + looked + " on PATH)");
      MsgBox(kUnavailable, vbOKOnly | vbSystemModal, "Info");
    }
  } catch (...) {
    // Any exception during the search or the start ends in the same box, without the log entry
    // written above.
    skipOnError([] { MsgBox(kUnavailable, vbOKOnly | vbSystemModal, "Info"); });
  }
  // Reached on every path, started or not.
  pumpEventsNow();
}

void frmAbout::openHomePage() {
  skipOnError([] { static_cast<void>(openWebPage(g_UrlHome)); });
}

void frmAbout::pressFace(Image& face, Label& caption, int button) {
  // Only the left button presses the face; other buttons leave it as it was.
  if (button != vbLeftButton) return;
  skipOnError([&] {
    face.setPicture(imgButton(1).Picture());
    caption.setForeColor(kPressedCaptionColor);
  });
}

void frmAbout::releaseFace(Image& face, Label& caption) {
  skipOnError([&] {
    face.setPicture(imgButton(0).Picture());
    caption.setForeColor(kReleasedCaptionColor);
  });
}

namespace strovia::ui {

void showAboutWindow() {
  frmAbout about;
  platform::createWindowView(about);
  about.Show(vbModal);
  // Show(vbModal) returns once the window closes; Unload runs only when the window is still loaded
  // at that point.
  if (about.isLoaded()) about.Unload();
}

void plugAboutWindow(forms::MainForm& form) { form.openAbout = [] { showAboutWindow(); }; }

}  // namespace strovia::ui

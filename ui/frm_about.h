#pragma once
// frmAbout: the modal information window opened from the main window's and the restore window's
// menus. It names the product and its version, starts a system-information program, and opens
// the home page from its logo and link labels.
//
// The two buttons are drawn by the program: a picture carries the face (imgButton(0) released,
// imgButton(1) pressed), a label on it the caption.
//
// System information: the first program of a fixed list of generic system-information tools
// found on PATH is started with its argument list (never a shell); the window does not wait for
// it. None found, or none could be started: the box "System Information Is Unavailable At This
// Time".

#include "platform/controls/controls.h"

#include <string>
#include <vector>

namespace strovia::forms {
class MainForm;
}

class frmAbout : public strovia::controls::Window {
 public:
  frmAbout();

  // The caption colour of a released button: RGB (192, 192, 255).
  static constexpr long kReleasedCaptionColor = 0xFFC0C0;
  // The desktop's button-text colour, by its system-colour number.
  static constexpr long kPressedCaptionColor = 0x80000012;

  // The system-information programs, in the order they are looked for.
  struct Tool {
    std::string program;
    std::vector<std::string> arguments;
  };
  static const std::vector<Tool>& systemInformationTools();

  strovia::controls::Label lblTitle{*this, "lblTitle"};
  strovia::controls::Label lblVersion{*this, "lblVersion"};
  strovia::controls::Label Label1{*this, "Label1"};  // the platforms
  strovia::controls::Label Label2{*this, "Label2"};  // link: "Software Suite"
  strovia::controls::Label Label3{*this, "Label3"};  // link: "Member of"
  strovia::controls::Image Image1{*this, "Image1"};  // the logo, a link
  strovia::controls::Image imgOk{*this, "imgOk"};
  strovia::controls::Label lblOk{*this, "lblOk"};
  strovia::controls::Image ImgSysInfo{*this, "ImgSysInfo"};
  strovia::controls::Label lblSysInfo{*this, "lblSysInfo"};
  strovia::controls::ControlArray<strovia::controls::Image> imgButton{*this, "imgButton"};  // 0, 1; not shown

  void StartSysInfo();

 protected:
  void Form_Load() override;

 private:
  void closeWindow();
  void openHomePage();
  void pressFace(strovia::controls::Image& face, strovia::controls::Label& caption, int button);
  void releaseFace(strovia::controls::Image& face, strovia::controls::Label& caption);
};

namespace strovia::ui {

// One opening: a fresh window, shown modally, unloaded when it closes.
void showAboutWindow();

// Plugs showAboutWindow into the main window's "About" slot.
void plugAboutWindow(forms::MainForm& form);

}  // namespace strovia::ui

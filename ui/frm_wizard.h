#pragma once
// frmWizard: the page-by-page dialog that creates a new backup profile. The first page introduces
// it, the second takes the name, the third shows the name and Finish. Finish checks the name, makes it the
// main window's current profile and loads it: for a new name every field gets its default value,
// and the profile's file is written at the next save of the settings (closing the main window,
// choosing another profile, saving under a new name).
//
// The wizard works only in the new-profile mode (g_WizardMode, set by the toolbar's "New"); in any
// other mode it says so (text 275) and creates nothing.
//
// showWizard opens it modally, as the toolbar's "New" does through the main window's openWizard.

#include "platform/controls/controls.h"

#include <string>

class frmWizard : public strovia::controls::Window {
 public:
  frmWizard();

  // The steps: one frame each, 0 to 2.
  strovia::controls::ControlArray<strovia::controls::Frame> Frame1{*this, "Frame1"};
  strovia::controls::Label lblIntro{*this, "lblIntro"};
  strovia::controls::Label lblNameHint{*this, "lblNameHint"};
  strovia::controls::Label lblNameAdvice{*this, "lblNameAdvice"};
  strovia::controls::Label lblExamples{*this, "lblExamples"};
  strovia::controls::TextBox txtProfile{*this, "txtProfile"};
  strovia::controls::Label lblFinishHint{*this, "lblFinishHint"};
  strovia::controls::Label lblProfileName{*this, "lblProfileName"};
  strovia::controls::Label lblStandardOptions{*this, "lblStandardOptions"};
  strovia::controls::Label lblCancelHint{*this, "lblCancelHint"};
  strovia::controls::CommandButton cmdBack{*this, "cmdBack"};
  strovia::controls::CommandButton cmdNext{*this, "cmdNext"};
  strovia::controls::CommandButton cmdFinish{*this, "cmdFinish"};
  strovia::controls::CommandButton cmdCancel{*this, "cmdCancel"};

  int firstStep() const { return firstStep_; }
  int lastStep() const { return lastStep_; }
  int currentStep() const { return currentStep_; }

  void cmdNext_Click();
  void cmdBack_Click();
  void cmdFinish_Click();
  void cmdCancel_Click();
  // Makes the frame of `step` (a step number as text) the only visible step frame.
  void ShowPage(const std::string& step);

 protected:
  void Form_Load() override;

 private:
  bool newProfileMode() const;
  void notInThisMode();

  int firstStep_ = 0;
  int lastStep_ = 0;
  int currentStep_ = 0;
};

namespace strovia::forms {
class MainForm;
}

namespace strovia::ui {

// One opening: a fresh wizard, shown modally, unloaded when it closes.
void showWizard();
// Plugs showWizard into the main window's "New" slot.
void plugWizard(forms::MainForm& form);

}  // namespace strovia::ui

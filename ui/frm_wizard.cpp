/*
 * Guides the user through a three-page wizard that creates a new backup profile on the main
 * window. Frame1 holds the pages: 0 is the introduction, 1 asks for the name and 2 confirms it.
 * Next and Back move currentStep_ between the pages and enable the buttons that fit the page.
 * Finish checks the name, clears the main window's profile, puts the name in the profile box and
 * loads the settings. Every action depends on g_WizardMode being NewProfile. showWizard runs the
 * wizard modally, and plugWizard attaches it to the main window's openWizard.
 */
#include "ui/frm_wizard.h"

#include "common/language.h"
#include "common/text_ids.h"
#include "forms/main_form.h"
#include "platform/base/text.h"
#include "platform/ui_services.h"
#include "platform/window_views.h"
#include "profiles/a_strovia_sub.h"
#include "profiles/profile_name.h"

using namespace strovia;
using namespace strovia::controls;

namespace {

// A wizard name must be one word of a file name: no blank, none of \ / : ? * < > | ", and nothing
// the profile store refuses (control characters, "..").
bool refusedWizardName(const std::string& name) {
  // The profile store's own check runs first; the character test then adds the blank and the file
  // name separators.
  if (name.empty() || !profiles::isValidProfileName(name)) return true;
  return name.find_first_of("\\/:?*<>| \"") != std::string::npos;
}

}  // namespace

frmWizard::frmWizard() : Window("frmWizard") {
  setCaption("Create a Profile Wizard");
  setGeometry(0, 0, 7200, 4800);
  // Only pages 1 and 2 get captions here; page 0 is the introduction.
  for (int step = 0; step <= 2; ++step) Frame1.add(step);
  Frame1(1).setCaption("Step 1 of 2");
  Frame1(2).setCaption("Step 2 of 2");
  lblIntro.setCaption("This Wizard will help you to create a new backup PROFILE ");
  lblNameHint.setCaption("Type into the combo box a new backup profile name ...");
  lblNameAdvice.setCaption(
      "You should choose a profile name which has some releation to the data you are going to backup with this "
      "profile.");
  // Examples of names Finish accepts: one word each.
  lblExamples.setCaption("FinancialData\r\nMyPhotos");
  lblFinishHint.setCaption("Click on Finish to create the new profile :");
  lblStandardOptions.setCaption(
      "The new profile will be generated using standard options. Before you use the profile the first time, you "
      "should click on the option menu to configure the profile in accordance to your needs.");
  lblCancelHint.setCaption("or click on Cancle to abbort ...");
  cmdBack.setCaption("<< Back");
  cmdNext.setCaption("Next >>");
  cmdFinish.setCaption("Finish");
  cmdCancel.setCaption("Cancel");
  cmdBack.Click = [this] { cmdBack_Click(); };
  cmdNext.Click = [this] { cmdNext_Click(); };
  cmdFinish.Click = [this] { cmdFinish_Click(); };
  cmdCancel.Click = [this] { cmdCancel_Click(); };
}

bool frmWizard::newProfileMode() const { return g_WizardMode == WizardMode::NewProfile; }

void frmWizard::notInThisMode() {
  platform::MsgBox(langText(kTextWizardOnlyNewProfile), platform::vbInformation, langText(kTextInfoTitle));
}

void frmWizard::ShowPage(const std::string& step) {
  const int shown = std::stoi(step);
  // Every page from firstStep_ to lastStep_ is hidden first, so only the requested page is
  // visible.
  for (int i = firstStep_; i <= lastStep_; ++i) Frame1(i).setVisible(false);
  Frame1(shown).setVisible(true);
}

void frmWizard::Form_Load() {
  setGeometry((screenWidthTwips() - Width()) / 2, (screenHeightTwips() - Height()) / 2, Width(), Height());
  // Outside new-profile mode the message is shown and the steps are never set up.
  if (!newProfileMode()) {
    notInThisMode();
    return;
  }
  firstStep_ = 0;
  lastStep_ = 2;
  currentStep_ = firstStep_;
  ShowPage(std::to_string(currentStep_));
  cmdBack.setEnabled(false);
  cmdFinish.setEnabled(false);
}

void frmWizard::cmdNext_Click() {
  ++currentStep_;
  // Example: from page 0, the step becomes 1, which is below 2, so Next stays enabled. From page
  // 1, the step reaches 2, so Next is disabled, Finish is enabled and the step is held at 2.
  if (currentStep_ < lastStep_) {
    cmdNext.setEnabled(true);
  } else {
    currentStep_ = lastStep_;
    cmdNext.setEnabled(false);
    cmdFinish.setEnabled(true);
  }
  ShowPage(std::to_string(currentStep_));
  cmdBack.setEnabled(true);
  // Each Next copies the typed name into the confirmation page's label.
  if (newProfileMode()) lblProfileName.setCaption(txtProfile.Text());
  else notInThisMode();
}

void frmWizard::cmdBack_Click() {
  --currentStep_;
  // Example: from page 2 the step drops to 1, which is not above 1, so it stays at 1 and Back is
  // disabled. From page 1 the step drops to 0 and is raised back to 1.
  if (currentStep_ > firstStep_ + 1) {
    cmdBack.setEnabled(true);
  } else {
    // Back never returns to the introduction: it stops at the name.
    currentStep_ = firstStep_ + 1;
    cmdBack.setEnabled(false);
  }
  ShowPage(std::to_string(currentStep_));
  cmdNext.setEnabled(true);
  // Finish is enabled again only when Next reaches the last page.
  cmdFinish.setEnabled(false);
}

void frmWizard::cmdFinish_Click() {
  if (!newProfileMode()) {
    notInThisMode();
    return;
  }
  // The trimmed text is written back into the box, so the user sees the name that is checked.
  txtProfile.setText(trimBlanks(txtProfile.Text()));
  const std::string name = txtProfile.Text();
  if (refusedWizardName(name)) {
    platform::MsgBox(langText(kTextProfileNameNotUsable) + kCrLf + langText(kTextProfileNameNoBlanks) + kCrLf +
                         langText(kTextProfileNameCharacters),
                     platform::vbExclamation, langText(kTextInfoTitle));
    // A refused name sends the user back to the name page with Finish disabled.
    cmdBack_Click();
    return;
  }
  forms::MainForm& form = fMainForm();
  // The main window's pointer is saved here and restored after the profile work.
  const int pointer = form.MousePointer();
  form.setMousePointer(vbHourglass);
  // The old profile is cleared first; the name then goes into the profile box before the settings
  // are loaded.
  A_Strovia_Sub::cmdClearProfile_Click();
  form.cmbProfiles.setText(name);
  A_Strovia_Sub::Load_Settings();
  // The window now shows the new profile (the load names it on the Sources tab), and neither the
  // outcome nor the archive of the previous profile's last run.
  form.txtNews.setText("");
  form.txtZipArchive.setText("");
  form.setMousePointer(pointer);
  Unload();
}

void frmWizard::cmdCancel_Click() { Unload(); }

namespace strovia::ui {

void showWizard() {
  frmWizard wizard;
  platform::createWindowView(wizard);
  wizard.Show(vbModal);
  // The modal show can return with the window still loaded, so it is unloaded here.
  if (wizard.isLoaded()) wizard.Unload();
}

void plugWizard(forms::MainForm& form) {
  form.openWizard = [] { showWizard(); };
}

}  // namespace strovia::ui

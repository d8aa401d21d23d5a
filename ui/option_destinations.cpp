// The "Backup Media" frame: at least one destination stays chosen, e-mail delivery answers with the
// later-version notice, appending is refused while the CD recorder is used, the two set-up buttons
// share one place, and the always-on-top switch.

#include "common/feature_notices.h"
#include "common/language.h"
#include "platform/base/product.h"
#include "common/tray.h"
#include "platform/event_pump.h"
#include "platform/ui_services.h"
#include "common/handler_steps.h"
#include "common/text_ids.h"
#include "forms/main_form.h"
#include "ui/option_handlers.h"

#include <string>

namespace strovia::ui {
namespace {

// Ticking a box from here runs its handler again inside this one; that pass finds a destination
// chosen and does nothing, so the message appears once.
void keepOneDestination(forms::MainForm& form) {
  if (!form.chkFTP.ticked() && !form.chkDrive.ticked() && !form.chkSendEmail.ticked()) {
    platform::MsgBox(langText(kTextOneDestinationNeeded), platform::vbInformation | platform::vbOKOnly,
                     langText(kTextInfoTitle));
    form.chkDrive.setValue(controls::vbChecked);
  }
}

}  // namespace

void chkDrive_Click(forms::MainForm& form) { skipOnError([&] { keepOneDestination(form); }); }

void chkFTP_Click(forms::MainForm& form) {
  const std::string place = "chkFTP_Click of Formular frmMain_Strovia";
  logOnError(place, 10, [&] { keepOneDestination(form); });
  logOnError(place, 20, [] { DoEvents(); });
}

void chkSendEmail_Click(forms::MainForm& form) {
  const std::string place = "chkSendEmail_Click of Formular frmMain_Strovia";
  logOnError(place, 10, [&] {
    if (form.chkSendEmail.ticked()) {
      QVZ_ErrorLog::InNextVersion();
      form.chkSendEmail.setValue(controls::vbUnchecked);
    }
  });
  logOnError(place, 20, [&] { keepOneDestination(form); });
  logOnError(place, 30, [] { DoEvents(); });
}

void chkAppendArchive_Click(forms::MainForm& form) {
  const std::string place = "chkAppendArchive_Click of Formular frmMain_Strovia";
  if (!logOnError(place, 10, [&] {
        if (form.chkUseCDRecorder.ticked() && form.chkAppendArchive.ticked()) {
          platform::MsgBox(langText(kTextAppendWithRecorder), platform::vbInformation | platform::vbOKOnly,
                           std::string(product::kAppName) + " Info");
          form.chkAppendArchive.setValue(controls::vbUnchecked);
        }
      }))
    return;
  logOnError(place, 20, [] { DoEvents(); });
}

void cmdSetupMedia_Click(forms::MainForm& form) {
  skipOnError([&] { form.Frame3.setVisible(true); });
  skipOnError([&] { form.Frame10.setVisible(false); });
  skipOnError([&] { form.chkDrive.setValue(controls::vbChecked); });
}

void cmdSetupFTP_Click(forms::MainForm& form) {
  skipOnError([&] { form.Frame3.setVisible(false); });
  skipOnError([&] { form.Frame10.setVisible(true); });
}

void chkWinOnTop_Click(forms::MainForm& form) {
  logOnError("chkWinOnTop_Click of Formular frmMain_Strovia", 10, [&] {
    if (form.chkWinOnTop.ticked())
      QVZ_WindowsTopMost::MakeTopMost(form);
    else
      QVZ_WindowsTopMost::MakeNotTopMost(form);
  });
}

}  // namespace strovia::ui

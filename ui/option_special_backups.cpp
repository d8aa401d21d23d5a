// The frame "Add special backups to zip archive": the Outlook Express, Outlook and system-state
// boxes and the "Add file" button answer with the later-version notice and stay off; entries of
// the user-defined list that a profile holds can be removed, and ticked only where the operating
// system allows it (never on Linux, which answers as an older one).

#include "common/feature_notices.h"
#include "common/program_values.h"
#include "common/handler_steps.h"
#include "forms/main_form.h"
#include "ui/option_handlers.h"

namespace strovia::ui {

void refusedSpecialBackup_Click(controls::CheckBox& box) {
  // Unticking runs this handler once more, which finds the box off: the notice is shown once.
  skipOnError([&] {
    if (box.Value() == controls::vbChecked) {
      QVZ_ErrorLog::InNextVersion();
      box.setValue(controls::vbUnchecked);
    }
  });
}

void cmdAddSpecialFile_Click(forms::MainForm&) { skipOnError([] { QVZ_ErrorLog::InNextVersion(); }); }

void cmdRemoveSpecialFile_Click(forms::MainForm& form) {
  skipOnError([&] {
    const int current = form.lstUserDefinedSpecialFiles.ListIndex();
    if (current >= 0) form.lstUserDefinedSpecialFiles.RemoveItem(current);
  });
}

void lstUserDefinedSpecialFiles_ItemCheck(forms::MainForm& form, int index) {
  skipOnError([&] {
    if (form.lstUserDefinedSpecialFiles.Selected(index) && g_WinVersion < 20) {
      QVZ_ErrorLog::InNTVersion();
      form.lstUserDefinedSpecialFiles.setSelected(index, false);
    }
  });
}

}  // namespace strovia::ui

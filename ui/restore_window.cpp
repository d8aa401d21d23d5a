#include "ui/restore_window.h"

#include "forms/frm_restore.h"
#include "forms/main_form.h"
#include "platform/window_views.h"

namespace strovia::ui {

void showRestoreWindow() {
  forms::frmRestore form;
  platform::createWindowView(form);  // before loading, so that the loading shows on the screen
  form.Show(controls::vbModal);
  // Closed by its own button or close box it is unloaded already; a modal show that returned at
  // once (no display) leaves it to be unloaded here.
  if (form.isLoaded()) form.Unload();
}

void plugRestoreWindow(forms::MainForm& form) {
  form.openRestoreWindow = [] { showRestoreWindow(); };
}

}  // namespace strovia::ui

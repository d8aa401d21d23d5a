#include "ui/restore_window.h"

#include "ui/frm_restore.h"
#include "ui/main_form.h"

namespace strovia::ui {
namespace {

RestoreViewMaker& viewMaker() {
  static RestoreViewMaker maker;
  return maker;
}

}  // namespace

void setRestoreViewMaker(RestoreViewMaker maker) { viewMaker() = std::move(maker); }

void showRestoreWindow() {
  frmRestore form;
  form.Load();
  std::shared_ptr<void> view;
  if (viewMaker()) view = viewMaker()(form);
  form.Show(controls::vbModal);
  // Closed by its own button or close box it is unloaded already; a modal show that returned at
  // once (no display) leaves it to be unloaded here.
  if (form.isLoaded()) form.Unload();
  view.reset();
}

void plugRestoreWindow(MainForm& form) {
  form.openRestoreWindow = [] { showRestoreWindow(); };
}

}  // namespace strovia::ui

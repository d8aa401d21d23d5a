/*
 * Shows a scheduled task in a dialog and writes the user's edits back to it. setTask copies the
 * task into task_ and fills the controls. OK reads the controls back into task_, sets confirmed_
 * and closes the dialog. editTaskProperties runs these steps in order (fill, show modally, then
 * read confirmed() and task()) and copies the task back to the caller only when OK was pressed.
 */
#include "ui/frm_task_properties.h"

#include "common/date_text.h"
#include "platform/task_scheduler.h"
#include "platform/ui_services.h"
#include "platform/window_views.h"

using namespace strovia;
using namespace strovia::controls;

namespace {

// The order matches the combo items added in the constructor, so list index i stands for
// kRepeats[i].
constexpr platform::TaskRepeat kRepeats[] = {platform::TaskRepeat::Once, platform::TaskRepeat::Daily,
                                             platform::TaskRepeat::Weekly, platform::TaskRepeat::Monthly};

}  // namespace

frmTaskProperties::frmTaskProperties() : Window("frmTaskProperties") {
  setCaption("Scheduled task");
  for (const char* text : {"Once", "Daily", "Weekly", "Monthly"}) cmbRepeat.AddItem(text);
  cmbRepeat.setListIndex(0);
  chkEnabled.setCaption("Enabled");
  cmdOK.setCaption("OK");
  cmdCancel.setCaption("Cancel");
  cmdOK.Click = [this] { cmdOK_Click(); };
  cmdCancel.Click = [this] { cmdCancel_Click(); };
}

void frmTaskProperties::setTask(const platform::TaskUnitValues& task) {
  task_ = task;
  lblName.setCaption(task.name);
  // A repeat value that matches no entry leaves the list index at 0, set by the constructor.
  for (int i = 0; i < 4; ++i)
    if (kRepeats[i] == task.repeat) cmbRepeat.setListIndex(i);
  // Minutes are what a user sets; the seconds of the creation moment are dropped.
  txtStart.setText(dateTimeText(task.start).substr(0, 16));
  // The check box is the inverse of the disabled flag bit: a set bit shows it unchecked (0).
  chkEnabled.setValue((task.flags & platform::kTaskFlagDisabled) ? 0 : 1);
}

void frmTaskProperties::cmdOK_Click() {
  const auto start = parseDateText(txtStart.Text());
  // A start that does not parse keeps the dialog open, and task_ stays as setTask left it.
  if (!start) {
    platform::MsgBox("The start must be a date and time such as 2026-12-31 20:30.", platform::vbExclamation,
                     "Scheduled task");
    return;
  }
  task_.start = *start;
  const int repeat = cmbRepeat.ListIndex();
  // An index outside 0..3, such as -1 when nothing is selected, falls back to Once.
  task_.repeat = kRepeats[repeat >= 0 && repeat < 4 ? repeat : 0];
  // Only the disabled bit changes; the task's other flag bits are kept.
  if (chkEnabled.Value() == 1) task_.flags &= ~platform::kTaskFlagDisabled;
  else task_.flags |= platform::kTaskFlagDisabled;
  confirmed_ = true;
  Unload();
}

void frmTaskProperties::cmdCancel_Click() {
  confirmed_ = false;
  Unload();
}

namespace strovia::ui {

bool editTaskProperties(platform::TaskUnitValues& task) {
  frmTaskProperties dialog;
  dialog.setTask(task);
  platform::createWindowView(dialog);
  dialog.Show(vbModal);
  if (dialog.isLoaded()) dialog.Unload();
  // Cancel and the close box never set confirmed_, so the caller's task is left unchanged.
  if (!dialog.confirmed()) return false;
  task = dialog.task();
  return true;
}

}  // namespace strovia::ui

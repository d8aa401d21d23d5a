#pragma once
// frmTaskProperties: the property dialog of a scheduled task. It shows the task's name, when it
// runs (once, daily, weekly or monthly, from a start date and time) and whether it runs at all
// (enabled, or disabled: the task flag 4). OK takes the values into the task and closes the dialog;
// Cancel and the close box leave the task as it was.
//
// editTaskProperties shows it modally. Without a display nobody can answer it, so it returns at
// once as cancelled.

#include "platform/controls/controls.h"
#include "platform/systemd_units.h"

#include <string>

class frmTaskProperties : public strovia::controls::Window {
 public:
  frmTaskProperties();

  // Fills the controls from `task`.
  void setTask(const strovia::platform::TaskUnitValues& task);
  // The task as the controls show it, once OK has been pressed.
  const strovia::platform::TaskUnitValues& task() const { return task_; }
  bool confirmed() const { return confirmed_; }

  strovia::controls::Label lblName{*this, "lblName"};
  strovia::controls::ComboBox cmbRepeat{*this, "cmbRepeat", strovia::controls::ComboStyle::DropDownList};
  strovia::controls::TextBox txtStart{*this, "txtStart"};  // "yyyy-mm-dd hh:mm"
  strovia::controls::CheckBox chkEnabled{*this, "chkEnabled"};
  strovia::controls::CommandButton cmdOK{*this, "cmdOK"};
  strovia::controls::CommandButton cmdCancel{*this, "cmdCancel"};

  void cmdOK_Click();
  void cmdCancel_Click();

 private:
  strovia::platform::TaskUnitValues task_;
  bool confirmed_ = false;
};

namespace strovia::ui {

// Shows the dialog for `task`; true (and `task` changed) when the user confirmed it with OK.
bool editTaskProperties(platform::TaskUnitValues& task);

}  // namespace strovia::ui

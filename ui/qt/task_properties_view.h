#pragma once
// The Qt view of a scheduled task's property dialog: the task's name, how often and from when it
// runs, whether it is enabled, and OK and Cancel.

#include "platform/qt/binder.h"
#include "ui/frm_task_properties.h"

#include <QWidget>

#include <memory>

namespace strovia::ui {

class TaskPropertiesView : public QWidget {
 public:
  explicit TaskPropertiesView(frmTaskProperties& dialog, QWidget* parent = nullptr);
  ~TaskPropertiesView() override;

  qt::Binder& binder() { return *binder_; }

 private:
  std::unique_ptr<qt::Binder> binder_;
};

}  // namespace strovia::ui

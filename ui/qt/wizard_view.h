#pragma once
// The Qt view of the profile wizard: a fixed-size dialog with the three step frames stacked in one
// place (the model shows one at a time) above the Back, Next, Finish and Cancel buttons.

#include "platform/qt/binder.h"
#include "ui/frm_wizard.h"

#include <QWidget>

#include <memory>

namespace strovia::ui {

class WizardView : public QWidget {
 public:
  explicit WizardView(frmWizard& wizard, QWidget* parent = nullptr);
  ~WizardView() override;

  qt::Binder& binder() { return *binder_; }

 private:
  std::unique_ptr<qt::Binder> binder_;
};

}  // namespace strovia::ui

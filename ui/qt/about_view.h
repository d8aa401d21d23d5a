#pragma once
// The Qt view of the about window: the title and version, the platforms line, the two link
// labels and the logo, and the two drawn buttons (a face with its caption on it), in layouts.

#include "platform/qt/binder.h"
#include "ui/frm_about.h"

#include <QWidget>

#include <memory>

namespace strovia::ui {

class AboutView : public QWidget {
 public:
  explicit AboutView(frmAbout& form, QWidget* parent = nullptr);
  ~AboutView() override;

  qt::Binder& binder() { return *binder_; }

 private:
  std::unique_ptr<qt::Binder> binder_;
};

}  // namespace strovia::ui

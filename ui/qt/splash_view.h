#pragma once
// The Qt view of the splash window: a frameless box in the middle of the screen with the product
// name and version (each drawn over its shadow, the second label of the pair), the user, the start
// count and the progress bar.

#include "platform/qt/binder.h"
#include "ui/frm_splash.h"

#include <memory>
#include <string>
#include <vector>

class QFrame;
class QWidget;

namespace strovia::ui {

class SplashView {
 public:
  explicit SplashView(frmSplash& splash);
  ~SplashView();
  SplashView(const SplashView&) = delete;
  SplashView& operator=(const SplashView&) = delete;

  QWidget* window() const;
  std::vector<std::string> unboundControls() const { return binder_->unboundControls(); }

 private:
  std::unique_ptr<QFrame> window_;
  std::unique_ptr<qt::Binder> binder_;
};

}  // namespace strovia::ui

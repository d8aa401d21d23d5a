#pragma once
// frmSplash: the window that start-up shows while the program gets ready. It names the product and
// its version, shows the user name, counts the program's starts for this user ("UseCounter" in the
// registry store) and stays on the screen for three seconds. All its work happens while it loads:
// Form_Load returns when the three seconds are over, after clearing g_SplashWait.
//
// The three seconds are measured on the program's monotonic clock (platform/clock.h), so a start
// shortly before midnight or across a clock change waits as long as any other, and a test runs the
// wait on a FakeClock. Between passes the wait lets window messages run and then yields the
// processor for a moment.
//
// The window's pictures are left to its view; the model holds the texts and the progress bar.

#include "platform/controls/controls.h"

#include <chrono>
#include <string>

class frmSplash : public strovia::controls::Window {
 public:
  frmSplash();

  // The wait of the load's last step.
  static constexpr std::chrono::seconds kDisplayTime{3};

  // The registry application key of the start counter: "QVZ\Strovia\" + the user name.
  static std::string counterApplicationKey();

  strovia::controls::Label lblTitel2{*this, "lblTitel2"};  // drawn behind lblTitle as its shadow
  strovia::controls::Label lblTitle{*this, "lblTitle"};
  strovia::controls::Label lblVersion2{*this, "lblVersion2"};
  strovia::controls::Label lblVersion{*this, "lblVersion"};
  strovia::controls::Label lblLoading{*this, "lblLoading"};
  strovia::controls::Label lblUserID{*this, "lblUserID"};
  strovia::controls::Label lblUsedText{*this, "lblUsedText"};
  strovia::controls::Label lblUseCounter{*this, "lblUseCounter"};
  strovia::controls::ProgressBar ProgressBar1{*this, "ProgressBar1"};

 protected:
  void Form_Load() override;
};

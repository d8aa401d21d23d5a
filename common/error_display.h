#pragma once
// The main window's error display: the two switches that decide what a report shows (a box, the
// offer of the log by mail), the two controls it lights, and for the feature notices the
// always-on-top layer. The object holds the four controls and registers them with the window that
// owns it; the main window keeps one as a member and makes these its controls of the same names:
//
//   class fMainForm : public Window {
//     ErrorDisplay errorDisplay{*this};
//     CheckBox& chkErrMsgBox = errorDisplay.chkErrMsgBox;  ...
//   };
//   strovia::errorlog::setDisplay(&form.errorDisplay);   // once the window is loaded
//
// setDisplay installs the display as the error log's report display (errorlog::setReportDisplay):
// the log calls it and never the window. Until a display is installed the log writes its lines
// only (no box, no mail); an error reported before lights the indicator when the display is
// installed.

#include "platform/controls/check_box.h"
#include "platform/controls/label.h"
#include "platform/controls/picture_box.h"

#include <functional>
#include <string>

namespace strovia {

class ErrorDisplay {
 public:
  // The four controls, registered with `owner` in this order. chkErrorLogEmail starts at 0 like
  // every check box: the settings loader sets both switches (its defaults: mail 1, box 0).
  // ErrorIndicator's double click and lblError's click open the log.
  explicit ErrorDisplay(controls::Window& owner);
  ~ErrorDisplay();
  ErrorDisplay(const ErrorDisplay&) = delete;
  ErrorDisplay& operator=(const ErrorDisplay&) = delete;

  controls::CheckBox chkErrMsgBox;      // "Show Error Message Box": a box for each report
  controls::CheckBox chkErrorLogEmail;  // "eMail error.log (user confirmation required)"
  controls::PictureBox ErrorIndicator;  // background &H8080FF once an error was reported
  controls::Label lblError;             // "Click Error log": visible once an error was reported

  // For the feature notices (InNTVersion, InNextVersion), set by the main window: its "Window always
  // on top" switch, and the operation that puts the window into (true) or out of (false) the
  // always-on-top layer. Either may stay unset.
  const controls::CheckBox* chkWinOnTop = nullptr;
  std::function<void(bool onTop)> setTopMost;
};

namespace errorlog {

// The indicator's colour after a report (red 255, green 128, blue 128).
inline constexpr long kErrorIndicatorColor = 0x8080FF;

// Installs the display that the log's reports go through (not owned); nullptr removes it. A
// display being destroyed removes itself.
void setDisplay(ErrorDisplay* display);
ErrorDisplay* display();

// Opens the log file in the desktop's viewer for text files.
void openErrorLog();

}  // namespace errorlog
}  // namespace strovia

#include "common/error_display.h"

#include "common/error_log.h"
#include "platform/display.h"
#include "platform/ui_services.h"

namespace strovia {
namespace {

ErrorDisplay* g_display = nullptr;

void light(ErrorDisplay& display) {
  display.ErrorIndicator.setBackColor(errorlog::kErrorIndicatorColor);
  display.lblError.setVisible(true);
}

// What a report shows on `display`: the box where chkErrMsgBox is ticked, the indicator, and the
// mail offer where chkErrorLogEmail is ticked and a desktop is there (without one nobody can send
// the mail: such a start is an unattended run).
errorlog::ReportDisplay reportDisplayOf(ErrorDisplay& display) {
  errorlog::ReportDisplay shown;
  shown.showBox = [&display](const std::string& title, const std::string& text) {
    using namespace platform;
    if (display.chkErrMsgBox.ticked()) MsgBox(text, vbOKOnly | vbCritical | vbSystemModal, title);
  };
  shown.showErrorReported = [&display] { light(display); };
  shown.mailWanted = [&display] { return display.chkErrorLogEmail.ticked() && platform::displayAvailable(); };
  return shown;
}

}  // namespace

ErrorDisplay::ErrorDisplay(controls::Window& owner)
    : chkErrMsgBox(owner, "chkErrMsgBox"),
      chkErrorLogEmail(owner, "chkErrorLogEmail"),
      ErrorIndicator(owner, "ErrorIndicator"),
      lblError(owner, "lblError") {
  chkErrMsgBox.setCaption("Show Error Message Box");
  chkErrorLogEmail.setCaption("eMail error.log (user confirmation required)");
  lblError.setCaption("Click Error log");
  lblError.setVisible(false);
  ErrorIndicator.DblClick = [] { errorlog::openErrorLog(); };
  lblError.Click = [] { errorlog::openErrorLog(); };
}

ErrorDisplay::~ErrorDisplay() {
  if (g_display == this) errorlog::setDisplay(nullptr);
}

namespace errorlog {

void setDisplay(ErrorDisplay* display) {
  g_display = display;
  setReportDisplay(display ? reportDisplayOf(*display) : ReportDisplay{});
  if (g_display && errorReported()) light(*g_display);
}

ErrorDisplay* display() { return g_display; }

void openErrorLog() { static_cast<void>(platform::uiServices().openLinkOrFile(logFile())); }

}  // namespace errorlog
}  // namespace strovia

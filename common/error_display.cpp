#include "common/error_display.h"

#include "common/error_log.h"
#include "platform/display.h"
#include "platform/ui_services.h"

namespace strovia {
namespace {

ErrorDisplay* g_display = nullptr;
bool g_errorReported = false;

void light(ErrorDisplay& display) {
  display.ErrorIndicator.setBackColor(errorlog::kErrorIndicatorColor);
  display.lblError.setVisible(true);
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
  if (g_display == this) g_display = nullptr;
}

namespace errorlog {

void setDisplay(ErrorDisplay* display) {
  g_display = display;
  if (g_display && g_errorReported) light(*g_display);
}

ErrorDisplay* display() { return g_display; }

void openErrorLog() { platform::uiServices().openLinkOrFile(logFile()); }

namespace detail {

bool errorBoxWanted() { return g_display && g_display->chkErrMsgBox.ticked(); }

void showErrorBox(const std::string& title, const std::string& text) {
  using namespace platform;
  MsgBox(text, vbOKOnly | vbCritical | vbSystemModal, title);
}

void lightErrorIndicator() {
  g_errorReported = true;
  if (g_display) light(*g_display);
}

void forgetReportedError() { g_errorReported = false; }

// Without a display nobody is there to send the mail: such a start is an unattended run.
bool mailWanted() { return g_display && g_display->chkErrorLogEmail.ticked() && platform::displayAvailable(); }

void openMailLink(const std::string& link) { platform::uiServices().openLinkOrFile(link); }

}  // namespace detail
}  // namespace errorlog
}  // namespace strovia

/*
 * Hands a file or web address to the desktop's opener. When the opener refuses it, writes one
 * error-log line and shows a box that names the target and explains how to open it by hand.
 */
#include "common/open_or_explain.h"

#include "common/error_log.h"
#include "common/language.h"
#include "common/text_ids.h"
#include "platform/base/product.h"
#include "platform/base/text.h"
#include "platform/ui_services.h"

namespace strovia {

bool openOrExplain(const std::string& target, const std::string& place, long step) {
  platform::UiServices& services = platform::uiServices();
  if (services.openLinkOrFile(target)) return true;
  // The kind of target picks both the wording and the advice given in the box.
  const bool page = platform::classifyOpenTarget(target) == platform::OpenTarget::Link;
  const std::string what = page ? "The web page" : "The file";
  try {
    // The log is written without its own box, and a failure while logging is swallowed so that the
    // user still sees the box below.
    QVZ_ErrorLog::ReportError(false, product::kProductName, place, step, 53,
                              what + " could not be opened by the desktop: " + target);
  } catch (...) {
    // The box below still tells the user.
  }
  const std::string how = page ? "Open it in a web browser." : "Open it with a text editor or a web browser.";
  services.MsgBox(what + " could not be opened:" + kCrLf + target + kCrLf + how + kCrLf +
                      "The desktop opens files and pages with xdg-open (package xdg-utils).",
                  platform::vbExclamation | platform::vbOKOnly, langText(kTextErrorTitle));
  return false;
}

}  // namespace strovia

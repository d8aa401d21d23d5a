/*
 * Tells the user that an option cannot be used, in a system-modal information box. showNotice runs
 * three steps in order: it takes the main window out of the always-on-top layer, shows the box,
 * then puts the window back on top only when the display's chkWinOnTop switch is ticked. Each step
 * has its own try block and step number (1, 2, 3), so a failing box still lets the window return
 * to the top layer. Both helpers do nothing while no report display is installed.
 */
#include "common/feature_notices.h"

#include "common/error_display.h"
#include "common/error_log.h"
#include "common/language.h"
#include "common/text_ids.h"
#include "platform/ui_services.h"

#include <string>
#include <utility>

namespace QVZ_ErrorLog {
namespace {

void setTopMost(bool onTop) {
  strovia::ErrorDisplay* display = strovia::errorlog::display();
  if (display && display->setTopMost) display->setTopMost(onTop);
}

bool winOnTopTicked() {
  const strovia::ErrorDisplay* display = strovia::errorlog::display();
  return display && display->chkWinOnTop && display->chkWinOnTop->ticked();
}

// The three steps of a notice; each failing step is reported and the next one runs.
void showNotice(const std::string& text, const std::string& place) {
  using namespace strovia::platform;
  try {
    setTopMost(false);
  } catch (...) {
    strovia::reportCurrentException(place, 1);
  }
  try {
    MsgBox(text, vbOKOnly | vbInformation | vbSystemModal, strovia::langText(strovia::kTextInfoTitle));
  } catch (...) {
    strovia::reportCurrentException(place, 2);
  }
  try {
    // The window goes back on top only when the user's switch asks for it.
    if (winOnTopTicked()) setTopMost(true);
  } catch (...) {
    strovia::reportCurrentException(place, 3);
  }
}

}  // namespace

void InNTVersion() {
  showNotice("This function is only available for Win NT,2k,XP,2003", "InNTVersion of Modul QVZ_ErrorLog");
}

void InNextVersion() {
  showNotice(
      strovia::langText(strovia::kTextNotInThisVersion) + "\r\n" + strovia::langText(strovia::kTextComesInLaterVersion),
      "InNextVersion of Modul QVZ_ErrorLog");
}

}  // namespace QVZ_ErrorLog

// The program's entry point. With a display the program hands its start to the window-views module
// (app/main_with_views.h); without one (a scheduled run) it runs on its window models alone and
// loads no Qt. Start-up reads the command line and brings up the windows; the program ends with its
// exit status (app/startup.h). The display is probed here once and start-up goes by that answer: a
// second probe may answer otherwise (an X server drops the connections that arrive while it
// resets), and a start without the views that then found the display open would show no window
// and end at once with status 0.

#include "app/main_with_views.h"
#include "app/startup.h"
#include "common/program_folder.h"
#include "platform/base/product.h"
#include "platform/display.h"
#include "platform/shared_module.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  const strovia::platform::DisplayState display = strovia::platform::displayState();
  if (display == strovia::platform::DisplayState::Open) {
    std::string error;
    if (void* module = strovia::platform::openModule(strovia::windowViewsModule(), error)) {
      const auto mainWithViews = reinterpret_cast<decltype(&strovia_main_with_views)>(
          strovia::platform::moduleSymbol(module, strovia::app::kMainWithViewsSymbol, error));
      if (mainWithViews) return mainWithViews(argc, argv);
    }
    // A broken installation: say so rather than start without the windows the display expects.
    std::fprintf(stderr, "%s: the windows cannot be shown: %s\n", strovia::product::kAppName, error.c_str());
    return strovia::app::kExitRunFailed;
  }
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return A_Strovia_Main::Main(arguments, display);
}

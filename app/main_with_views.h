#pragma once
// The program's start when there is a display: the window-views module (strovia-views.so, beside
// the program or in <prefix>/lib/strovia once installed) sets up the Qt application object, the Qt
// backends and the windows' views, then runs start-up (app/startup.h) and the main window's event
// loop. The module holds all of the program's Qt code; the program loads it only when a display is
// there, so that a start without one does not load the Qt and desktop libraries.

// The module's entry point, looked up by this name. It takes main's arguments and returns the
// program's exit status. The program calls it only when its probe found the display open.
extern "C" int strovia_main_with_views(int argc, char** argv);

namespace strovia::app {

inline constexpr const char* kMainWithViewsSymbol = "strovia_main_with_views";

}  // namespace strovia::app

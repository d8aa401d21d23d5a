// The program's entry point. With a display the Qt application object and the Qt backends are set
// up first; without one (a scheduled run) the program runs on its window models alone. The
// start-up sequence that reads the command line and brings up the windows follows here.

#include "platform/qt/gui_application.h"

int main(int argc, char** argv) {
  const auto gui = strovia::qt::createGuiApplication(argc, argv);
  (void)gui;
  return 0;
}

// The program's entry point. With a display the Qt application object and the Qt backends are set
// up first; without one (a scheduled run) the program runs on its window models alone. Start-up
// reads the command line and brings up the windows; the program ends with its exit status
// (profiles/startup.h).

#include "platform/qt/gui_application.h"
#include "profiles/startup.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
  const auto gui = strovia::qt::createGuiApplication(argc, argv);
  // The application object has taken its own arguments out of argv.
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return A_Strovia_Main::Main(arguments).exitStatus;
}

// The program's entry point. With a display the Qt application object, the Qt backends and the
// windows' views are set up first; without one (a scheduled run) the program runs on its window
// models alone. Start-up reads the command line and brings up the windows; the program ends with
// its exit status (app/startup.h).

#include "app/startup.h"
#include "common/program_folder.h"
#include "platform/qt/gui_application.h"
#include "ui/qt/main_window_loop.h"
#include "ui/qt/window_views.h"

#include <QIcon>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  const auto gui = strovia::qt::createGuiApplication(argc, argv);
  std::optional<strovia::ui::QtWindowViews> views;
  std::function<int()> eventLoop;
  if (gui) {
    // The program's own icon, shipped beside its help pages; the windows and the desktop entry show it.
    QApplication::setWindowIcon(QIcon(QString::fromStdString(strovia::shippedProgramFolder() + "/strovia.svg")));
    views.emplace();
    eventLoop = strovia::ui::runMainWindowEventLoop;
  }
  // The application object has taken its own arguments out of argv.
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return A_Strovia_Main::Main(arguments, eventLoop);
}

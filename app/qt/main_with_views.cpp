#include "app/main_with_views.h"

#include "app/startup.h"
#include "common/program_folder.h"
#include "platform/qt/gui_application.h"
#include "ui/qt/main_window_loop.h"
#include "ui/qt/window_views.h"

#include <QIcon>
#include <QString>

#include <string>
#include <vector>

extern "C" __attribute__((visibility("default"))) int strovia_main_with_views(int argc, char** argv) {
  strovia::qt::GuiApplication gui(argc, argv);
  // The program's own icon, shipped beside its help pages; the windows and the desktop entry show it.
  QApplication::setWindowIcon(QIcon(QString::fromStdString(strovia::shippedProgramFolder() + "/strovia.svg")));
  strovia::ui::QtWindowViews views;
  // The application object has taken its own arguments out of argv.
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return A_Strovia_Main::Main(arguments, strovia::platform::DisplayState::Open,
                              strovia::ui::runMainWindowEventLoop);
}

#include "ui/qt/main_window_loop.h"

#include "forms/main_form.h"

#include <QApplication>

namespace strovia::ui {

int runMainWindowEventLoop() {
  // The program ends through the exit sequence only: a window that closes while the main window
  // sits in the notification area must not end it.
  QApplication::setQuitOnLastWindowClosed(false);
  if (!hasMainForm()) return 0;
  forms::MainForm& form = fMainForm();
  form.endProgram = [] { QCoreApplication::quit(); };
  // An exit taken while start-up still ran has unloaded the window before the loop could see it.
  if (!form.isLoaded()) return 0;
  QApplication::exec();
  return 0;
}

}  // namespace strovia::ui

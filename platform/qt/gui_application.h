#pragma once
// The Qt application object and the Qt backends of the platform layer. The application object is
// created only when a display is there; without one the program runs on its window models alone
// with the headless UI services.

#include <QApplication>

namespace strovia::qt {

// Installs the Qt backends for the existing application object: the event pump
// (QCoreApplication::processEvents), the wake-ups that fire the window timers while the event loop
// idles, the Qt UI services, the capture of the program's windows, the modal loop of the windows
// and the screen size.
void installQtBackends();
// Puts the headless forms back (before the application object goes away).
void removeQtBackends();

// The application object with the Qt backends installed for its lifetime.
class GuiApplication {
 public:
  GuiApplication(int& argc, char** argv);
  ~GuiApplication();
  GuiApplication(const GuiApplication&) = delete;
  GuiApplication& operator=(const GuiApplication&) = delete;

  QApplication& app() { return app_; }
  int exec() { return QApplication::exec(); }

 private:
  QApplication app_;
};

}  // namespace strovia::qt

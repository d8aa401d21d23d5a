#pragma once
// The views of the windows. A window is a model (platform/controls/window.h); when a display is
// there, the Qt layer gives it a view before it is loaded, so that what its loading shows appears
// on the screen. The core only asks for a view; which view a window gets is the Qt layer's
// business, and without a display nothing is installed and the windows run on their models alone.
//
//   frmSplash splash;
//   strovia::platform::createWindowView(splash);  // a Qt view when a display is there
//   splash.Show();

#include <functional>

namespace strovia::controls {
class Window;
}

namespace strovia::platform {

// Makes the view of a window; the view lives until the window is destroyed.
using WindowViewFactory = std::function<void(controls::Window&)>;

// Installs the factory (an empty function removes it).
void setWindowViewFactory(WindowViewFactory factory);

// Gives `window` its view through the installed factory; does nothing when none is installed.
void createWindowView(controls::Window& window);

}  // namespace strovia::platform

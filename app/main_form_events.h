#pragma once
// The main window's control events that are handled outside the window class, wired once when
// the window is made: the folder tree's (engine/folder_selection.h) and the option tabs'
// (ui/option_handlers.h). Start-up (plugMainFormOperations) and every test that works a main
// window as the user does wire them through this one function.

namespace strovia::forms {
class MainForm;
}

namespace strovia::app {

void connectMainFormEvents(forms::MainForm& form);

}  // namespace strovia::app

#pragma once
// The main window's control events that are handled outside the window class, wired once when
// the window is made: the folder tree's (engine/folder_selection.h) and the option tabs'
// (ui/option_handlers.h). Start-up (plugMainFormOperations) and every test that works a main
// window as the user does wire them through this one function.

namespace strovia::ui {
class MainForm;
}

namespace strovia::startup {

void connectMainFormEvents(ui::MainForm& form);

}  // namespace strovia::startup

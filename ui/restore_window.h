#pragma once
// Opening the restore window. The main window's toolbar "Restore" calls its slot
// openRestoreWindow, which start-up plugs with plugRestoreWindow: the main window hides itself,
// showRestoreWindow shows frmRestore modally and unloads it when it closes, and the main window
// shows itself again. With a display the window gets its Qt view through the program's window
// views (platform/window_views.h); without one it runs on its model alone and a modal show returns
// at once.

namespace strovia::forms {
class MainForm;
}

namespace strovia::ui {

// One opening: a fresh window, shown modally, unloaded and destroyed when it closes.
void showRestoreWindow();

// Plugs showRestoreWindow into the main window's "Restore" slot.
void plugRestoreWindow(forms::MainForm& form);

}  // namespace strovia::ui

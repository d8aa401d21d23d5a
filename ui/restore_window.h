#pragma once
// Opening the restore window. The main window's toolbar "Restore" calls its slot
// openRestoreWindow, which start-up plugs with plugRestoreWindow: the main window hides itself,
// showRestoreWindow shows frmRestore modally (owned by the main window) and unloads it when it
// closes, and the main window shows itself again.
//
// With a display, the Qt start-up installs the window's view maker (ui/qt/restore_view.h), so the
// window is shown on screen; without one the window runs on its model alone and a modal show
// returns at once.

#include <functional>
#include <memory>

namespace strovia::ui {

class frmRestore;
class MainForm;

// Makes the view of a restore window; the view lives as long as the returned handle.
using RestoreViewMaker = std::function<std::shared_ptr<void>(frmRestore& form)>;
void setRestoreViewMaker(RestoreViewMaker maker);  // an empty function: no view

// One opening: a fresh window, shown modally, unloaded and destroyed when it closes.
void showRestoreWindow();

// Plugs showRestoreWindow into the main window's "Restore" slot.
void plugRestoreWindow(MainForm& form);

}  // namespace strovia::ui

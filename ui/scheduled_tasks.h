#pragma once
// The scheduled-task tab of the main window: the list of the scheduler's tasks (refreshed when the
// tab gets the focus and every 5 seconds while it has it), the chosen task's details, and Add New,
// Properties, Delete and Run Now. A task added here runs the program unattended with the current
// profile and destination folder: the executable with the arguments "/run", "/profile:NAME" and
// "/dir:FOLDER", in the executable's folder, with STROVIA_HOME set to the program folder in effect
// so that the run reads the same profiles as this window.
//
// Every action finds its task by the name the list shows, never by the list position: the list is
// refilled every 5 seconds and may have changed between the click and the action. The refill keeps
// the chosen task chosen while it is there; an action with no task chosen says so in a box.

#include <chrono>
#include <cstdint>
#include <string>

namespace strovia::forms {
class MainForm;
}

namespace strovia::ui {

// The flags text of the task flags: the texts of the set bits in a fixed order, each ending in
// " - "; other bits add nothing.
std::string TaskFlagsText(std::int32_t flags);

// "HH:MM:SS DD-MMM-YYYY" in local time with the locale's abbreviated month name.
std::string taskTimeText(std::chrono::system_clock::time_point instant);

void RefreshList(forms::MainForm& form);
void lstTasks_Click(forms::MainForm& form);
void cmdNew_Click(forms::MainForm& form);
void cmdProps_Click(forms::MainForm& form);
void cdmDelete_Click(forms::MainForm& form);
void cmdRun_Click(forms::MainForm& form);

// Wires the handlers above to the tab's controls and the RefreshList seam.
void plugScheduledTasks(forms::MainForm& form);

}  // namespace strovia::ui

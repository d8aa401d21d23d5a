#pragma once
// The link to the separate shutdown program Haltwell (a sibling folder of the program folder,
// "../Haltwell3/Haltwell"): the button "Start this profile from Haltwell" enters this program, with
// the current profile and destination folder, as the program that Haltwell starts, in Haltwell's
// own registry settings. A running Haltwell (found through its pid file "Haltwell.pid" beside it)
// is asked to close first, at most six times a second apart; Haltwell is started again afterwards.
// The values are written and the start is tried in every case.
//
// The parameters are one text that Haltwell splits as a shell would: "/run /profile:NAME
// /dir:FOLDER", each value in single quotes when it holds a blank or another character a shell
// would treat specially.

#include <string>

namespace strovia::forms {
class MainForm;
}

namespace strovia::ui {

// Haltwell's program file and pid file.
std::string haltwellProgramFile();
std::string haltwellPidFile();
// The registry application key of Haltwell's settings: "QVZ\Haltwell\" + the user name.
std::string haltwellApplicationKey();
// A text quoted so that a shell (and splitArguments) reads it back as one word, unchanged.
std::string shellWord(const std::string& text);

void cmdConfigAS_Click(forms::MainForm& form);
void plugShutdownProgramLink(forms::MainForm& form);

}  // namespace strovia::ui

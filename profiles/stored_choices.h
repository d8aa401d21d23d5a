#pragma once
// The stored choices that decide what an unattended run does with the user's files: the backup
// type (cmbBackupTypesListIndex), the backup mode (optBuMode0..2), the archive period
// (optArchive0..2), while the age clean-up is ticked its age limit (txtDeleteArchive), whether the
// parts are encrypted (chkEncrypt), and where they go: the destination folder (chkDrive), the FTP
// server (chkFTP) and the disc (chkUseCDRecorder). Loading a profile reports a value it cannot take
// and keeps what the box showed, or takes a greyed state that counts as unticked; in the window the
// user sees that, but a "/run" would silently back up by a type, a mode or a period nobody chose,
// write plain parts, or leave out a destination. Such a run is refused instead, naming the key.
//
// Each choice is checked by its kind of range:
//   a list position    a whole number naming an entry of the key's list (0 to ListCount - 1)
//   an option group    every button's value a whole number, and at least one button chosen
//                      (a missing or empty value is the button's default)
//   a whole number     a 32-bit whole number (the age limit; its sign is checked where the
//                      clean-up reads it)
//   two states         0 or 1 (a missing or empty value is the default)

#include <string>

namespace strovia::forms {
class MainForm;
}

namespace strovia::profiles {

// The first of these choices in the current profile's file that lies outside its range, as
// "key=value" followed by the reason; empty when every one is usable. A profile file that cannot
// be read gives a text that says so.
std::string unusableStoredChoice(forms::MainForm& form);

}  // namespace strovia::profiles

#pragma once
// The stored values that decide what an unattended run does with the user's files: which files it
// takes, where they go and how they are stored. The key table (profiles/profile_keys.h) says for
// each key which runs go by it (RunUse). Loading a profile reports a value it cannot take and keeps
// what the box showed, or takes a value such as a greyed box that the run reads as unticked; in the
// window the user sees that, but a "/run" would silently leave files out, back up by a mode or a
// period nobody chose, write plain parts or leave out a destination. Such a run is refused instead,
// naming the key and its value.
//
// Each value is read as loading reads it (common/number_text.h), a missing or empty one as the
// key's default, and only values that the program never writes are refused:
//   a check box        0 or 1
//   an option group    exactly one of the group's keys chosen (any number but 0), each a whole number
//   a list position    an entry of its list (0 to ListCount - 1); for the CD recorder's two lists
//                      also -1, which a profile saved while the recorder was never ticked holds
//   a slider           a position of the slider
//   a date             a text that loading reads as a date (common/date_text.h)
//   a number box       a whole number that the box's check keeps (the row's range)
// A key is checked only when the run goes by it: a date only with its date filter ticked, the
// recorder's lists only with the recorder ticked, the sync switches only in "File sync".

#include <string>

namespace strovia::forms {
class MainForm;
}

namespace strovia::profiles {

// The first of these values in the current profile's file that the run of `form` goes by and that
// the program never writes, as "key=value" followed by the reason; empty when every one is usable.
// A profile file that cannot be read gives a text that says so.
std::string unusableStoredChoice(forms::MainForm& form);

// The CD recorder that the current profile ticks for a run of `form` but that is not there: loading
// the profile found no recorder and unticked the box. Its stored keys ("chkUseCDRecorder=1,
// cboDevices=0"); empty when the profile ticks no recorder, the recorder is there, or the run does
// not go by it ("File sync"). A profile file that cannot be read gives a text that says so.
std::string recorderNotAvailable(forms::MainForm& form);

}  // namespace strovia::profiles

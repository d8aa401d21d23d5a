#pragma once
// The stored values that decide what an unattended run does with the user's files: which files it
// takes, where they go and how they are stored. The key table (profiles/profile_keys.h) says for
// each key which runs go by it (RunUse). Loading a profile reports a value it cannot take and keeps
// what the box showed, or takes a value such as a greyed box that the run reads as unticked; in the
// window the user sees that, but a "/run" would silently leave files out, back up by a mode or a
// period nobody chose, write plain parts or leave out a destination. Such a run is refused instead,
// naming the key and its value.
//
// Each value is read as loading reads it (common/number_text.h), a number box's as the run reads it
// (profiles/number_readings.h), a missing or empty one as the key's default, and only values that
// the program never writes, or that the run cannot use, are refused:
//   a check box        0 or 1
//   an option group    exactly one of the group's keys chosen (any number but 0), each a whole number
//   a list position    an entry of its list (0 to ListCount - 1); for the CD recorder's list also
//                      -1, which a profile saved while the recorder was never ticked holds
//   a slider           a position of the slider
//   a date             a text that loading reads as a date (common/date_text.h)
//   a number box       a number that the run can use: every value the box keeps, and also one
//                      typed by hand that the run reads ("1.5" days of the age limit read as 2)
// A key is checked only when the run goes by it: a date only with its date filter ticked, the
// recorder only with the recorder ticked, the sync switches only in "File sync". The write speed
// is never checked: it decides no file, place or storage, and a speed that the recorder in the
// drive does not offer falls back to its fastest.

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

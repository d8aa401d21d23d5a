#pragma once
// Which names may name a profile. A profile's name becomes the name of its file in the user's
// profile folder and part of its archives' names, so a name must stay one file name inside that
// folder: every place that takes a name from outside (saving under a new name, the wizard, the
// command line) asks here first.

#include <string>

namespace strovia::profiles {

// False for the empty name, a name holding "/" or "..", and a name holding a control character
// (0x00 to 0x1F and 0x7F: a line break would split an INI line or a log line).
bool isValidProfileName(const std::string& name);

// A name that the window refuses for a new profile: blank, holding one of \ / : ? * < > | or a
// double quotation mark, or refused by isValidProfileName. Saving refuses a blank inside the name
// as well (`blankInside`); the "save as" prompt lets it through to that check.
bool refusedNewProfileName(const std::string& name, bool blankInside);

}  // namespace strovia::profiles

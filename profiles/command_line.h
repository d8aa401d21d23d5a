#pragma once
// The program's command line, as scheduled tasks and links write it:
//
//   strovia /run /profile:Daily /dir:/media/backup
//
// Each argument is read on its own; switch names ignore case.
// - "/profile:NAME": the rest of the argument, blanks at both ends removed, names the profile. A
//   "/profile:" with nothing after the colon takes the next argument as the name when that argument
//   does not begin with "/" (a shell splits "/profile:  Daily" into "/profile:" and "Daily").
// - "/dir:PATH" and "/path:PATH": the rest of the argument, blanks at both ends removed, then one
//   trailing "/" (never the root "/" itself), is the destination folder. With nothing after the
//   colon the next argument is the folder unless it is itself a switch ("/run", "/profile:", "/dir:",
//   "/path:"): "/dir: /media/backup" as two arguments. "/dir:" wins over "/path:" wherever each
//   stands.
// - An argument beginning with "/run" ("/run", "/running") starts a backup run at once.
// A switch given twice takes its first occurrence; any other argument changes nothing and is listed
// in `unknown`, so that start-up can name it (a mistyped "-run" or "/rnu" must not pass unseen). The value of an
// argument may hold "/" and blanks (the shell or the scheduler passed it as one argument), so
// "/dir:/run/media/usb" names a folder and starts no run.

#include <optional>
#include <string>
#include <vector>

namespace strovia::profiles {

struct CommandLine {
  std::optional<std::string> profile;      // given "/profile:" (possibly with an empty name)
  std::optional<std::string> destination;  // given "/dir:" or "/path:" (possibly empty)
  bool run = false;                        // given an argument beginning with "/run"
  std::vector<std::string> unknown;        // the arguments the program does not know, in order
};

// The command line of the program's arguments (its own path not included).
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

}  // namespace strovia::profiles

#pragma once
// Where the program keeps what a user makes, and where it finds what it ships.
//
// The writable program folder holds profiles/; beside it lie Common/ (error log, the user's own
// language files) and temp/ (the default temporary folder); it is also the default destination.
// It belongs to the user, never to the build or installation tree, so that removing a build or
// installing the program read-only loses nothing: $STROVIA_HOME when set, otherwise
// $XDG_DATA_HOME/strovia/Strovia (~/.local/share/strovia/Strovia).
//
// The shipped files (language files, help pages) are read from the tree the executable lies in:
// <build>/app/Strovia/strovia with <build>/app/Common/ beside it, or <prefix>/bin/strovia with
// <prefix>/share/strovia/Common/ and <prefix>/share/strovia/Strovia/ once installed (the Qt views,
// which the program loads as a module, then lie in <prefix>/lib/strovia/).

#include <string>

namespace strovia {

// $STROVIA_HOME when it is set and not empty, else $XDG_DATA_HOME/strovia/Strovia (the home
// folder's .local/share when XDG_DATA_HOME is unset, empty or relative); never with a trailing "/"
// (unless it is the root).
std::string programFolder();

// Creates the writable program folder and Common/ and temp/ beside it where they are missing, each
// new level with mode 0700 (also "strovia/" below the data folder); existing folders keep their
// mode. Throws std::system_error when a folder cannot be created.
void ensureProgramFolders();

// The shipped program folder (help/) and Common folder (language/) of the running executable.
std::string shippedProgramFolder();
std::string shippedCommonFolder();

// The window-views module of the running executable (app/main_with_views.h): strovia-views.so
// beside it in the runnable tree, <prefix>/lib/strovia/strovia-views.so once installed.
std::string windowViewsModule();

// The running executable's file name without its extension ("strovia").
std::string programFileName();

// The running executable's absolute path, links resolved (what a scheduled task or another program
// must start to run this program); empty when it cannot be read.
std::string programExecutable();

}  // namespace strovia

#pragma once
// Where the program lives: the folder that holds the executable (or $STROVIA_HOME when set), with
// Common/, temp/ and the profiles beside or below it.

#include <string>

namespace strovia {

// $STROVIA_HOME when it is set and not empty, else the folder of the running executable; never
// with a trailing "/" (unless it is the root).
std::string programFolder();

// The running executable's file name without its extension ("strovia").
std::string programFileName();

// The running executable's absolute path, links resolved (what a scheduled task or another program
// must start to run this program); empty when it cannot be read.
std::string programExecutable();

}  // namespace strovia

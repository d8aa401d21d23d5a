#pragma once
// Looking a program up as the process runner would start it: a bare name in the folders of PATH.

#include <string>

namespace strovia::platform {

// The full path of the first executable regular file named `name` in the folders of $PATH; a name
// holding "/" is taken as a path. Empty when none is found.
std::string findProgramOnPath(const std::string& name);

}  // namespace strovia::platform

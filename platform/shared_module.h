#pragma once
// A shared module or library loaded while the program runs (dlopen), for code that a start needs
// only sometimes. A module once opened stays loaded for the life of the program.

#include <string>

namespace strovia::platform {

// The address of `symbol` in the module at `path` (a path, or a library's name for the loader's
// search), the module opened with all its references resolved. nullptr when the module or the
// symbol cannot be found or the module's references cannot be resolved; `error` then holds the
// loader's reason.
void* moduleSymbol(const std::string& path, const char* symbol, std::string& error);

}  // namespace strovia::platform

#pragma once
// A shared module or library loaded while the program runs (dlopen), for code that a start needs
// only sometimes. A module once opened stays loaded for the life of the program.

#include <string>

namespace strovia::platform {

// The module at `path` (a path, or a library's name for the loader's search), opened with all its
// references resolved. nullptr when it cannot be found or its references cannot be resolved;
// `error` then holds the loader's reason.
void* openModule(const std::string& path, std::string& error);

// The address of `symbol` in a module that openModule returned; nullptr when the module has no such
// symbol, with the loader's reason in `error`.
void* moduleSymbol(void* module, const char* symbol, std::string& error);

}  // namespace strovia::platform

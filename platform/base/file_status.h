#pragma once
// What is at a path, asked of the file system.

#include <string>

namespace strovia {

// Whether `path` is a regular file, following a symbolic link. False for an empty path.
bool isRegularFile(const std::string& path);

// Whether anything is at `path`, a dangling symbolic link included (the link is not followed),
// whatever the length of the path.
bool pathExists(const std::string& path);

}  // namespace strovia

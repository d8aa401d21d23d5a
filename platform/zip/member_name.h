#pragma once
// Member names: how a file's path becomes the stored name, and how a stored name from an archive is
// checked and split before anything is written under it.

#include <string>
#include <string_view>
#include <vector>

namespace strovia::platform::zip {

// The stored name of the file at `path`: its absolute path (taken from the current folder when
// relative), lexically normalised, without the leading "/"; only the file name when `keepFolders`
// is false. Raises BadMemberName for a path that names no file or gives a name over 65535 bytes.
std::string memberNameForPath(const std::string& path, bool keepFolders);

bool isValidUtf8(std::string_view text);

// A stored name taken apart for extraction: the folders to pass through and the last part.
struct MemberPath {
  std::vector<std::string> folders;
  std::string leaf;       // empty for a folder member
  bool isFolder = false;  // the name ends in "/"
};

// Raises UnsafeMemberName for an empty or absolute name, a NUL byte, and empty, "." or ".." parts.
MemberPath splitMemberName(const std::string& name);

}  // namespace strovia::platform::zip

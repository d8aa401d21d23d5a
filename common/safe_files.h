#pragma once
// Files written safely: a file that replaces another is written under a temporary name in the same
// folder, flushed and renamed into place, so a crash or a full disk leaves either the old content or
// the new one, never half of it. The per-user configuration folder keeps private files: folder 0700,
// files 0600.

#include <filesystem>
#include <string>

namespace strovia {

// $XDG_CONFIG_HOME/strovia ($HOME/.config/strovia when the variable is unset, empty or relative).
std::filesystem::path configFolder();

// Creates `folder` and its missing parents; the last level is made (or tightened to) mode 0700.
// Throws std::system_error on failure.
void ensurePrivateFolder(const std::filesystem::path& folder);

// Replaces `path` by `bytes` atomically with mode 0600 (temporary file in the same folder, flushed
// to disk, renamed over the old one). Throws std::system_error on failure; the old file then stays.
void replaceFilePrivately(const std::filesystem::path& path, const std::string& bytes);

// Replaces `path` by `bytes` atomically, keeping the mode of the file it replaces (a new file gets
// the usual mode, 0666 less the umask). Throws std::system_error on failure.
void replaceFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace strovia

#pragma once
// The per-user configuration folder, which keeps private files: the folder has mode 0700, its files
// 0600 (written with strovia::fileio::ReplacingFile).

#include <filesystem>

namespace strovia {

// $XDG_CONFIG_HOME/strovia ($HOME/.config/strovia when the variable is unset, empty or relative).
std::filesystem::path configFolder();

// Creates `folder` and its missing parents; the last level is made (or tightened to) mode 0700.
// Throws std::system_error on failure.
void ensurePrivateFolder(const std::filesystem::path& folder);

}  // namespace strovia

#pragma once
// The temporary names of the File sync's copies, and the clean-up of those that a killed run left.
//
// A copy is written beside its target as ".NAME.strovia-sync-XXXXXX" (six letters or digits) and
// renamed into place when whole. Only names of that form are the program's own: they are left out
// of every comparison and copy, and one is removed when a killed run left it. Hidden names of any
// other form (".notes.backup", and also the ".NAME.XXXXXX" of older versions, which cannot be told
// from them) are the user's files and are synchronized like every other file.

#include <ctime>
#include <filesystem>
#include <string>

namespace A_Strovia_FileSync {

// What sets a temporary name apart: ".NAME." + this + six letters or digits.
inline constexpr const char* kTemporaryMark = "strovia-sync-";

// Whether `name` (without a folder) has the form of a copy's temporary name.
bool isTemporaryName(const std::string& name);

// A temporary name beside `target` for a copy of a symbolic link, with fresh random letters.
std::filesystem::path temporaryLinkPath(const std::filesystem::path& target);

// The time to compare leftovers with: now, by the clock that stamps the file system's times.
struct timespec leftoverCutOff();

// Removes `path`, a temporary name, when it is a leftover: its status change time (which a copy
// sets with every write, and which, unlike the modification time, cannot be set back to the
// source's) lies before `cutOff`, and no copy still holds its lock. A copy of another run still
// being written is kept. True when it was removed; throws std::system_error when it could not be.
[[nodiscard]] bool removeLeftover(const std::filesystem::path& path, const struct timespec& cutOff);

}  // namespace A_Strovia_FileSync

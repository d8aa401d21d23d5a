#pragma once
// The hidden names of the copies that the program stages beside their targets (File copy, File
// sync, an archive part's delivery), and the clean-up of those that a killed run left.
//
// A copy is written beside its target as ".NAME.strovia-sync-XXXXXX" (six letters or digits),
// holds an exclusive lock (flock) on its file from its creation until it is renamed into place, and
// is renamed into place when whole. Only names of that form are the program's own: File sync leaves
// them out of every comparison and copy, and a run removes those in the folders it writes into
// that a killed run left. Hidden names of any other form (".notes.backup", and also the
// ".NAME.XXXXXX" of older versions, which cannot be told from them) are the user's files and are
// never removed.
//
// Two runs at once never remove each other's copies: a copy being written holds its lock, and one
// made after a run started is newer than that run's cut-off.

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

namespace strovia {

// What sets a staged copy's name apart: ".NAME." + this + six letters or digits. File sync marked
// its copies so first; the text stays, so that their leftovers are still recognised.
inline constexpr const char* kStagedCopyMark = "strovia-sync-";

// Whether `name` (without a folder) has the form of a staged copy's name.
bool isStagedCopyName(const std::string& name);

// The name of the target that the staged copy `name` was made for; empty when `name` is of
// another form.
std::string stagedCopyTargetName(const std::string& name);

// A staged name beside `target` for a copy of a symbolic link, with fresh random letters.
std::filesystem::path stagedLinkPath(const std::filesystem::path& target);

// The time to compare leftovers with: now, by the clock that stamps the file system's times. A
// run takes it at its start.
struct timespec leftoverCutOff();

// Removes `path`, a staged name, when it is a leftover: a regular file or link whose status change
// time (which a copy sets with every write, and which, unlike the modification time, cannot be set
// back to the source's) lies before `cutOff`, and whose lock no copy still holds. A copy of
// another run still being written is kept. True when it was removed; throws std::system_error
// when it could not be.
[[nodiscard]] bool removeLeftover(const std::filesystem::path& path, const struct timespec& cutOff);

// A leftover that could not be removed: its path and the reason.
using LeftoverFailure = std::function<void(const std::string& path, const std::system_error& error)>;

// removeLeftover for every entry of `folder` with a staged name; one that cannot be removed goes to
// `failed` and the others are still tried. Returns how many were removed. Throws std::system_error
// when the folder cannot be listed.
int removeLeftoversIn(const std::string& folder, const struct timespec& cutOff, const LeftoverFailure& failed);

}  // namespace strovia

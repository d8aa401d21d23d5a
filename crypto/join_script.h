#pragma once
// The joining script written beside the parts of a split file: "<name>.sh", a POSIX sh script that
// puts "<name>.1" to "<name>.<k>" back together as "<name>" in the script's own folder.
//
// It refuses to run when "<name>" already exists, joins into a temporary file, checks that the
// result has the size of the original, moves it into place, and only then deletes the parts and
// itself. Every name in it is single-quoted, so any file name is safe.

#include <cstdint>
#include <string>

namespace strovia::crypto {

// `text` as one single-quoted sh word.
std::string shellQuote(const std::string& text);

// The script for `fileName` in `partCount` parts holding `totalSize` bytes together.
std::string joinScriptText(const std::string& fileName, int partCount, std::uint64_t totalSize);

}  // namespace strovia::crypto

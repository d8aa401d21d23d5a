#pragma once
// The joining script written beside the parts of a split file: "<name>.sh", a POSIX sh script that
// puts "<name>.1" to "<name>.<k>" back together as "<name>" in the script's own folder.
//
// It refuses to run when "<name>" already exists, checks every part against the size and `cksum`
// value recorded when the file was split (a missing or changed part: exit status 1, the parts
// kept), joins into a temporary file, checks that the result has the size of the original, moves
// it into place, and only then deletes the parts and itself. Every name in it is single-quoted, so
// any file name is safe.

#include <cstdint>
#include <string>
#include <vector>

namespace strovia::crypto {

// `text` as one single-quoted sh word.
std::string shellQuote(const std::string& text);

// What the script checks of one part: its size and its `cksum` value.
struct PartCheck {
  std::uint64_t size = 0;
  std::uint32_t cksum = 0;
};

// The script for `fileName` in the parts `parts` (part 1 first) holding `totalSize` bytes together.
std::string joinScriptText(const std::string& fileName, const std::vector<PartCheck>& parts, std::uint64_t totalSize);

}  // namespace strovia::crypto

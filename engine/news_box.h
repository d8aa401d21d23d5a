#pragma once
// The news box RtbNews1 of the main window, where long operations put their progress lines: each
// new line goes on top (the line, CR LF, the earlier text) and the box keeps its first 2000
// characters (UTF-8 characters: a character is never cut in two). Each line also sets the run
// state's anythingAdded: the run clears it as its walk begins, and a walk that put no line (no file
// stored, copied, skipped or failed, no special backup) has nothing to deliver.

#include <string>

namespace strovia::engine {

inline constexpr std::size_t kNewsBoxCharacters = 2000;

void putNewsLine(const std::string& line);

}  // namespace strovia::engine

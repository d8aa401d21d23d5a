#pragma once
// Opening a file or a web page for the user with the desktop's handler, and saying so when that
// cannot be done (no xdg-open, no viewer for the file, no browser): the user is told what could not
// be opened and how to open it by hand, so a click never does nothing without a word.

#include <string>

namespace strovia {

// Opens `target` (a web address or a file). When the desktop does not take it: one error-log line
// under `place` and `step` (without the log's own box) and one box that names the target and how
// to open it. True when the desktop took it.
[[nodiscard]] bool openOrExplain(const std::string& target, const std::string& place, long step);

}  // namespace strovia

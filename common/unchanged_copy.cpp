#include "common/unchanged_copy.h"

#include "platform/event_pump.h"
#include "platform/test_pause.h"

#include <string>

namespace strovia {

std::optional<struct ::stat> copyUnchanged(const std::filesystem::path& source, fileio::ReplacingFile& output,
                                           std::vector<char>& buffer, bool letEventsRun) {
  constexpr int kCopies = 2;
  for (int copy = 1; copy <= kCopies; ++copy) {
    if (copy > 1) output.restart();
    fileio::File input = fileio::File::openForReading(source);
    // Tests that run the program change the source here, between its open and the end of its copy;
    // passed for each file, it holds a run only while a test arms it.
    platform::testPausePointWhenArmed(("source opened " + std::to_string(copy)).c_str());
    // A copy may come back shorter than asked before the end: only 0 ends it.
    while (const std::size_t n = output.copyFrom(input, buffer.data(), buffer.size())) {
      if (letEventsRun && n == buffer.size()) DoEvents();
    }
    if (!input.changedSinceOpened()) return input.openedStatus();
  }
  return std::nullopt;
}

}  // namespace strovia

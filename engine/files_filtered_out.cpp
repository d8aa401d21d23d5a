/*
 * Keeps the run's count of files the filters left out, and words it for the summary in the
 * singular or plural.
 */
#include "engine/files_filtered_out.h"

#include "engine/run_state.h"

namespace strovia::engine {

void countFilteredOut() { ++runState().filesFilteredOut; }

std::string filteredOutText() {
  const long count = runState().filesFilteredOut;
  if (count == 0) return "";
  return "The filters left out " + std::to_string(count) + (count == 1 ? " file." : " files.");
}

}  // namespace strovia::engine

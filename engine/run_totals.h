#pragma once
// The run's totals in the main window. The run counts in the run state (engine/run_state.h:
// TotalFiles, TotalUncompressed, TotalCompressed, BackUpSeconds) and the boxes show those counts;
// the run's end reads the run state, never the boxes back.
//
//   txtTotalFiles   files backed up in this run                    "0" at the start
//   txtTotalSize    megabytes read, "###0.00"                      "0" until the first file
//   txtCompSize     megabytes written into archives, "###0.00"     "0" until the first file; empty in copy mode
//   txtBackUpTime   seconds since the start, "###0"                "0" at the start
//
// The statistics (profiles/backup_statistics.h) read txtTotalFiles and txtTotalSize as shown.

#include <string>

namespace strovia::engine {

// The totals back to none, shown as "0".
void resetRunTotals();
// One more file backed up, then its `size` bytes read and `compressed` bytes written into an
// archive (0 for a copy); each shown at once in its boxes. The sizes show "0" until a file has
// been counted, so the file comes first.
void countBackedUpFile();
void countBackedUpBytes(double size, double compressed);
// The totals in their four boxes.
void showRunTotals();

// Whole seconds since the run started, on the monotonic clock.
long elapsedSeconds();
// The run's duration becomes elapsedSeconds() and txtBackUpTime shows it.
void showBackUpTime();

// The texts of the four boxes, from the run state.
std::string totalFilesText();
std::string totalSizeText();
std::string compressedSizeText();
std::string backUpTimeText();

}  // namespace strovia::engine

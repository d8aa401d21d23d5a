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
// A file counts as it goes into its part (or is copied), so the boxes follow the run; it counts as
// backed up only once that part has reached a destination. A part that reaches none (a Stop, a
// failed encryption, copy, upload or burn, a run that ends before its delivery) takes its files out
// of the totals again, so the run's summary, "/run" and the statistics (profiles/backup_statistics.h,
// which read txtTotalFiles and txtTotalSize as shown) count only files that reached one.
//
// Beside them "Current archive" names the last part the run delivered, once it has ended, with its
// size (txtZipSize, megabytes, "###0.000") and members (txtAnzFiles); while the run goes on they
// show the part being written.

#include <string>

namespace strovia::engine {

// The totals back to none, shown as "0".
void resetRunTotals();
// One more file backed up into `part` (its name in the archive-state store), then its `size`
// bytes read and `compressed` bytes written into an archive (0 for a copy); each shown at once in
// its boxes. The sizes show "0" until a file has been counted, so the file comes first.
void countBackedUpFile(const std::string& part);
void countBackedUpBytes(const std::string& part, double size, double compressed);
// The part has reached a destination: its files stay in the totals.
void keepPartInTotals(const std::string& part);
// The part reached no destination: its files leave the totals, shown at once. Nothing for a part
// that was kept before (it reached another destination).
void takePartOutOfTotals(const std::string& part);
// The run's end: the files of every part that has reached no destination leave the totals.
void takeUndeliveredOutOfTotals();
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

// A part's size as "Archive size" shows it.
std::string partSizeText(double bytes);
// "Current archive", "Archive size" and "files in archive" show the last part the run delivered,
// or are empty when it delivered none.
void showLastDeliveredPart();

}  // namespace strovia::engine

/*
 * Keeps the run's totals in the run state and mirrors them into the main window's boxes. Each file
 * and its bytes are added twice: to the run's totals and to the entry of their part in
 * totalsAwaitingDelivery. When a part is delivered, keepPartInTotals drops its entry, so its
 * counts stay. When it is not, takePartOutOfTotals subtracts the entry. takeUndeliveredOutOfTotals
 * does the same for every part still waiting, and each box text is rebuilt from the run state
 * whenever it is shown.
 */
#include "engine/run_totals.h"

#include "common/number_format.h"
#include "engine/run_state.h"
#include "forms/main_form.h"
#include "platform/clock.h"

#include <chrono>
#include <cmath>

namespace strovia::engine {
namespace {

// A binary megabyte of 1024 × 1024 bytes, so 5242880 bytes give 5 before being formatted with two
// decimals.
constexpr double kBytesPerMegabyte = 1048576;

// A size in megabytes: "0" while no file has been counted, as the boxes show at the start.
std::string megabytesText(double bytes) {
  // The test is on the file count, not the bytes, so bytes counted before the first file still
  // show "0".
  if (runState().TotalFiles == 0) return "0";
  return formatDisplayNumber(bytes / kBytesPerMegabyte, 2, false);
}

}  // namespace

void resetRunTotals() {
  RunState& run = runState();
  run.TotalFiles = 0;
  run.TotalUncompressed = 0;
  run.TotalCompressed = 0;
  run.totalsAwaitingDelivery.clear();
  run.BackUpSeconds = 0;
  // The compressed box is on after a reset; only a false archiveTotals leaves it empty.
  run.archiveTotals = true;
  // With every count at zero, all four boxes show "0".
  showRunTotals();
}

void countBackedUpFile(const std::string& part) {
  ++runState().TotalFiles;
  // The first file of a part creates that part's entry in the waiting map.
  ++runState().totalsAwaitingDelivery[part].files;
  // Only the files box changes here; the size boxes follow in countBackedUpBytes.
  fMainForm().txtTotalFiles.setText(totalFilesText());
}

void countBackedUpBytes(const std::string& part, double size, double compressed) {
  RunState& run = runState();
  run.TotalUncompressed += size;
  run.TotalCompressed += compressed;
  RunState::PartTotals& awaiting = run.totalsAwaitingDelivery[part];
  awaiting.uncompressed += size;
  awaiting.compressed += compressed;
  auto& form = fMainForm();
  form.txtTotalSize.setText(totalSizeText());
  // Without archiveTotals the compressed bytes are still summed, but the box stays empty.
  if (run.archiveTotals) form.txtCompSize.setText(compressedSizeText());
}

// Once the entry is gone, a later takePartOutOfTotals for this part finds nothing, so its files
// stay counted.
void keepPartInTotals(const std::string& part) { runState().totalsAwaitingDelivery.erase(part); }

void takePartOutOfTotals(const std::string& part) {
  RunState& run = runState();
  const auto awaiting = run.totalsAwaitingDelivery.find(part);
  // An unknown or already kept part subtracts nothing.
  if (awaiting == run.totalsAwaitingDelivery.end()) return;
  // Whole byte counts: the sums and differences stay exact.
  run.TotalFiles -= awaiting->second.files;
  run.TotalUncompressed -= awaiting->second.uncompressed;
  run.TotalCompressed -= awaiting->second.compressed;
  // The entry is erased after subtracting, so taking the same part out a second time changes
  // nothing.
  run.totalsAwaitingDelivery.erase(awaiting);
  showRunTotals();
}

void takeUndeliveredOutOfTotals() {
  // This is a reference to the live map, and each call erases its first entry, so the loop ends
  // once every part is gone.
  const auto& awaiting = runState().totalsAwaitingDelivery;
  while (!awaiting.empty()) takePartOutOfTotals(awaiting.begin()->first);
}

void showRunTotals() {
  auto& form = fMainForm();
  form.txtTotalFiles.setText(totalFilesText());
  form.txtTotalSize.setText(totalSizeText());
  form.txtCompSize.setText(compressedSizeText());
  form.txtBackUpTime.setText(backUpTimeText());
}

long elapsedSeconds() {
  const auto elapsed = platform::clock().monotonicNow() - runState().runStartMonotonic;
  // The duration is rounded to whole seconds: 2.6 s gives 3.
  return static_cast<long>(std::nearbyint(std::chrono::duration<double>(elapsed).count()));
}

void showBackUpTime() {
  // The duration is stored in the run state, which the run's end reads instead of the box.
  runState().BackUpSeconds = elapsedSeconds();
  fMainForm().txtBackUpTime.setText(backUpTimeText());
}

std::string totalFilesText() { return std::to_string(runState().TotalFiles); }

std::string totalSizeText() { return megabytesText(runState().TotalUncompressed); }

std::string compressedSizeText() {
  // A file copy writes no archive: the box stays empty.
  return runState().archiveTotals ? megabytesText(runState().TotalCompressed) : std::string();
}

std::string partSizeText(double bytes) { return formatDisplayNumber(bytes / kBytesPerMegabyte, 3, false); }

void showLastDeliveredPart() {
  const RunState& run = runState();
  auto& form = fMainForm();
  // An empty part name means nothing was delivered, and all three boxes are then cleared.
  const bool delivered = !run.lastDeliveredPart.empty();
  form.txtZipArchive.setText(run.lastDeliveredPart);
  form.txtZipSize.setText(delivered ? partSizeText(run.lastDeliveredSize) : "");
  form.txtAnzFiles.setText(delivered ? std::to_string(run.lastDeliveredMembers) : "");
}

std::string backUpTimeText() {
  const long seconds = runState().BackUpSeconds;
  return seconds == 0 ? "0" : formatDisplayNumber(static_cast<double>(seconds), 0, false);
}

}  // namespace strovia::engine

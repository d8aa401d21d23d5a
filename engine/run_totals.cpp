#include "engine/run_totals.h"

#include "common/number_format.h"
#include "engine/run_state.h"
#include "forms/main_form.h"
#include "platform/clock.h"

#include <chrono>
#include <cmath>

namespace strovia::engine {
namespace {

constexpr double kBytesPerMegabyte = 1048576;

// A size in megabytes: "0" while no file has been counted, as the boxes show at the start.
std::string megabytesText(double bytes) {
  if (runState().TotalFiles == 0) return "0";
  return formatDisplayNumber(bytes / kBytesPerMegabyte, 2, false);
}

}  // namespace

void resetRunTotals() {
  RunState& run = runState();
  run.TotalFiles = 0;
  run.TotalUncompressed = 0;
  run.TotalCompressed = 0;
  run.BackUpSeconds = 0;
  run.archiveTotals = true;
  showRunTotals();
}

void countBackedUpFile() {
  ++runState().TotalFiles;
  fMainForm().txtTotalFiles.setText(totalFilesText());
}

void countBackedUpBytes(double size, double compressed) {
  RunState& run = runState();
  run.TotalUncompressed += size;
  run.TotalCompressed += compressed;
  auto& form = fMainForm();
  form.txtTotalSize.setText(totalSizeText());
  if (run.archiveTotals) form.txtCompSize.setText(compressedSizeText());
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
  return static_cast<long>(std::nearbyint(std::chrono::duration<double>(elapsed).count()));
}

void showBackUpTime() {
  runState().BackUpSeconds = elapsedSeconds();
  fMainForm().txtBackUpTime.setText(backUpTimeText());
}

std::string totalFilesText() { return std::to_string(runState().TotalFiles); }

std::string totalSizeText() { return megabytesText(runState().TotalUncompressed); }

std::string compressedSizeText() {
  // A file copy writes no archive: the box stays empty.
  return runState().archiveTotals ? megabytesText(runState().TotalCompressed) : std::string();
}

std::string backUpTimeText() {
  const long seconds = runState().BackUpSeconds;
  return seconds == 0 ? "0" : formatDisplayNumber(static_cast<double>(seconds), 0, false);
}

}  // namespace strovia::engine

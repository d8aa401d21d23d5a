/*
 * Measures the room at the destination. refreshFreeSpace stores the free bytes in the run state
 * and shows them on the form. emptyMediumBytes and largerThanEmptyMedium compare a size against
 * the whole volume less the spare space.
 */
#include "destinations/medium_room.h"

#include "common/number_format.h"
#include "common/number_text.h"
#include "destinations/disk.h"
#include "engine/run_state.h"
#include "forms/main_form.h"
#include "platform/drives.h"

namespace strovia::destinations {

double refreshFreeSpace() {
  auto& form = fMainForm();
  double& free = engine::runState().g_MediaFreeSpace;
  free = A_Strovia_Disk::Get_DiskFree(form.txtPathBackUp.Text());
  // Bytes become megabytes for display: 5242880 free bytes show as 5.0.
  form.txtRemainSpace.setText(formatDisplayNumber(free / 1048576.0, 1, false));
  return free;
}

std::optional<double> emptyMediumBytes(const std::string& destination) {
  auto& form = fMainForm();
  if (form.chkUseCDRecorder.ticked()) return std::nullopt;
  const platform::VolumeInfo volume = platform::driveProbe().volumeOf(destination);
  // An unready or zero-sized volume gives nothing rather than a capacity of 0, which would refuse
  // every size.
  if (!volume.ready || volume.totalBytes == 0) return std::nullopt;
  double spare = 0;
  try {
    // The box holds kilobytes: 100 there takes 102400 bytes off the volume size.
    spare = textToDouble(form.txtSpareSpace.Text()) * 1024.0;
  } catch (...) {
    spare = 0;  // Get_DiskFree reports a spare space that is no number
  }
  return static_cast<double>(volume.totalBytes) - spare;
}

bool largerThanEmptyMedium(double bytes, const std::string& destination) {
  const std::optional<double> capacity = emptyMediumBytes(destination);
  // When the capacity cannot be told, nothing is refused; only a known capacity that `bytes`
  // exceeds gives true.
  return capacity && bytes > *capacity;
}

}  // namespace strovia::destinations

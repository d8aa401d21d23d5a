/*
 * Looks up registered folders: lookUp normalises the path and keeps the longest folder containing
 * it, volumeOf counts each full probe, and remeasure accepts a fresh answer only for the same
 * mount point and device.
 */
#include "support/fake_drive_probe.h"

#include "platform/base/path_text.h"

#include <filesystem>

namespace strovia::platform {

namespace fs = std::filesystem;

VolumeInfo FakeDriveProbe::volumeOf(const std::string& path) {
  ++fullProbes_;
  return lookUp(path);
}

bool FakeDriveProbe::remeasure(const std::string& path, VolumeInfo& volume) {
  const VolumeInfo now = lookUp(path);
  if (!volume.ready || !now.ready || now.mountPoint != volume.mountPoint || now.device != volume.device) return false;
  volume = now;
  return true;
}

VolumeInfo FakeDriveProbe::lookUp(const std::string& path) const {
  const std::string normal = fs::path(path).lexically_normal().string();
  const VolumeInfo* best = nullptr;
  std::size_t bestLength = 0;
  for (const auto& [folder, volume] : volumes_) {
    std::string key = folder;
    // Drops a trailing slash, except from "/" itself, so "/mnt/" and "/mnt" cover the same paths.
    if (key.size() > 1 && key.back() == '/') key.pop_back();
    if (isAtOrBelow(normal, key) && (best == nullptr || key.size() >= bestLength)) {
      best = &volume;
      bestLength = key.size();
    }
  }
  return best != nullptr ? *best : VolumeInfo{};
}

}  // namespace strovia::platform

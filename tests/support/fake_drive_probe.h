#pragma once
// A drive probe for tests.

#include "platform/drives.h"

#include <map>
#include <string>

namespace strovia::platform {

// Volumes by folder: volumeOf answers with the volume of the longest registered folder that
// contains the path, or "not ready" when none does.
class FakeDriveProbe : public DriveProbe {
 public:
  void add(const std::string& folder, VolumeInfo volume) { volumes_[folder] = std::move(volume); }
  VolumeInfo volumeOf(const std::string& path) override;
  // True while the registered volume of `path` is ready on the same mount point and device.
  bool remeasure(const std::string& path, VolumeInfo& volume) override;
  int fullProbes() const { return fullProbes_; }

 private:
  VolumeInfo lookUp(const std::string& path) const;

  std::map<std::string, VolumeInfo> volumes_;
  int fullProbes_ = 0;
};

}  // namespace strovia::platform

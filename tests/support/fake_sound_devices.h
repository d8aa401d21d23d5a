#pragma once
// Sound devices for tests: present or not, as the test says.

#include "platform/sound_devices.h"

namespace strovia::platform {

class FakeSoundDevices : public SoundDevices {
 public:
  explicit FakeSoundDevices(bool present = false) : present(present) {}
  bool outputAvailable() override { return present; }
  bool present;
};

}  // namespace strovia::platform

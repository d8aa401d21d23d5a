#pragma once
// Event sounds for tests: nothing is played.

#include "platform/event_sounds.h"
#include <string>
#include <vector>

namespace strovia::platform {

// Records what was asked for.
class FakeEventSounds : public EventSounds {
 public:
  void play(const std::string& eventId) override { played.push_back(eventId); }
  void beep() override { ++beeps; }
  std::vector<std::string> played;
  int beeps = 0;
};

}  // namespace strovia::platform

#pragma once
// Whether the computer has somewhere to play sound: an ALSA sound card, or a PulseAudio or
// PipeWire sound server of the user's session (whose sinks play the event sounds).
//
// With STROVIA_NO_SOUND set (not empty) the machine counts as one without sound output: for a
// computer that must stay silent, and for the tests, which start the program binary with it.
// Tests in the test process never look at the real machine: the test environment installs devices
// of its own.

#include <string>

namespace strovia::platform {

class SoundDevices {
 public:
  virtual ~SoundDevices() = default;
  // True when at least one output exists.
  virtual bool outputAvailable() = 0;
};

// The devices in use: the machine's unless a test installed others.
SoundDevices& soundDevices();
// Installs `replacement` (not owned); nullptr restores the machine's.
void setSoundDevices(SoundDevices* replacement);
SoundDevices* installedSoundDevices();

class ScopedSoundDevices {
 public:
  explicit ScopedSoundDevices(SoundDevices& devices) : previous_(installedSoundDevices()) { setSoundDevices(&devices); }
  ~ScopedSoundDevices() { setSoundDevices(previous_); }
  ScopedSoundDevices(const ScopedSoundDevices&) = delete;
  ScopedSoundDevices& operator=(const ScopedSoundDevices&) = delete;

 private:
  SoundDevices* previous_;
};

// The machine's: a card listed in `cardsFile` (/proc/asound/cards: a line that begins with the
// card's number), or a sound server: $PULSE_SERVER set, or the socket "pulse/native" (PulseAudio,
// or PipeWire's PulseAudio service) or "pipewire-0" in `runtimeFolder` ($XDG_RUNTIME_DIR).
bool machineHasSoundOutput(const std::string& cardsFile, const std::string& runtimeFolder);

}  // namespace strovia::platform

#pragma once
// Event sounds of the desktop's sound theme (freedesktop names, played through libcanberra) and the
// plain beep that stands in for a sound where none is wanted or possible.
//
// Playing is asynchronous and never fails loudly: without a sound server nothing is heard, and the
// beep then falls back to the terminal's bell when standard error is a terminal. The program never
// waits on the sound server: a server that takes the connection and never answers leaves the
// program silent, and its end waits at most a few seconds for it.

#include <string>
#include <vector>

namespace strovia::platform {

class EventSounds {
 public:
  virtual ~EventSounds() = default;
  // Plays the theme's sound `eventId` ("complete", "bell" ...) or, for a name with a "/", the sound
  // file of that path.
  virtual void play(const std::string& eventId) = 0;
  virtual void beep() = 0;
};

// The sounds in use: libcanberra's unless a test installed others.
EventSounds& eventSounds();
// Installs `replacement` (not owned); nullptr restores libcanberra's.
void setEventSounds(EventSounds* replacement);

// The sounds installed now (nullptr: libcanberra's).
EventSounds* installedEventSounds();

// Installs `sounds` while it lives and then puts back what was installed before.
class ScopedEventSounds {
 public:
  explicit ScopedEventSounds(EventSounds& sounds) : previous_(installedEventSounds()) { setEventSounds(&sounds); }
  ~ScopedEventSounds() { setEventSounds(previous_); }
  ScopedEventSounds(const ScopedEventSounds&) = delete;
  ScopedEventSounds& operator=(const ScopedEventSounds&) = delete;

 private:
  EventSounds* previous_;
};

}  // namespace strovia::platform

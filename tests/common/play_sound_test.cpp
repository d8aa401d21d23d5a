// The closing sound and the beep go to the desktop's sound theme (a fake here).

#include "common/play_sound.h"
#include "support/fake_event_sounds.h"

#include "platform/event_sounds.h"

#include <gtest/gtest.h>

namespace {

using strovia::platform::FakeEventSounds;
using strovia::platform::ScopedEventSounds;

TEST(PlaySound, SchemeEventsPlayTheirThemeSoundsAndFilesPlayThemselves) {
  FakeEventSounds sounds;
  ScopedEventSounds installed(sounds);
  QVZ_PlaySound::PlaySoundOnce("close", true);
  QVZ_PlaySound::PlaySoundOnce("Close", true);
  QVZ_PlaySound::PlaySoundOnce("dialog-warning", true);
  QVZ_PlaySound::PlaySoundOnce("/usr/share/sounds/done.oga", true);  // a dot: a file, not an event
  QVZ_PlaySound::PlaySoundOnce("/usr/share/sounds/done", false);
  EXPECT_EQ(sounds.played, (std::vector<std::string>{"complete", "complete", "dialog-warning",
                                                     "/usr/share/sounds/done.oga", "/usr/share/sounds/done"}));
  strovia::Beep();
  EXPECT_EQ(sounds.beeps, 1);
}

}  // namespace

#include "common/play_sound.h"

#include "common/error_log.h"
#include "common/program_values.h"
#include "platform/base/text.h"
#include "platform/event_sounds.h"

namespace QVZ_PlaySound {

bool HasSound() {
  g_HasSound = false;
  return g_HasSound;
}

void Ini_TTS() {}

std::string themeEventOf(const std::string& schemeEvent) {
  const std::string name = strovia::lowerAscii(schemeEvent);
  if (name == "close") return "complete";
  return name;
}

void PlaySoundOnce(const std::string& SoundName, bool IsEvent) {
  try {
    if (IsEvent && SoundName.find('.') == std::string::npos) {
      strovia::platform::eventSounds().play(themeEventOf(SoundName));
    } else {
      strovia::platform::eventSounds().play(SoundName);
    }
  } catch (...) {
    strovia::reportCurrentException("PlaySoundOnce of Modul QVZ_PlaySound", 1);
  }
}

}  // namespace QVZ_PlaySound

namespace strovia {

void Beep() {
  try {
    platform::eventSounds().beep();
  } catch (...) {
    // A beep that cannot sound is not worth a report.
  }
}

}  // namespace strovia

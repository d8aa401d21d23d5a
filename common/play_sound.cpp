#include "common/play_sound.h"

#include "profiles/program_values.h"

namespace QVZ_PlaySound {

bool HasSound() {
  g_HasSound = false;
  return g_HasSound;
}

void Ini_TTS() {}

}  // namespace QVZ_PlaySound

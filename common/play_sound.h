#pragma once
// QVZ_PlaySound: whether the computer can play sound, and the speech object.
//
// Sounds and speech are not built yet. Until they are, the program reports no sound device: every
// place that would speak or play the closing sound gives its plain beep instead, as it does on a
// computer without sound.

namespace QVZ_PlaySound {

// Stores in g_HasSound whether a sound device exists and returns it; false for now.
bool HasSound();
// Prepares the speech object; does nothing for now (g_HasSound stays as HasSound left it).
void Ini_TTS();

}  // namespace QVZ_PlaySound

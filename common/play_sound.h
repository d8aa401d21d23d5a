#pragma once
// QVZ_PlaySound: whether the computer can play sound, the closing sound and the beep.
//
// Speech is not built yet: until it is, the program reports no sound device, so every place that
// would speak or play the closing sound gives its plain beep instead, as it does on a computer
// without sound.
//
// Sounds are the desktop sound theme's events (platform/event_sounds.h). The system's sound-scheme
// events are named by their theme counterparts: "close" is "complete".

#include <string>

namespace QVZ_PlaySound {

// Stores in g_HasSound whether a sound device exists and returns it; false for now.
bool HasSound();
// Prepares the speech object; does nothing for now (g_HasSound stays as HasSound left it).
void Ini_TTS();

// Plays `SoundName` once, without waiting for it: with `IsEvent` true and a name without a dot, the
// sound-scheme event of that name; otherwise the sound file `SoundName`.
void PlaySoundOnce(const std::string& SoundName, bool IsEvent);

// The theme's event name of a sound-scheme event ("close" gives "complete"; others keep their
// names in lower case).
std::string themeEventOf(const std::string& schemeEvent);

}  // namespace QVZ_PlaySound

namespace strovia {

// The plain beep.
void Beep();

}  // namespace strovia

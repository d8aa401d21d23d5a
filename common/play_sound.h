#pragma once
// QVZ_PlaySound: whether the computer can play sound, the event sounds, and the speech object
// through which the program speaks its messages.
//
// On Linux sounds and speech are separate services. g_HasSound says whether a sound output exists
// (platform/sound_devices.h); only a machine without one clears "Enable voice & sound". Speech goes
// through speech-dispatcher (platform/speech.h): when the service is missing, only speech is off,
// the event sounds still play, and a notice names the packages that bring it, once per user (the
// registry value "TTS": -1 set up, 0 notice shown). A speech service that takes the connection but
// does not answer in time (platform/speech.h) turns speech off for this start without a notice: the
// error log says so.
//
// Sounds are the desktop sound theme's events (platform/event_sounds.h); the sound-scheme events
// are named by their theme counterparts: "close" is "complete". Other sound files are read from the
// sound folder (Common/sounds, the user's before the shipped one) unless given with their path.

#include "platform/speech.h"

#include <memory>
#include <string>

// The speech object: made by Ini_TTS, released when the main window unloads.
extern std::unique_ptr<strovia::platform::SpeechVoice> g_SpeechVoice;

namespace QVZ_PlaySound {

// Stores in g_HasSound whether a sound output exists and returns it.
bool HasSound();

// Makes the speech object and, with a sound output, registers the program with the speech service.
// When that fails speech is off and the notice is shown unless it was shown before; when the service
// does not answer in time speech is off and the error log says so.
void Ini_TTS();

// Speaks `text` through the speech object (flags 1) when the program is registered with the speech
// service; otherwise does nothing.
void Speak(const std::string& text);

// Releases the speech object.
void releaseSpeech();

// Plays `SoundName` once, without waiting for it, when a sound output exists: with `IsEvent` true
// and a name without a dot, the theme's event of that name; otherwise the sound file `SoundName`
// (a name without a "/" is one of the program's own sounds, soundFile). Returns the resolved name.
std::string PlaySoundOnce(const std::string& SoundName, bool IsEvent);

// The theme's event name of a sound-scheme event ("close" gives "complete"; others keep their
// names in lower case).
std::string themeEventOf(const std::string& schemeEvent);

// The program's own sound file `name`: Common/sounds/<name> in the user's Common folder when it is
// there, else in the shipped one.
std::string soundFile(const std::string& name);

// The registry application key of the value "TTS": "QVZ\Strovia\" + the user name.
std::string speechSettingsKey();

}  // namespace QVZ_PlaySound

namespace strovia {

// The plain beep.
void Beep();

}  // namespace strovia

#include "common/play_sound.h"

#include "common/error_log.h"
#include "common/language.h"
#include "common/program_folder.h"
#include "common/program_values.h"
#include "common/registry.h"
#include "common/shared_folders.h"
#include "common/system_info.h"
#include "common/text_ids.h"
#include "platform/base/product.h"
#include "platform/base/text.h"
#include "platform/display.h"
#include "platform/event_sounds.h"
#include "platform/sound_devices.h"
#include "platform/ui_services.h"

std::unique_ptr<strovia::platform::SpeechVoice> g_SpeechVoice;

namespace QVZ_PlaySound {
namespace {

// Whether the program is registered with the speech service (speech on).
bool g_speechRegistered = false;

constexpr const char* kRecoveryPlace = " Ini_TTS of Modul QVZ_PlaySound ";

// The notice of a missing speech service: what to install, instead of an offer to download.
void showSpeechNotice() {
  using namespace strovia::platform;
  const std::string text =
      strovia::langText(strovia::kTextSpeechNotSetUp) + "\r\n" + strovia::langText(strovia::kTextSpeechPackagesNeeded) +
      "\r\n" + "Package: speech-dispatcher" + "\r\n" + "Package: speech-dispatcher-espeak-ng" + "\r\n" +
      strovia::langText(strovia::kTextSpeechInstallThenRestart) + "\r\n" + "\r\n" +
      strovia::langText(strovia::kTextSoundsStillPlayed) + "\r\n" + strovia::langText(strovia::kTextVoiceSwitchKept) +
      "\r\n" + "\r\n" + strovia::langText(strovia::kTextShownOnlyOnce);
  MsgBox(text, vbOKOnly | vbInformation | vbSystemModal, strovia::langText(strovia::kTextInfoTitle));
}

void speechRecovery() {
  // Speech is off; the event sounds and "Enable voice & sound" are not touched by it.
  g_speechRegistered = false;
  g_SpeechVoice.reset();
  long step = 1;
  try {
    step = 2;
    const strovia::RegValue shown = QVZ_Registry::GetSettingLM(speechSettingsKey(), "Settings", "TTS", -1);
    if (shown.isNumber() && shown.number() == 0) return;
    if (shown.isText() && strovia::trimBlanks(shown.text()) == "0") return;
    // Nobody would read it in an unattended run: it waits for a start with a user at the screen.
    if (strovia::errorlog::unattended() || !strovia::platform::displayAvailable()) return;
    step = 3;
    showSpeechNotice();
  } catch (...) {
    strovia::reportCurrentException(kRecoveryPlace, step);
  }
  try {
    QVZ_Registry::SaveSettingLM(speechSettingsKey(), "Settings", "TTS", 0);
  } catch (...) {
    strovia::reportCurrentException(kRecoveryPlace, 4);
  }
}

}  // namespace

std::string speechSettingsKey() { return std::string("QVZ\\") + strovia::product::kAppName + "\\" + g_UserName; }

std::string soundFile(const std::string& name) { return strovia::commonFile("sounds/" + name); }

bool HasSound() {
  g_HasSound = false;
  try {
    g_HasSound = strovia::platform::soundDevices().outputAvailable();
  } catch (...) {
    strovia::reportCurrentException("HasSound of Modul QVZ_PlaySound", 1);
  }
  return g_HasSound;
}

void Ini_TTS() {
  g_speechRegistered = false;
  try {
    g_SpeechVoice = strovia::platform::speechService().createVoice();
    if (g_HasSound) {
      g_SpeechVoice->Register("", strovia::programFileName());
      g_speechRegistered = true;
    }
    QVZ_Registry::SaveSettingLM(speechSettingsKey(), "Settings", "TTS", -1);
  } catch (const strovia::platform::SpeechServiceSilent& silent) {
    // The service is there but does not answer: no package is missing, so no notice. The program
    // goes on without speech, and the error log says why there is none.
    g_speechRegistered = false;
    g_SpeechVoice.reset();
    QVZ_ErrorLog::ReportError(false, strovia::product::kProductName, kRecoveryPlace, 1, silent.number(),
                              std::string(silent.what()) + ": the program goes on without speech");
  } catch (...) {
    speechRecovery();
  }
}

void Speak(const std::string& text) {
  if (!g_speechRegistered || !g_SpeechVoice) return;
  g_SpeechVoice->Speak(text, 1);
}

void releaseSpeech() {
  g_speechRegistered = false;
  g_SpeechVoice.reset();
}

std::string themeEventOf(const std::string& schemeEvent) {
  const std::string name = strovia::lowerAscii(schemeEvent);
  if (name == "close") return "complete";
  return name;
}

std::string PlaySoundOnce(const std::string& SoundName, bool IsEvent) {
  std::string name = SoundName;
  long step = 1;
  try {
    const bool event = IsEvent && name.find('.') == std::string::npos;
    if (event) {
      name = themeEventOf(name);
    } else if (name.find('/') == std::string::npos) {
      // A bare file name is one of the program's own sounds.
      name = soundFile(name);
    }
    step = 4;
    if (HasSound()) strovia::platform::eventSounds().play(name);
  } catch (...) {
    strovia::reportCurrentException("PlaySoundOnce of Modul QVZ_PlaySound", step);
  }
  return name;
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

// Sounds and speech with fakes: the sound output decides whether anything is played and whether the
// program registers with the speech service; a missing speech service turns speech off (not the
// sounds) and names the packages once.

#include "common/play_sound.h"
#include "support/fake_event_sounds.h"

#include "common/language.h"
#include "common/log_capture.h"
#include "common/program_folder.h"
#include "common/program_values.h"
#include "common/registry.h"
#include "common/shared_folders.h"
#include "common/system_info.h"
#include "platform/base/config_folder.h"
#include "platform/event_sounds.h"
#include "support/scripted_ui_services.h"
#include "support/fake_sound_devices.h"
#include "support/fake_speech_service.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

using namespace strovia::platform;
namespace fs = std::filesystem;

class SoundTest : public strovia::test::FreshErrorLog {
 protected:
  void SetUp() override {
    FreshErrorLog::SetUp();
    fs::remove_all(strovia::configFolder());
    g_LangText.assign(320, "");
    for (std::size_t n = 1; n < g_LangText.size(); ++n) g_LangText[n] = "text " + std::to_string(n);
    g_UserName = "TESTER";
    QVZ_PlaySound::releaseSpeech();
  }
  void TearDown() override {
    QVZ_PlaySound::releaseSpeech();
    g_HasSound = false;
    g_LangText.clear();
  }
  // Start-up's two calls.
  void startUp() {
    QVZ_PlaySound::HasSound();
    QVZ_PlaySound::Ini_TTS();
  }
  static strovia::RegValue storedTts() {
    return QVZ_Registry::GetSettingLM(QVZ_PlaySound::speechSettingsKey(), "Settings", "TTS", "missing");
  }

  FakeSoundDevices devices{true};
  ScopedSoundDevices installedDevices{devices};
  FakeSpeechService speech;
  ScopedSpeechService installedSpeech{speech};
  FakeEventSounds sounds;
  ScopedEventSounds installedSounds{sounds};
  ScriptedUiServices ui;
  ScopedUiServices installedUi{ui};
};

TEST_F(SoundTest, WithASoundOutputTheProgramRegistersAndSpeaks) {
  startUp();
  EXPECT_TRUE(g_HasSound);
  ASSERT_EQ(speech.registered.size(), 1u);
  EXPECT_FALSE(speech.registered[0].empty());  // the program's file name
  QVZ_PlaySound::Speak("The backup is finished");
  EXPECT_EQ(speech.spoken, std::vector<std::string>{"The backup is finished"});
  EXPECT_EQ(storedTts(), strovia::RegValue(-1));
  EXPECT_TRUE(ui.boxes().empty());

  QVZ_PlaySound::releaseSpeech();
  QVZ_PlaySound::Speak("after the release");
  EXPECT_EQ(speech.spoken.size(), 1u);
}

TEST_F(SoundTest, WithoutASoundOutputNothingIsPlayedAndSpeechIsNotRegistered) {
  devices.present = false;
  startUp();
  EXPECT_FALSE(g_HasSound);
  EXPECT_EQ(speech.created, 1);
  EXPECT_TRUE(speech.registered.empty());
  QVZ_PlaySound::Speak("unheard");
  QVZ_PlaySound::PlaySoundOnce("close", true);
  EXPECT_TRUE(speech.spoken.empty());
  EXPECT_TRUE(sounds.played.empty());
  EXPECT_TRUE(ui.boxes().empty());
}

TEST_F(SoundTest, AMissingSpeechServiceTurnsOffSpeechOnlyAndNamesThePackagesOnce) {
  speech.serviceRunning = false;
  ui.answerNextBox(vbOK);
  startUp();
  // The sounds stay: g_HasSound (and with it "Enable voice & sound") is not cleared.
  EXPECT_TRUE(g_HasSound);
  QVZ_PlaySound::PlaySoundOnce("close", true);
  EXPECT_EQ(sounds.played, std::vector<std::string>{"complete"});
  QVZ_PlaySound::Speak("unheard");
  EXPECT_TRUE(speech.spoken.empty());
  ASSERT_EQ(ui.boxes().size(), 1u);
  const auto& notice = ui.boxes()[0];
  EXPECT_EQ(notice.title, "text 23");
  EXPECT_EQ(notice.style, vbOKOnly | vbInformation | vbSystemModal);
  EXPECT_EQ(notice.prompt,
            "text 52\r\ntext 53\r\nPackage: speech-dispatcher\r\nPackage: speech-dispatcher-espeak-ng\r\ntext 54\r\n\r\n"
            "text 55\r\ntext 56\r\n\r\ntext 57");
  EXPECT_EQ(storedTts(), strovia::RegValue(0));

  // The next start: no notice again.
  startUp();
  EXPECT_EQ(ui.boxes().size(), 1u);

  // A start on which speech works stores -1, so a later failure tells it once more.
  speech.serviceRunning = true;
  startUp();
  EXPECT_EQ(storedTts(), strovia::RegValue(-1));
  speech.serviceRunning = false;
  ui.answerNextBox(vbOK);
  startUp();
  EXPECT_EQ(ui.boxes().size(), 2u);
  EXPECT_EQ(ui.unexpectedCount(), 0);
  EXPECT_TRUE(logLines().empty());
}

TEST_F(SoundTest, AnUnattendedRunLeavesTheNoticeForAStartWithAUser) {
  speech.serviceRunning = false;
  strovia::errorlog::setUnattended(true);
  startUp();
  strovia::errorlog::setUnattended(false);
  EXPECT_TRUE(ui.boxes().empty());
  EXPECT_EQ(storedTts(), strovia::RegValue("missing"));
  ui.answerNextBox(vbOK);
  startUp();
  EXPECT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(storedTts(), strovia::RegValue(0));
}

// A speech service that takes the connection and never answers is not a missing one: no notice
// of packages to install, nothing stored; speech is off for this start, the sounds stay, and the
// error log says why, once.
TEST_F(SoundTest, ASpeechServiceThatDoesNotAnswerTurnsOffSpeechAndIsLoggedOnce) {
  speech.serviceAnswers = false;
  startUp();
  EXPECT_TRUE(g_HasSound);
  QVZ_PlaySound::Speak("unheard");
  EXPECT_TRUE(speech.spoken.empty());
  QVZ_PlaySound::PlaySoundOnce("close", true);
  EXPECT_EQ(sounds.played, std::vector<std::string>{"complete"});
  EXPECT_TRUE(ui.boxes().empty());
  EXPECT_EQ(storedTts(), strovia::RegValue("missing"));
  ASSERT_EQ(reportsOf(" Ini_TTS of Modul QVZ_PlaySound "), 1) << strovia::test::joinedLines(logLines());
  EXPECT_NE(logLines().back().find("did not answer"), std::string::npos) << logLines().back();
  EXPECT_NE(logLines().back().find("without speech"), std::string::npos) << logLines().back();
}

TEST_F(SoundTest, NoSpeechObjectAtAllIsTheSameAsAMissingService) {
  speech.objectAvailable = false;
  ui.answerNextBox(vbOK);
  startUp();
  EXPECT_TRUE(g_HasSound);
  EXPECT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(storedTts(), strovia::RegValue(0));
}

TEST_F(SoundTest, SoundNamesResolveToThemeEventsOrFiles) {
  struct Case {
    const char* name;
    bool event;
    std::string played;
  };
  // A sound of the user's own comes first; one the user has not got is the shipped one.
  const std::string own = strovia::commonFolder() + "/sounds/";
  const std::string shipped = strovia::shippedCommonFolder() + "/sounds/";
  strovia::test::writeFile(own + "done.wav", "RIFF");
  for (const Case& c : {Case{"close", true, "complete"}, Case{"Close", true, "complete"},
                        Case{"dialog-warning", true, "dialog-warning"}, Case{"done.wav", true, own + "done.wav"},
                        Case{"close", false, shipped + "close"},
                        Case{"/usr/share/sounds/done.oga", true, "/usr/share/sounds/done.oga"}}) {
    sounds.played.clear();
    EXPECT_EQ(QVZ_PlaySound::PlaySoundOnce(c.name, c.event), c.played) << c.name;
    EXPECT_EQ(sounds.played, std::vector<std::string>{c.played}) << c.name;
  }
  strovia::Beep();
  EXPECT_EQ(sounds.beeps, 1);
}

TEST(SoundDevices, ACardOrASoundServerSocketCountsAsOutput) {
  const fs::path folder = strovia::test::makeTempDir("sound");
  const fs::path cards = folder / "cards";
  const fs::path runtime = folder / "runtime";
  fs::create_directories(runtime / "pulse");
  EXPECT_FALSE(strovia::platform::machineHasSoundOutput((folder / "missing").string(), runtime.string()));
  strovia::test::writeFile(cards, "--- no soundcards ---\n");
  EXPECT_FALSE(strovia::platform::machineHasSoundOutput(cards.string(), runtime.string()));
  strovia::test::writeFile(cards, " 0 [PCH            ]: HDA-Intel - HDA Intel PCH\n");
  EXPECT_TRUE(strovia::platform::machineHasSoundOutput(cards.string(), ""));

  // A plain file of the socket's name is no server.
  strovia::test::writeFile(runtime / "pulse/native", "");
  EXPECT_FALSE(strovia::platform::machineHasSoundOutput((folder / "missing").string(), runtime.string()));
  fs::remove(runtime / "pulse/native");
  const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
  // A socket's path holds at most 107 bytes, the temporary folder's may be longer: the socket is
  // bound through the short name /proc gives the open folder.
  const int pulse = ::open((runtime / "pulse").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(pulse, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = "/proc/self/fd/" + std::to_string(pulse) + "/native";
  std::copy(path.begin(), path.end(), address.sun_path);
  ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
  ::close(pulse);
  EXPECT_TRUE(strovia::platform::machineHasSoundOutput((folder / "missing").string(), runtime.string()));
  ::close(server);
}

}  // namespace

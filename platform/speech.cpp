#include "platform/speech.h"

#include "platform/base/error.h"

#include <libspeechd.h>

#include <cstdlib>

namespace strovia::platform {
namespace {

SpeechService* g_speechService = nullptr;

class SpeechDispatcherVoice : public SpeechVoice {
 public:
  ~SpeechDispatcherVoice() override {
    // Texts already handed over are still spoken by the service after the connection closes.
    if (connection_) spd_close(connection_);
  }

  void Register(const std::string& site, const std::string& applicationName) override {
    if (connection_) return;
    char* error = nullptr;
    connection_ = spd_open2(applicationName.c_str(), "main", nullptr, SPD_MODE_SINGLE, nullptr, 1, &error);
    if (!connection_) {
      std::string why = error ? error : "no answer";
      std::free(error);
      throw Error(429, "The speech service (speech-dispatcher) cannot be reached: " + why);
    }
  }

  void Speak(const std::string& text, int flags) override {
    if (!connection_) return;
    spd_say(connection_, SPD_MESSAGE, text.c_str());
  }

 private:
  SPDConnection* connection_ = nullptr;
};

class SpeechDispatcherService : public SpeechService {
 public:
  std::unique_ptr<SpeechVoice> createVoice() override { return std::make_unique<SpeechDispatcherVoice>(); }
};

}  // namespace

SpeechService& speechService() {
  static SpeechDispatcherService dispatcher;
  return g_speechService ? *g_speechService : dispatcher;
}

void setSpeechService(SpeechService* replacement) { g_speechService = replacement; }

SpeechService* installedSpeechService() { return g_speechService; }

}  // namespace strovia::platform

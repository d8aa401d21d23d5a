#include "platform/speech.h"

#include "platform/base/error.h"
#include "platform/service_thread.h"

#include <libspeechd.h>

#include <cstdlib>

namespace strovia::platform {
namespace {

SpeechService* g_speechService = nullptr;

// How long the end of the program waits for texts handed over but not yet given to the service.
constexpr std::chrono::seconds kEndWait{2};

// The connection, shared with the calls on the service thread, which may outlive the voice.
struct Connection {
  ~Connection() {
    // Texts already handed over are still spoken by the service after the connection closes.
    if (spd) spd_close(spd);
  }
  SPDConnection* spd = nullptr;
  std::string error;
};

class SpeechDispatcherVoice : public SpeechVoice {
 public:
  void Register(const std::string& site, const std::string& applicationName) override {
    if (registered_) return;
    auto connection = std::make_shared<Connection>();
    const bool answered = thread_.runWithin(
        [connection, applicationName] {
          char* error = nullptr;
          connection->spd = spd_open2(applicationName.c_str(), "main", nullptr, SPD_MODE_SINGLE, nullptr, 1, &error);
          connection->error = error ? error : "no answer";
          std::free(error);
        },
        kSpeechAnswerWait);
    if (!answered)
      throw SpeechServiceSilent(429, "The speech service (speech-dispatcher) took the connection but did not answer within " +
                                         std::to_string(kSpeechAnswerWait.count()) + " seconds");
    if (!connection->spd)
      throw Error(429, "The speech service (speech-dispatcher) cannot be reached: " + connection->error);
    connection_ = std::move(connection);
    registered_ = true;
  }

  void Speak(const std::string& text, int flags) override {
    if (!registered_) return;
    thread_.post([connection = connection_, text] { spd_say(connection->spd, SPD_MESSAGE, text.c_str()); });
  }

 private:
  std::shared_ptr<Connection> connection_;
  bool registered_ = false;
  ServiceThread thread_{kEndWait};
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

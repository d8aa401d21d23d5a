/*
 * Gives the fake speech service its voice objects: createVoice checks objectAvailable and counts
 * each object made, and each voice reads the service's switches when Register is called. A voice
 * holds a reference to its service, so the service must outlive every voice it made.
 */
#include "support/fake_speech_service.h"

#include "platform/base/error.h"

namespace strovia::platform {
namespace {

class FakeVoice : public SpeechVoice {
 public:
  explicit FakeVoice(FakeSpeechService& service) : service_(service) {}
  void Register(const std::string& site, const std::string& applicationName) override {
    // The running check comes first, so with both switches false the caller sees the plain Error,
    // not SpeechServiceSilent.
    if (!service_.serviceRunning) throw Error(429, "The speech service (speech-dispatcher) cannot be reached");
    if (!service_.serviceAnswers)
      throw SpeechServiceSilent(429, "The speech service (speech-dispatcher) took the connection but did not answer");
    service_.registered.push_back(applicationName);
    registered_ = true;
  }
  void Speak(const std::string& text, int flags) override {
    // Text given to a voice whose Register failed or never ran is dropped without a trace.
    if (registered_) service_.spoken.push_back(text);
  }

 private:
  FakeSpeechService& service_;
  bool registered_ = false;
};

}  // namespace

std::unique_ptr<SpeechVoice> FakeSpeechService::createVoice() {
  if (!objectAvailable) throw Error(429, "ActiveX component can't create object");
  ++created;
  return std::make_unique<FakeVoice>(*this);
}

}  // namespace strovia::platform

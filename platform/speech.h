#pragma once
// The speech object through which the program speaks its progress and result messages: the
// desktop's speech service, speech-dispatcher (libspeechd), which speaks through its output module
// (espeak-ng with Debian's speech-dispatcher-espeak-ng).
//
// Making the object connects to nothing; Register connects the program to the service under its
// name and fails when the service is missing (Debian installs the daemon only on request), or when it
// takes the connection but does not answer within kSpeechAnswerWait: the program never waits longer
// on it. Speak hands a text to the service and returns at once; the service speaks it in the
// background. Every call to the service runs on the object's own thread (platform/service_thread.h),
// so a service that stops answering later holds that thread only.
//
// Tests never speak: the test environment installs a fake service of its own.

#include "platform/base/error.h"

#include <chrono>
#include <memory>
#include <string>

namespace strovia::platform {

// How long Register waits for the speech service's answer.
inline constexpr std::chrono::seconds kSpeechAnswerWait{3};

// The speech service took the connection but did not answer in time.
class SpeechServiceSilent : public Error {
 public:
  using Error::Error;
};

class SpeechVoice {
 public:
  virtual ~SpeechVoice() = default;
  // Connects to the speech service as `applicationName`; throws SpeechServiceSilent when the service
  // does not answer within kSpeechAnswerWait, strovia::Error when it cannot be reached.
  virtual void Register(const std::string& site, const std::string& applicationName) = 0;
  // Speaks `text` when registered; `flags` 1 speaks it as a message of the program.
  virtual void Speak(const std::string& text, int flags) = 0;
};

class SpeechService {
 public:
  virtual ~SpeechService() = default;
  // A new speech object; throws strovia::Error when none can be made.
  virtual std::unique_ptr<SpeechVoice> createVoice() = 0;
};

// The service in use: speech-dispatcher's unless a test installed another.
SpeechService& speechService();
// Installs `replacement` (not owned); nullptr restores speech-dispatcher's.
void setSpeechService(SpeechService* replacement);
SpeechService* installedSpeechService();

class ScopedSpeechService {
 public:
  explicit ScopedSpeechService(SpeechService& service) : previous_(installedSpeechService()) {
    setSpeechService(&service);
  }
  ~ScopedSpeechService() { setSpeechService(previous_); }
  ScopedSpeechService(const ScopedSpeechService&) = delete;
  ScopedSpeechService& operator=(const ScopedSpeechService&) = delete;

 private:
  SpeechService* previous_;
};

}  // namespace strovia::platform

#pragma once
// A speech service for tests: it speaks nothing and records what the program asked of it.

#include "platform/speech.h"

#include <memory>
#include <string>
#include <vector>

namespace strovia::platform {

// Records what the program asked of it. With `serviceRunning` false, Register fails as it does
// without the speech service; with `serviceAnswers` false, as it does with a service that takes the
// connection and never answers; with `objectAvailable` false, no object can be made at all.
class FakeSpeechService : public SpeechService {
 public:
  std::unique_ptr<SpeechVoice> createVoice() override;
  bool objectAvailable = true;
  bool serviceRunning = true;
  bool serviceAnswers = true;
  int created = 0;
  std::vector<std::string> registered;  // the application names
  std::vector<std::string> spoken;      // texts spoken by a registered object
};

}  // namespace strovia::platform

#pragma once
// Session control for tests: the session is never ended.

#include "platform/session_end.h"
#include <string>
#include <vector>

namespace strovia::platform {

// Records every request and answers with `refusal` (empty: accepted).
class FakeSessionControl : public SessionControl {
 public:
  std::string endSession(SessionEnd kind) override {
    requests.push_back(kind);
    return refusal;
  }
  std::vector<SessionEnd> requests;
  std::string refusal;
};

}  // namespace strovia::platform

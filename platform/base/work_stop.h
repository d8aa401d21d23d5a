#pragma once
// Long work that the run's Stop button ends: a file cut into pieces, a member compressed, an
// archive part encrypted. The caller hands the work a test that says whether it is to end; the
// work asks it between its blocks, right after it has let window messages run (so that a click on
// Stop has reached the run), and then gives up with WorkStopped, leaving nothing half-written
// under a final name. An empty test never ends the work.

#include "platform/base/error.h"

#include <functional>
#include <string>

namespace strovia::platform {

using StopTest = std::function<bool()>;

// The work was given up because its stop test said so: not a failure to report.
class WorkStopped : public Error {
 public:
  explicit WorkStopped(const std::string& what) : Error(0, what + " was stopped") {}
};

// Throws WorkStopped for `what` when `stop` says the work is to end.
inline void endIfStopped(const StopTest& stop, const std::string& what) {
  if (stop && stop()) throw WorkStopped(what);
}

}  // namespace strovia::platform

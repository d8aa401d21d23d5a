#pragma once
// What every program this program starts begins with: no blocked signals and every signal at its
// default handling, whatever this process uses itself (Qt and the reaper threads block some).

#include <spawn.h>

namespace strovia::platform {

// Sets `attributes` so that the spawned child starts with an empty signal mask and default handlers.
void setDefaultSignals(posix_spawnattr_t& attributes);

}  // namespace strovia::platform

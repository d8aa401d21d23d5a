#pragma once
// A pause point for tests that run two copies of the program at once, or change a file while the
// program works on it, and must make the overlap certain. Without the environment variable
// STROVIA_TEST_PAUSE (always, outside such a test) it does nothing. With it naming a folder, the
// program at pause point `name` creates "<folder>/<name>.reached" and waits, letting window events
// run, until "<folder>/<name>.go" exists, for at most two minutes.

namespace strovia::platform {

void testPausePoint(const char* name);

// The same for a point that the program passes often (once per file): it pauses only while the
// folder also holds "<name>.armed", so that a test that pauses elsewhere is not held here.
void testPausePointWhenArmed(const char* name);

}  // namespace strovia::platform

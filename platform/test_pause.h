#pragma once
// A pause point for tests that run two copies of the program at once and must make their overlap
// certain. Without the environment variable STROVIA_TEST_PAUSE (always, outside such a test) it
// does nothing. With it naming a folder, the program at pause point `name` creates
// "<folder>/<name>.reached" and waits, letting window events run, until "<folder>/<name>.go"
// exists, for at most two minutes.

namespace strovia::platform {

void testPausePoint(const char* name);

}  // namespace strovia::platform

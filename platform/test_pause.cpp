/*
 * Lets a test hold the program at named points. When STROVIA_TEST_PAUSE names a folder, a point
 * creates "<name>.reached" there and then waits, handling events every 20 ms, until "<name>.go"
 * appears or two minutes pass. testPausePointWhenArmed pauses only while "<name>.armed" also
 * exists.
 */
#include "platform/test_pause.h"

#include "platform/event_pump.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace strovia::platform {
namespace {

void pauseAt(const std::string& base) {
  std::ofstream(base + ".reached").close();
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  std::error_code ec;
  // The two-minute limit lets the run go on when the test never writes the go file.
  while (!std::filesystem::exists(base + ".go", ec) && std::chrono::steady_clock::now() < until) {
    DoEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// "<folder>/<name>" of the pause folder; empty outside a test that pauses.
std::string pauseBase(const char* name) {
  const char* folder = std::getenv("STROVIA_TEST_PAUSE");
  if (folder == nullptr || *folder == '\0') return {};
  return std::string(folder) + "/" + name;
}

}  // namespace

void testPausePoint(const char* name) {
  if (const std::string base = pauseBase(name); !base.empty()) pauseAt(base);
}

void testPausePointWhenArmed(const char* name) {
  std::error_code ec;
  if (const std::string base = pauseBase(name); !base.empty() && std::filesystem::exists(base + ".armed", ec))
    pauseAt(base);
}

}  // namespace strovia::platform

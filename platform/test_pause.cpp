#include "platform/test_pause.h"

#include "platform/event_pump.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace strovia::platform {

void testPausePoint(const char* name) {
  const char* folder = std::getenv("STROVIA_TEST_PAUSE");
  if (folder == nullptr || *folder == '\0') return;
  const std::string base = std::string(folder) + "/" + name;
  std::ofstream(base + ".reached").close();
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  std::error_code ec;
  while (!std::filesystem::exists(base + ".go", ec) && std::chrono::steady_clock::now() < until) {
    DoEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace strovia::platform

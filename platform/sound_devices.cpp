/*
 * Decides whether sound can play. The machine's check says no when STROVIA_NO_SOUND is set and yes
 * when PULSE_SERVER is set. Otherwise it looks for a card in /proc/asound/cards or a server socket
 * in the runtime folder. soundDevices() returns an installed replacement when there is one.
 */
#include "platform/sound_devices.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <fstream>

namespace strovia::platform {
namespace {

SoundDevices* g_soundDevices = nullptr;

bool isSocket(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

class MachineSoundDevices : public SoundDevices {
 public:
  bool outputAvailable() override {
    const char* silent = std::getenv("STROVIA_NO_SOUND");
    if (silent && *silent) return false;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const char* server = std::getenv("PULSE_SERVER");
    if (server && *server) return true;
    return machineHasSoundOutput("/proc/asound/cards", runtime ? runtime : "");
  }
};

}  // namespace

bool machineHasSoundOutput(const std::string& cardsFile, const std::string& runtimeFolder) {
  std::ifstream cards(cardsFile);
  std::string line;
  while (std::getline(cards, line)) {
    std::size_t i = 0;
    while (i < line.size() && line[i] == ' ') ++i;
    // A line whose first non-space character is a digit starts a card entry; a missing file reads
    // as no lines.
    if (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) return true;
  }
  // Without a runtime folder no socket path can be built, so only the cards count.
  if (runtimeFolder.empty()) return false;
  return isSocket(runtimeFolder + "/pulse/native") || isSocket(runtimeFolder + "/pipewire-0");
}

SoundDevices& soundDevices() {
  static MachineSoundDevices machine;
  return g_soundDevices ? *g_soundDevices : machine;
}

void setSoundDevices(SoundDevices* replacement) { g_soundDevices = replacement; }

SoundDevices* installedSoundDevices() { return g_soundDevices; }

}  // namespace strovia::platform

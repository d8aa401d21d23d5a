#include "platform/event_sounds.h"

#include "platform/base/product.h"
#include "platform/service_thread.h"

#include <canberra.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

namespace strovia::platform {
namespace {

EventSounds* g_replacement = nullptr;

// The context and what the calls on the sound thread share; it may outlive the sounds object.
struct CanberraContext {
  ca_context* context = nullptr;
  bool failed = false;
};

// One context for the program's life: a sound that is still playing needs its context. Every call
// to libcanberra runs on the sounds' own thread (platform/service_thread.h): a sound server that
// takes the connection and never answers holds that thread, never the program.
class CanberraEventSounds : public EventSounds {
 public:
  ~CanberraEventSounds() override {
    // Playing is asynchronous: the program's end waits (at most a few seconds) for the sound
    // still playing, the closing sound of a run above all, before the context goes.
    thread_.post([shared = shared_] {
      if (!shared->context) return;
      const auto giveUp = std::chrono::steady_clock::now() + kLongestWaitAtEnd;
      int playing = 0;
      while (ca_context_playing(shared->context, kSoundId, &playing) == CA_SUCCESS && playing &&
             std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      ca_context_destroy(shared->context);
      shared->context = nullptr;
    });
  }

  void play(const std::string& eventId) override {
    thread_.post([shared = shared_, eventId] { static_cast<void>(playSound(*shared, eventId)); });
  }

  void beep() override {
    thread_.post([shared = shared_] {
      if (playSound(*shared, "bell") == CA_SUCCESS) return;
      // No sound server: the terminal's bell, where there is a terminal to ring.
      if (::isatty(STDERR_FILENO)) {
        [[maybe_unused]] const auto written = ::write(STDERR_FILENO, "\a", 1);
      }
    });
  }

 private:
  static int playSound(CanberraContext& shared, const std::string& name) {
    if (!shared.context && !shared.failed) {
      if (ca_context_create(&shared.context) != CA_SUCCESS) {
        shared.context = nullptr;
        shared.failed = true;
      } else {
        ca_context_change_props(shared.context, CA_PROP_APPLICATION_NAME, product::kAppName, nullptr);
      }
    }
    if (!shared.context) return CA_ERROR_NOTAVAILABLE;
    if (name.find('/') != std::string::npos) {
      return ca_context_play(shared.context, kSoundId, CA_PROP_MEDIA_FILENAME, name.c_str(), nullptr);
    }
    return ca_context_play(shared.context, kSoundId, CA_PROP_EVENT_ID, name.c_str(), nullptr);
  }

  static constexpr std::uint32_t kSoundId = 1;
  static constexpr std::chrono::seconds kLongestWaitAtEnd{5};

  std::shared_ptr<CanberraContext> shared_ = std::make_shared<CanberraContext>();
  // Its end waits for the sound playing, and a little more, then leaves a thread still in a call.
  ServiceThread thread_{kLongestWaitAtEnd + std::chrono::seconds(1)};
};

}  // namespace

EventSounds& eventSounds() {
  static CanberraEventSounds canberra;
  return g_replacement ? *g_replacement : canberra;
}

void setEventSounds(EventSounds* replacement) { g_replacement = replacement; }

EventSounds* installedEventSounds() { return g_replacement; }

}  // namespace strovia::platform

#include "platform/event_sounds.h"

#include "platform/base/product.h"

#include <canberra.h>
#include <unistd.h>

namespace strovia::platform {
namespace {

EventSounds* g_replacement = nullptr;

// One context for the program's life: a sound that is still playing needs its context.
class CanberraEventSounds : public EventSounds {
 public:
  ~CanberraEventSounds() override {
    if (context_) ca_context_destroy(context_);
  }

  void play(const std::string& eventId) override { playSound(eventId); }

  void beep() override {
    if (playSound("bell") == CA_SUCCESS) return;
    // No sound server: the terminal's bell, where there is a terminal to ring.
    if (::isatty(STDERR_FILENO)) {
      [[maybe_unused]] const auto written = ::write(STDERR_FILENO, "\a", 1);
    }
  }

 private:
  int playSound(const std::string& name) {
    if (!context_ && !failed_) {
      if (ca_context_create(&context_) != CA_SUCCESS) {
        context_ = nullptr;
        failed_ = true;
      } else {
        ca_context_change_props(context_, CA_PROP_APPLICATION_NAME, product::kAppName, nullptr);
      }
    }
    if (!context_) return CA_ERROR_NOTAVAILABLE;
    if (name.find('/') != std::string::npos) {
      return ca_context_play(context_, 0, CA_PROP_MEDIA_FILENAME, name.c_str(), nullptr);
    }
    return ca_context_play(context_, 0, CA_PROP_EVENT_ID, name.c_str(), nullptr);
  }

  ca_context* context_ = nullptr;
  bool failed_ = false;
};

}  // namespace

EventSounds& eventSounds() {
  static CanberraEventSounds canberra;
  return g_replacement ? *g_replacement : canberra;
}

void setEventSounds(EventSounds* replacement) { g_replacement = replacement; }

EventSounds* installedEventSounds() { return g_replacement; }

}  // namespace strovia::platform

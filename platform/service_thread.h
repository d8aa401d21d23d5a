#pragma once
// A thread of its own for the calls to an outside service that may take a connection and never
// answer (the speech service, the sound server): the calls run there one after the other, and the
// program waits on them only as long as it chooses. A call that does not return holds this thread,
// never the program: the object lets go of such a thread when it goes, instead of joining it.
//
// A call must own what it uses (values and shared pointers): it may still run after the object
// that handed it over is gone.

#include <chrono>
#include <functional>
#include <memory>

namespace strovia::platform {

class ServiceThread {
 public:
  // `endWait`: how long the end waits for the calls handed over to finish.
  explicit ServiceThread(std::chrono::milliseconds endWait);
  // Waits at most `endWait` for the calls handed over (not at all once a runWithin went on without
  // its call), then leaves a thread still in a call behind.
  ~ServiceThread();
  ServiceThread(const ServiceThread&) = delete;
  ServiceThread& operator=(const ServiceThread&) = delete;

  // Runs `call` after the calls handed over before it; true when it returned within `limit`, false
  // when it is still waiting or running (it then goes on without the caller).
  [[nodiscard]] bool runWithin(std::function<void()> call, std::chrono::milliseconds limit);
  // Hands `call` over and returns at once.
  void post(std::function<void()> call);

  struct State;

 private:
  std::shared_ptr<State> state_;
  std::chrono::milliseconds endWait_;
};

}  // namespace strovia::platform

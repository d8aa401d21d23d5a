#include "platform/service_thread.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace strovia::platform {

struct ServiceThread::State {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::function<void()>> calls;
  std::size_t callsDone = 0;
  std::size_t callsHandedOver = 0;
  bool ending = false;
  bool ended = false;
  bool gaveUp = false;  // a runWithin went on without its call: the thread may never be free again
  std::thread thread;
};

namespace {

void serve(const std::shared_ptr<ServiceThread::State>& state) {
  std::unique_lock<std::mutex> lock(state->mutex);
  for (;;) {
    state->changed.wait(lock, [&] { return state->ending || !state->calls.empty(); });
    if (state->calls.empty()) break;
    std::function<void()> call = std::move(state->calls.front());
    state->calls.pop_front();
    lock.unlock();
    try {
      call();
    } catch (...) {
      // A call reports its own failures; nothing may end the thread early.
    }
    call = nullptr;  // what the call owned goes on this thread, not under the lock
    lock.lock();
    ++state->callsDone;
    state->changed.notify_all();
  }
  state->ended = true;
  state->changed.notify_all();
}

}  // namespace

ServiceThread::ServiceThread(std::chrono::milliseconds endWait)
    : state_(std::make_shared<State>()), endWait_(endWait) {
  // The thread holds the state too: it may outlive this object.
  state_->thread = std::thread([state = state_] { serve(state); });
}

ServiceThread::~ServiceThread() {
  std::unique_lock<std::mutex> lock(state_->mutex);
  state_->ending = true;
  state_->changed.notify_all();
  const bool ended = state_->gaveUp ? state_->ended
                                    : state_->changed.wait_for(lock, endWait_, [&] { return state_->ended; });
  std::thread thread = std::move(state_->thread);
  lock.unlock();
  if (ended) {
    thread.join();
  } else {
    thread.detach();
  }
}

bool ServiceThread::runWithin(std::function<void()> call, std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(state_->mutex);
  state_->calls.push_back(std::move(call));
  const std::size_t number = ++state_->callsHandedOver;
  state_->changed.notify_all();
  const bool done = state_->changed.wait_for(lock, limit, [&] { return state_->callsDone >= number; });
  if (!done) state_->gaveUp = true;
  return done;
}

void ServiceThread::post(std::function<void()> call) {
  const std::lock_guard<std::mutex> lock(state_->mutex);
  state_->calls.push_back(std::move(call));
  ++state_->callsHandedOver;
  state_->changed.notify_all();
}

}  // namespace strovia::platform

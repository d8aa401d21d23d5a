// The thread of an outside service's calls: the calls run in their order, a call that never
// returns holds only that thread (the caller goes on after its limit, and the object's end does
// not wait on it), and the calls handed over before the end are made.

#include "platform/service_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using strovia::platform::ServiceThread;

TEST(ServiceThread, CallsRunInTheirOrderAndTheEndMakesThoseHandedOver) {
  auto made = std::make_shared<std::vector<std::string>>();
  auto guard = std::make_shared<std::mutex>();
  {
    ServiceThread thread(10s);
    thread.post([=] {
      const std::lock_guard<std::mutex> lock(*guard);
      made->push_back("first");
    });
    EXPECT_TRUE(thread.runWithin(
        [=] {
          const std::lock_guard<std::mutex> lock(*guard);
          made->push_back("second");
        },
        10s));
    thread.post([=] {
      const std::lock_guard<std::mutex> lock(*guard);
      made->push_back("third");
    });
  }
  const std::lock_guard<std::mutex> lock(*guard);
  EXPECT_EQ(*made, (std::vector<std::string>{"first", "second", "third"}));
}

// A service that never answers: the caller goes on after its limit, and the object's end returns
// although the call is still waiting (released here only once the test is done with it).
TEST(ServiceThread, ACallThatNeverReturnsHoldsOnlyTheServiceThread) {
  auto answer = std::make_shared<std::promise<void>>();
  std::shared_future<void> answered = answer->get_future().share();
  auto thread = std::make_unique<ServiceThread>(std::chrono::hours(1));
  EXPECT_FALSE(thread->runWithin([answered] { answered.wait(); }, 50ms));
  // The end does not wait the hour: the thread is left to its call.
  auto ended = std::async(std::launch::async, [&] { thread.reset(); });
  EXPECT_EQ(ended.wait_for(60s), std::future_status::ready);
  answer->set_value();
}

}  // namespace

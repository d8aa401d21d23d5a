#pragma once
// The error number that an action throws (strovia::Error), 0 when it throws none.

#include "platform/base/error.h"

#include <functional>

namespace strovia::test {

inline long errorNumberOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const strovia::Error& e) {
    return e.number();
  }
  return 0;
}

}  // namespace strovia::test

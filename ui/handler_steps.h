#pragma once
// The two ways a window handler treats a failing statement (no failure ever leaves a handler):
//
// - skipOnError: the statement is skipped without a word and the handler goes on (the toolbar,
//   menu, mode and focus handlers work this way);
// - logOnError: the failure is written to the error log under the handler's place text and the
//   step's number, and the handler goes on (or ends, when the caller checks the result).

#include "common/error_log.h"

#include <string>
#include <utility>

namespace strovia::ui {

template <class Statement>
void skipOnError(Statement&& statement) noexcept {
  try {
    std::forward<Statement>(statement)();
  } catch (...) {
  }
}

// True when the statement ran through; false after a logged failure.
template <class Statement>
bool logOnError(const std::string& place, long step, Statement&& statement) noexcept {
  try {
    std::forward<Statement>(statement)();
    return true;
  } catch (...) {
    try {
      reportCurrentException(place, step);
    } catch (...) {
    }
    return false;
  }
}

}  // namespace strovia::ui
